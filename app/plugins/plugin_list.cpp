/*
 * Calls each plugin's registration once; a new plugin needs its call here.
 */
#include "app/plugins/plugin_list.h"

namespace app {

void RegisterPlugins() {
  RegisterAssetBundlesPlugin();
  RegisterCustomQualitySetupPlugin();
  RegisterOmnistatPlugin();
  RegisterVeltoEventsPlugin();
  RegisterVeltoLoggerConsolePlugin();
}

}  // namespace app
