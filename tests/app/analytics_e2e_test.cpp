// The real program with the analytics plugin: usage events reach the local store only once the
// user has agreed, and the plugin's debug lines name this desktop's bridge.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_run_support.h"
#include "engine/json/json_value.h"
#include "engine/store/settings_database.h"
#include "native/analytics_store.h"

namespace {

namespace fs = std::filesystem;
using app_tests::TempFolder;

TEST(AnalyticsEndToEndTest, ConsoleStartIsStoredOnlyWithConsentAndDebugLinesNameLinux) {
  TempFolder folder;
  const std::string data = folder / "data";
  ASSERT_EQ(app_tests::MakeTinyPacks(data, folder / "packs.log", folder / "packs.err"), 0);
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
  {
    native::AnalyticsStore store;
    ASSERT_TRUE(store.Open(persistent + "/analytics.db"));
    EXPECT_EQ(store.Count(), 0);  // no consent yet
  }
  {
    engine::SettingsDatabase settings;
    ASSERT_TRUE(settings.Open(persistent + "/settings.db"));
    settings.SetInt("twindeck.consent.base", 1);
  }
  ASSERT_EQ(app_tests::RunTwinDeck(run), 0) << app_tests::ReadFile(folder / "app.err");
  native::AnalyticsStore store;
  ASSERT_TRUE(store.Open(persistent + "/analytics.db"));
  const auto rows = store.Oldest();
  const std::string log = app_tests::ReadFile(persistent + "/twindeck.log");
  ASSERT_EQ(rows.size(), 2u) << log;
  EXPECT_EQ(rows[0].method, "generateStartSceneEvent");
  EXPECT_EQ(rows[0].arguments, R"([1, "Launch"])");
  EXPECT_EQ(rows[1].method, "generateStartSceneEvent");
  EXPECT_EQ(rows[1].arguments, R"([2, "Console"])");
  EXPECT_EQ(fs::status(persistent + "/analytics.db").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(log.find("Omnistat: Call Linux. StartScene with ID: 2 and name: Console"), std::string::npos);
}

}  // namespace
