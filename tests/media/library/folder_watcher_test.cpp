#include "media/library/folder_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Waits for the change itself, up to a wall-clock deadline.
bool ChangeSeen(media::FolderWatcher& watcher) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (watcher.TakeChanged()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool WaitReady(media::FolderWatcher& watcher) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!watcher.Ready() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return watcher.Ready();
}

TEST(FolderWatcherTest, SeesFilesAddedRemovedAndInNewFolders) {
  testing_support::TempFolder folder;
  fs::create_directories(folder / "music/album");
  media::FolderWatcher watcher;
  ASSERT_TRUE(watcher.Watch({folder / "music"}));
  ASSERT_TRUE(WaitReady(watcher));
  EXPECT_FALSE(watcher.TakeChanged());

  std::ofstream(folder / "music/album/new.mp3") << "x";
  EXPECT_TRUE(ChangeSeen(watcher)) << "a file in a folder below the root";
  fs::remove(folder / "music/album/new.mp3");
  EXPECT_TRUE(ChangeSeen(watcher)) << "a removed file";

  std::ofstream(folder / "music/.hidden") << "x";  // left out, as the scanner leaves it out
  fs::create_directories(folder / "music/later");
  EXPECT_TRUE(ChangeSeen(watcher)) << "a new folder";
  // The new folder is watched once the watcher has handled its creation (a file made before that
  // is found by the rescan the folder's creation asks for): writes into it are seen from then on.
  bool seen = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    std::ofstream(folder / "music/later/song.wav") << "x";
    for (int i = 0; i < 20 && !seen; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      seen = watcher.TakeChanged();
    }
  }
  EXPECT_TRUE(seen) << "a file in the new folder";
  watcher.Stop();
  EXPECT_FALSE(watcher.Ready());
}

}  // namespace
