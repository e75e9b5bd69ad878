/*
 * A parse status of zero or more becomes the exit code.
 */
#include "app/app_runner.h"

int main(int argc, char** argv) {
  app::AppOptions options;
  if (const int status = app::ParseCommandLine(argc, argv, options); status >= 0) return status;
  return app::RunApp(options);
}
