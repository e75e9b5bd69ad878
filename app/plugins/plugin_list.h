#pragma once
// The framework plugins this build contains. Each plugin registers its factory, settings push and
// debug-menu hooks with framework::PluginRegistry from its own file in app/plugins/; the list in
// plugin_list.cpp calls them all. Call before the bootstrap scene loads. Main thread.

namespace app {

void RegisterPlugins();

// One per plugin, each defined in app/plugins/<plugin>_plugin.cpp.
void RegisterAssetBundlesPlugin();
void RegisterCustomQualitySetupPlugin();
void RegisterVeltoLoggerConsolePlugin();
void RegisterOmnistatPlugin();
void RegisterVeltoEventsPlugin();

}  // namespace app
