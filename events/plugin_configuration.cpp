#include "events/plugin_configuration.h"

namespace events {

// Until the framework's configuration reader is in the build, the plugin starts at once with an
// empty configuration.
void PluginConfiguration::WhenParsed(engine::Component*, std::function<void()> callback) { callback(); }

std::string PluginConfiguration::PaymentChannel() { return {}; }

std::optional<std::vector<std::string>> PluginConfiguration::AutoInterstitialSceneNames() { return std::nullopt; }

}  // namespace events
