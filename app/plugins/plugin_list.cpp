#include "app/plugins/plugin_list.h"

namespace app {

void RegisterPlugins() {
  RegisterAssetBundlesPlugin();
  RegisterCustomQualitySetupPlugin();
  RegisterVeltoEventsPlugin();
  RegisterVeltoLoggerConsolePlugin();
}

}  // namespace app
