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
  app_tests::WriteFile(folder / "script.txt", "at 0.5 quit\n");
  const std::string persistent = folder / "persistent";
  const app_tests::TwinDeckRun run{.script = folder / "script.txt",
                                   .audioOut = folder / "out.wav",
                                   .data = data,
                                   .persistent = persistent,
                                   .log = folder / "app.log",
                                   .err = folder / "app.err",
                                   .env = {}};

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
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].method, "generateStartSceneEvent");
  EXPECT_EQ(rows[0].arguments, R"([1, "Console"])");
  EXPECT_EQ(fs::status(persistent + "/analytics.db").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string log = app_tests::ReadFile(persistent + "/twindeck.log");
  EXPECT_NE(log.find("Omnistat: Call Linux. StartScene with ID: 1 and name: Console"), std::string::npos);
}

}  // namespace
