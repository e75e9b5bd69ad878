/*
 * Takes the static settings store from memory-only use through a file, closing and reopening. The
 * state outlives each call, so every expectation here rests on the steps before it.
 */
#include "engine/store/settings_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

TEST(SettingsStoreTest, WorksInMemoryUntilOpenedAndKeepsTheFileAfterwards) {
  const fs::path folder = fs::temp_directory_path() / ("twindeck-settings-store-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "settings.db").string();

  SettingsStore::Close();
  SettingsStore::SetInt("LastStartupDay", 12);
  EXPECT_EQ(SettingsStore::GetInt("LastStartupDay"), 12);

  ASSERT_TRUE(SettingsStore::Open(path));
  // Values set while no file was open are not carried into the one just opened.
  EXPECT_FALSE(SettingsStore::HasKey("LastStartupDay"));
  SettingsStore::SetInt("playR", 1);
  SettingsStore::SetFloat("Left", 0.5f);
  SettingsStore::Save();
  EXPECT_EQ(SettingsStore::TakeInt("playR"), 1);
  EXPECT_EQ(SettingsStore::Entries().size(), 2u);
  SettingsStore::Close();
  EXPECT_FALSE(SettingsStore::HasKey("Left"));

  ASSERT_TRUE(SettingsStore::Open(path));
  EXPECT_EQ(SettingsStore::GetFloat("Left"), 0.5f);
  // The take came after Save, yet its 0 was kept on closing. The key still exists, so the fallback
  // of -1 is not returned.
  EXPECT_EQ(SettingsStore::GetInt("playR", -1), 0);
  SettingsStore::Close();
  fs::remove_all(folder);
}

}  // namespace
