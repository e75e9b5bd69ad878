#pragma once
// What the events plugin reads from the project configuration: when it is parsed, the build's
// payment channel and the scene names for automatic interstitials. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Component;
}

namespace events {

class PluginConfiguration {
 public:
  // Runs `callback` once both configuration files are parsed (at once when they already are).
  static void WhenParsed(engine::Component* owner, std::function<void()> callback);
  // The build's payment channel; empty without build parameters.
  static std::string PaymentChannel();
  // The project's "auto_interstitial_scenes", or std::nullopt when it has none.
  static std::optional<std::vector<std::string>> AutoInterstitialSceneNames();
};

}  // namespace events
