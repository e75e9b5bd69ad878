#include "app/plugins/plugin_list.h"

namespace app {

void RegisterPlugins() {
  RegisterVeltoEventsPlugin();
  RegisterVeltoLoggerConsolePlugin();
}

}  // namespace app
