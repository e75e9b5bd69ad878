/*
 * Registers the log console component. Its settings push copies four values into statics, each one
 * just when it differs, and two separate flags record that a host manages the console and that the
 * host has started. No debug-menu hooks are set, so those members keep their defaults.
 */
#include "app/plugins/plugin_list.h"
#include "engine/core/node.h"
#include "framework/plugin_registry.h"
#include "framework/velto_logger_console.h"

namespace app {

void RegisterVeltoLoggerConsolePlugin() {
  using framework::VeltoLoggerConsole;
  framework::PluginHooks hooks;
  hooks.create = [](engine::Node& node) { node.AddComponent<VeltoLoggerConsole>(); };
  hooks.markHostManaged = [] { VeltoLoggerConsole::customCodeEnable = true; };
  hooks.pushSettings = [](const framework::HostSettings& s) {
    if (VeltoLoggerConsole::ccEnableConsole != s.enableLogConsole)
      VeltoLoggerConsole::ccEnableConsole = s.enableLogConsole;
    if (VeltoLoggerConsole::ccFontSize != s.consoleFontSize) VeltoLoggerConsole::ccFontSize = s.consoleFontSize;
    if (VeltoLoggerConsole::ccToggleKey != s.consoleToggleKey) VeltoLoggerConsole::ccToggleKey = s.consoleToggleKey;
    if (VeltoLoggerConsole::ccShakeAcceleration != s.consoleShakeAcceleration)
      VeltoLoggerConsole::ccShakeAcceleration = s.consoleShakeAcceleration;
  };
  // Kept apart from customCodeEnable: the two flags are set by different hooks.
  hooks.hostStarted = [] { VeltoLoggerConsole::customCodeIsInit = true; };
  framework::PluginRegistry::Register(framework::PluginMarkers::kVeltoLoggerConsole, std::move(hooks));
}

}  // namespace app
