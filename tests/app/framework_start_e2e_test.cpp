// The real program starting through the plugin host: the configuration read from the data
// folder, the plugins reported, the console reached; and a broken configuration stopping it.
#include <gtest/gtest.h>

#include <string>

#include "app_test_files.h"
#include "engine/json/json_value.h"
#include "support/hostile_server.h"
#include "support/velto_config_files.h"

namespace {

int RunStartUp(const app_tests::TempFolder& folder, const std::string& data) {
  // Past the launch countdown with its Skip button, then a tap on the console.
  app_tests::WriteFile(folder / "script.txt", "at 0.3 tap SkipBtn\nat 0.6 tap RightDisk\n");
  return app_tests::RunProgram(
      {app_tests::BuiltProgram("twindeck"), "--headless", "--fixed-dt", "--frames", "45", "--size", "640x360",
       "--script", folder / "script.txt", "--data", data, "--persistent", folder / "persistent"},
      folder / "out.txt", folder / "err.txt");
}

TEST(FrameworkStartEndToEnd, TheHostStartsThePluginsAndOpensTheConsole) {
  app_tests::TempFolder folder;
  testing_support::CopyVeltoConfig(folder / "data");
  ASSERT_EQ(RunStartUp(folder, folder / "data"), 0) << app_tests::ReadFile(folder / "err.txt");
  const std::string log = app_tests::ReadFile(folder / "persistent/twindeck.log");
  EXPECT_NE(log.find("[info] CustomResourceManager: Starts with plugins:\n    Velto Configs Parser\n    Custom Quality "
                     "Setup\n    Omnistat\n    Velto Events\n    Velto Logger\n"),
            std::string::npos)
      << log;
  // The script's tap found the console's platter: the console scene is running.
  EXPECT_EQ(log.find("there is no node named"), std::string::npos) << log;
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

TEST(FrameworkStartEndToEnd, AnEmptyBundleStopsTheAppWithItsMessage) {
  app_tests::TempFolder folder;
  testing_support::CopyVeltoConfig(folder / "data");
  engine::JsonValue builds;
  ASSERT_TRUE(engine::JsonValue::Parse(testing_support::ShippedVeltoFile("velto_builds.txt"), builds));
  (*builds.MutableMembers())["build_params"].MutableElements()->front().Set("bundle", "");
  app_tests::WriteFile(folder / "data/velto_builds.txt", builds.Serialize());
  const int status = RunStartUp(folder, folder / "data");
  EXPECT_NE(status, 0);
  EXPECT_EQ(status, 3);
  const std::string err = app_tests::ReadFile(folder / "err.txt");
  EXPECT_NE(err.find("[error] VeltoConfigParser: velto_builds.txt: build_params: bundle field is empty!"),
            std::string::npos)
      << err;
  EXPECT_EQ(app_tests::ReadFile(folder / "persistent/twindeck.log").find("Starts with plugins"), std::string::npos);
}

// A data folder at an address: both files come from the server (whose other paths never answer).
TEST(FrameworkStartEndToEnd, TheConfigurationCanComeFromAnAddress) {
  app_tests::TempFolder folder;
  testing_support::HostileServer server(testing_support::HostileServer::Mode::Stall);
  server.Serve("/data/velto_builds.txt", testing_support::ShippedVeltoFile("velto_builds.txt"));
  server.Serve("/data/velto_project.txt", testing_support::ShippedVeltoFile("velto_project.txt"));
  const int status =
      app_tests::RunProgram({app_tests::BuiltProgram("twindeck"), "--headless", "--size", "640x360", "--seconds", "2",
                             "--data", server.Url("/data"), "--persistent", folder / "persistent"},
                            folder / "out.txt", folder / "err.txt");
  EXPECT_EQ(status, 0) << app_tests::ReadFile(folder / "err.txt");
  const std::string log = app_tests::ReadFile(folder / "persistent/twindeck.log");
  EXPECT_NE(log.find("[info] CustomResourceManager: Starts with plugins:"), std::string::npos) << log;
}

}  // namespace
