/*
 * Exercises three services that lean on the machine around them: the log with its rotating file,
 * resource lookup below the data folder, and the language read from environment variables. The
 * file tests build their input in a temporary folder and delete it at the end. The log and the
 * data path are shared by the whole process, so the resource test puts the previous path back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "support/env_scope.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// The process id keeps runs at the same time apart, and removing the folder first clears what an
// aborted run with the same id left.
fs::path FreshFolder(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("twindeck-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

TEST(LogTest, NotifiesSubscribersAndRotatesTheFileAtOneMegabyte) {
  const fs::path folder = FreshFolder("log");
  Log::SetEchoToStderr(false);
  Log::OpenFile(folder.string());
  std::string lastText;
  LogLevel lastLevel = LogLevel::Info;
  auto sub = Log::messageReceived.Subscribe([&](const std::string& t, const std::string&, LogLevel l) {
    lastText = t;
    lastLevel = l;
  });
  Log::Error("disk on fire");
  EXPECT_EQ(lastText, "disk on fire");
  EXPECT_EQ(lastLevel, LogLevel::Error);
  // Ended here so that the 4500 lines below do not go through the handler.
  sub.Reset();

  const std::string line(1000, 'x');
  for (int i = 0; i < 4500; ++i) Log::Info(line);  // about 4.5 MB: rotates four times
  Log::CloseFile();
  EXPECT_TRUE(fs::exists(folder / "twindeck.log"));
  EXPECT_TRUE(fs::exists(folder / "twindeck.log.1"));
  EXPECT_TRUE(fs::exists(folder / "twindeck.log.3"));
  // The fourth rotation has already pushed the oldest file out, so a missing ".4" shows the limit
  // at work.
  EXPECT_FALSE(fs::exists(folder / "twindeck.log.4")) << "only three old files are kept";
  EXPECT_LE(fs::file_size(folder / "twindeck.log.1"), 1024u * 1024u + 2000u);
  fs::remove_all(folder);
}

TEST(ResourcesTest, ListsFilesSortedByNameAndStaysInsideTheDataFolder) {
  const fs::path data = FreshFolder("data");
  fs::create_directories(data / "Snd/preset4/sub");
  // Each file holds its own name, so the loaded text tells which file a lookup without extension
  // chose.
  for (const char* name : {"b track.mp3", "a track.mp3", "C track.wav"})
    std::ofstream(data / "Snd/preset4" / name) << name;
  std::ofstream(data / "secret.txt") << "no";
  const std::string previous = Paths::DataPath();
  Paths::SetDataPath(data.string());

  const auto list = Resources::List("Snd/preset4");
  ASSERT_EQ(list.size(), 3u);  // the sub-folder is not a resource
  // Sorting goes by character code, not by alphabet: 'C' is 67 and 'a' is 97, so the capital comes
  // first.
  EXPECT_EQ(list[0].fileName, "C track.wav");
  EXPECT_EQ(list[1].name, "a track");
  EXPECT_EQ(list[2].name, "b track");
  EXPECT_EQ(Resources::LoadText("Snd/preset4/a track").value_or(""), "a track.mp3");
  EXPECT_FALSE(Resources::LoadText("../secret.txt").has_value());
  EXPECT_FALSE(Resources::LoadText("Snd/../../etc/passwd").has_value());
  EXPECT_TRUE(Resources::List("/etc").empty());
  EXPECT_TRUE(Resources::List("Missing").empty());

  int released = 0;
  const int id = Resources::RegisterReleaser([&] { ++released; });
  Resources::UnloadUnusedAssets();
  Resources::UnregisterReleaser(id);
  Resources::UnloadUnusedAssets();
  EXPECT_EQ(released, 1);

  Paths::SetDataPath(previous);
  fs::remove_all(data);
}

TEST(DeviceTest, LanguageComesFromTheLocaleThenLanguageList) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
    const char* expected;
  };
  // Must list the variables in the same order as `values` below, since they are paired by index.
  const char* names[] = {TWINDECK_LOCALE_VARIABLES};
  testing_support::EnvScope env{TWINDECK_LOCALE_VARIABLES};
  // An empty value counts as not set. The first locale set among the first three columns wins, and
  // the language list overrides it unless that locale is C: "de_DE.UTF-8" with "ja_JP:de" gives
  // "ja", but "C.UTF-8" with "ko_KR" stays "en".
  const Case cases[] = {
      {"", "", "de_DE.UTF-8", "", "de"},
      {"", "", "C", "", "en"},
      {"", "", "pt_BR", "", "pt"},
      {"", "", "", "", "en"},
      {"fr_FR.UTF-8", "es_ES", "de_DE", "", "fr"},
      {"", "es_ES.UTF-8", "de_DE", "", "es"},
      {"", "", "de_DE.UTF-8", "ja_JP:de", "ja"},
      {"", "", "", "ru", "ru"},
      {"", "", "C.UTF-8", "ko_KR", "en"},
      {"POSIX", "", "de_DE", "", "en"},
      {"", "", "sr@latin", "", "sr"},
  };
  for (const Case& c : cases) {
    const char* values[] = {c.lcAll, c.lcMessages, c.lang, c.language};
    for (int i = 0; i < 4; ++i) testing_support::EnvScope::Set(names[i], values[i]);
    EXPECT_EQ(Device::SystemLanguage(), c.expected)
        << c.lcAll << "|" << c.lcMessages << "|" << c.lang << "|" << c.language;
  }
  EXPECT_GT(Device::SystemMemoryMB(), 0);
  EXPECT_FALSE(Device::OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(Device::OpenURL("javascript:alert(1)"));
}

}  // namespace
