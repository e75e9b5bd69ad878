#pragma once
// Registers the analytics plugin with the plugin host under the marker "EventManager". Main
// thread, before the bootstrap scene loads.
namespace app {

void RegisterOmnistatPlugin();

}  // namespace app
