// The real program with the analytics plugin: usage events reach the local store only once the
// user has agreed (an event from before the Accept never), and the plugin's debug lines name this
// desktop's bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_run_support.h"
#include "engine/json/json_value.h"
#include "native/analytics_store.h"

namespace {

namespace fs = std::filesystem;
using app_tests::TempFolder;

TEST(AnalyticsEndToEndTest, ScenesAreStoredOnlyAfterAcceptAndDebugLinesNameLinux) {
  TempFolder folder;
  const std::string data = folder / "data";
  ASSERT_EQ(app_tests::MakeTinyPacks(data, folder / "packs.log", folder / "packs.err"), 0);
  // The shipped consent texts and links, so that a first start shows the consent window.
  for (const char* shipped : {"Localization", "Policy"})
    fs::copy(fs::path(TWINDECK_SOURCE_DIR) / "resources" / shipped, fs::path(data) / shipped,
             fs::copy_options::recursive);
  // The plugin's debug mode from the project configuration, as a tester would switch it on.
  engine::JsonValue project;
  ASSERT_TRUE(engine::JsonValue::Parse(app_tests::ReadFile(data + "/velto_project.txt"), project));
  project.Set("debug_mode_for_plugins", engine::JsonValue::Array{engine::JsonValue("Omnistat")});
  app_tests::WriteFile(data + "/velto_project.txt", project.Serialize());
  // From the bootstrap scene, through the launch countdown, into the console.
  app_tests::WriteFile(folder / "script.txt", "at 15 quit\n");
  const std::string persistent = folder / "persistent";
  app_tests::TwinDeckRun run;
  run.script = folder / "script.txt";
  run.audioOut = folder / "out.wav";
  run.data = data;
  run.persistent = persistent;
  run.log = folder / "app.log";
  run.err = folder / "app.err";
  run.scene.clear();

  ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(folder / "app.err");
  auto stored = [&] {
    native::AnalyticsStore store;
    EXPECT_TRUE(store.Open(persistent + "/analytics.db"));
    std::vector<std::string> scenes;
    for (const auto& row : store.Oldest()) scenes.push_back(row.method + " " + row.arguments);
    return scenes;
  };
  EXPECT_TRUE(stored().empty()) << "no consent yet";
  // A first start where the user accepts in the window: the launch scene was reported before the
  // Accept and is not kept; the console after it is.
  app_tests::WriteFile(folder / "script.txt", "at 1 tap ConsentAccept\nat 15 quit\n");
  ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(folder / "app.err");
  EXPECT_EQ(stored(), (std::vector<std::string>{R"(generateStartSceneEvent [2, "Console"])"}));
  // The next start keeps everything from the beginning.
  app_tests::WriteFile(folder / "script.txt", "at 15 quit\n");
  ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(folder / "app.err");
  const std::string log = app_tests::ReadFile(persistent + "/twindeck.log");
  EXPECT_EQ(stored(), (std::vector<std::string>{R"(generateStartSceneEvent [2, "Console"])",
                                                R"(generateStartSceneEvent [1, "Launch"])",
                                                R"(generateStartSceneEvent [2, "Console"])"}))
      << log;
  EXPECT_EQ(fs::status(persistent + "/analytics.db").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(log.find("Omnistat: Call Linux. StartScene with ID: 2 and name: Console"), std::string::npos);
}

}  // namespace
