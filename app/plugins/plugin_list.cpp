#include "app/plugins/plugin_list.h"

namespace app {

void RegisterPlugins() {
  RegisterOmnistatPlugin();
  RegisterVeltoLoggerConsolePlugin();
}

}  // namespace app
