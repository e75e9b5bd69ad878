#include "app/plugins/plugin_list.h"

namespace app {

void RegisterPlugins() { RegisterVeltoLoggerConsolePlugin(); }

}  // namespace app
