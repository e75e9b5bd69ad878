/*
 * Exercises the settings store on real files: typed values, takes and offers, damage, permissions,
 * and use by several threads, connections and processes. The fixture gives each test a folder of
 * its own and gathers the errors logged meanwhile, so a test can demand exactly one report or
 * none. Forked children play the other processes and answer through their exit code or the signal
 * that ended them; plain SQLite connections play foreign writers. Where a value must have reached
 * the file, a second open of the same path reads it back.
 */
#include "engine/store/settings_database.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::SettingsDatabase;
using engine::SettingType;

class SettingsDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, the counter the tests within
    // one process.
    static std::atomic<int> counter{0};
    folder_ = fs::temp_directory_path() /
              ("twindeck-settings-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(folder_);
    path_ = (folder_ / "settings.db").string();
    Log::SetEchoToStderr(false);
    subscription_ = Log::messageReceived.Subscribe([this](const std::string& text, const std::string&, LogLevel level) {
      if (level == LogLevel::Error) errors_.push_back(text);
    });
  }
  void TearDown() override {
    // Comes first because the callback writes into errors_, which goes away with the fixture.
    subscription_.Reset();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // Runs `body` in a forked child, which must end with _exit or a signal; returns its wait status.
  static int InChild(const std::function<void()>& body) {
    // The child works on a copy of the memory: it sees what the body captured, but its changes
    // reach the parent only through files and the wait status.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // A body that returns still ends in _exit, which skips destructors and exit handlers.
      // Otherwise the child would go on through the rest of the test run and remove the parent's
      // folder.
      body();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  // The permission bits without the file type; 0 if the file cannot be examined, which matches
  // none of the modes expected here.
  static unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
  }

  // Names of the databases moved aside. A -wal file moved along with one is left out, so that it
  // does not count as a second database.
  std::vector<std::string> AsideFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos) names.push_back(name);
    }
    return names;
  }

  fs::path folder_;
  std::string path_;
  // Error texts since SetUp or the last clear().
  std::vector<std::string> errors_;
  engine::Subscription subscription_;
};

TEST_F(SettingsDatabaseTest, TypedValuesAndDefaults) {
  SettingsDatabase store;
  ASSERT_TRUE(store.Open(path_));
  store.SetInt("i", -7);
  store.SetFloat("f", 0.95f);
  store.SetString("s", "text with 'quotes'");
  // Keys come from outside: they must be data, never SQL.
  const std::string hostile = "x'); DROP TABLE settings; --";
  store.SetInt(hostile, 3);
  // The empty string is a key like the others, not a missing one.
  store.SetString("", "empty key");

  EXPECT_EQ(store.GetInt("i"), -7);
  EXPECT_FLOAT_EQ(store.GetFloat("f"), 0.95f);
  EXPECT_EQ(store.GetString("s"), "text with 'quotes'");
  EXPECT_EQ(store.GetInt(hostile), 3);
  EXPECT_EQ(store.GetString(""), "empty key");

  struct Case {
    const char* key;
    int intDefault;
    float floatDefault;
    const char* stringDefault;
  };
  // A missing key or one of another type reads as the default, for every type.
  for (const Case& c : {Case{"missing", 0, 0.0f, ""}, Case{"missing", 5, 2.5f, "d"}}) {
    EXPECT_EQ(store.GetInt(c.key, c.intDefault), c.intDefault);
    EXPECT_EQ(store.GetFloat(c.key, c.floatDefault), c.floatDefault);
    EXPECT_EQ(store.GetString(c.key, c.stringDefault), c.stringDefault);
  }
  EXPECT_EQ(store.GetInt("f", 5), 5);
  EXPECT_EQ(store.GetInt("s", 5), 5);
  // Not even an int is converted when a float is asked for.
  EXPECT_EQ(store.GetFloat("i", 2.5f), 2.5f);
  EXPECT_EQ(store.GetFloat("s"), 0.0f);
  EXPECT_EQ(store.GetString("i", "d"), "d");
  EXPECT_EQ(store.GetString("f"), "");

  // Writing another type replaces the value and its type.
  store.SetString("i", "now a text");
  EXPECT_EQ(store.GetInt("i", 9), 9);
  EXPECT_EQ(store.GetString("i"), "now a text");

  store.Close();
  ASSERT_TRUE(store.Open(path_));
  EXPECT_FLOAT_EQ(store.GetFloat("f"), 0.95f);
  const auto entries = store.Entries();
  // The empty key, f, i, s and the one that looks like SQL; i was written twice and counts once.
  ASSERT_EQ(entries.size(), 5u);
  // The empty key leads and f follows, although i was written first: the order is by key, not by
  // time of writing.
  EXPECT_EQ(entries[0].key, "");
  EXPECT_EQ(entries[1].key, "f");
  EXPECT_EQ(entries[1].type, SettingType::Float);
  // Widened to a double, 0.95f is 0.94999998..., so the text has to be made with the precision of
  // a float.
  EXPECT_EQ(entries[1].value, "0.95");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SettingsDatabaseTest, HasKeyAndDelete) {
  SettingsDatabase store;
  ASSERT_TRUE(store.Open(path_));
  EXPECT_FALSE(store.HasKey("open"));
  // A stored 0 is still a present key; HasKey must not judge by the value.
  store.SetInt("open", 0);
  store.SetFloat("vol", 1.0f);
  EXPECT_TRUE(store.HasKey("open"));
  EXPECT_TRUE(store.DeleteKey("open"));
  EXPECT_FALSE(store.DeleteKey("open"));
  EXPECT_FALSE(store.HasKey("open"));
  EXPECT_TRUE(store.HasKey("vol"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("vol"));
  EXPECT_TRUE(store.Entries().empty());
}

TEST_F(SettingsDatabaseTest, TakeIntReadsAndResets) {
  SettingsDatabase store;
  ASSERT_TRUE(store.Open(path_));
  store.SetInt("playR", 1);
  store.SetInt("nextR", 3);
  store.SetString("synh", "1");
  EXPECT_EQ(store.TakeInt("playR"), 1);
  // A take leaves 0 behind instead of deleting the key; the default of -1 tells the two apart.
  EXPECT_EQ(store.GetInt("playR", -1), 0);
  EXPECT_EQ(store.TakeInt("playR"), 0);
  EXPECT_EQ(store.TakeInt("nextR"), 3);
  EXPECT_EQ(store.GetInt("nextR", -1), 0);
  // Taking a missing key gives 0 and does not create it.
  EXPECT_EQ(store.TakeInt("prevR"), 0);
  EXPECT_FALSE(store.HasKey("prevR"));
  // A text is not taken, even one that looks like a number, and stays as it was.
  EXPECT_EQ(store.TakeInt("synh"), 0);
  EXPECT_EQ(store.GetString("synh"), "1");
}

// A companion that counts presses while the console takes them: every press is taken exactly once.
TEST_F(SettingsDatabaseTest, TakeIntNeitherLosesNorDoublesPressesOfAnotherProcess) {
  SettingsDatabase store;
  ASSERT_TRUE(store.Open(path_));
  // The row has to exist before the fork, since the child's UPDATE changes nothing when no row
  // matches.
  store.SetInt("press", 0);
  constexpr int kPresses = 60;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child opens a connection of its own, because SQLite connections must not be carried
    // across a fork. It exits with 2 if that fails and with 3 if a press could not be written.
    sqlite3* db = nullptr;
    if (sqlite3_open(path_.c_str(), &db) != SQLITE_OK) ::_exit(2);
    // Waits up to 5 seconds while the parent holds the lock, instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    for (int i = 0; i < kPresses; ++i) {
      if (sqlite3_exec(db, "UPDATE settings SET value = value + 1 WHERE key = 'press'", nullptr, nullptr, nullptr) !=
          SQLITE_OK) {
        ::_exit(3);
      }
      ::usleep(200);
    }
    sqlite3_close(db);
    ::_exit(0);
  }
  int taken = 0;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) taken += store.TakeInt("press");
  // Collects presses that landed between the last take in the loop and the end of the child.
  taken += store.TakeInt("press");
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // A lost press would make the sum smaller than 60, one taken twice larger.
  EXPECT_EQ(taken, kPresses);
  EXPECT_EQ(store.GetInt("press", -1), 0);
}

// The interleaving that loses a press when the take trusts its first look: the take sees 1, another
// connection has already raised the key in a write transaction, and commits while the take waits
// for its own write lock. The take must return what it resets.
TEST_F(SettingsDatabaseTest, TakeIntReturnsAPressThatLandsWhileItWaitsForTheWriteLock) {
  SettingsDatabase store;
  ASSERT_TRUE(store.Open(path_));
  store.SetInt("press", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once. Until the COMMIT other connections still read 1,
  // while the raised value of 2 is waiting.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE settings SET value = value + 1 WHERE key = 'press'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  std::atomic<bool> started{false}, returned{false};
  // Needs no atomic, as it is read only after the join.
  int taken = -1;
  std::thread take([&] {
    started = true;
    taken = store.TakeInt("press");
    returned = true;
  });
  while (!started) std::this_thread::yield();
  // The take's first look is a single read; it then waits on the write lock for up to its busy
  // time-out, which is far longer than this.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(returned) << "the take must wait for the other writer";
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  take.join();
  sqlite3_close(other);
  // 1 + 1, the value at the moment of the reset; a result of 1 would mean that the second press
  // was wiped unseen.
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(store.GetInt("press", -1), 0);
}

TEST_F(SettingsDatabaseTest, CallsFromSeveralThreads) {
  SettingsDatabase store;
  ASSERT_TRUE(store.Open(path_));
  std::vector<std::thread> writers;
  for (int t = 0; t < 2; ++t) {
    // t is copied, because the loop goes on changing it while the thread runs.
    writers.emplace_back([&store, t] {
      const std::string key = "thread" + std::to_string(t);
      for (int i = 1; i <= 20; ++i) {
        store.SetInt(key, i);
        store.TakeInt("shared");
        store.GetString("other");
      }
    });
  }
  for (int i = 0; i < 20; ++i) store.SetInt("shared", 1);
  for (auto& writer : writers) writer.join();
  // Each thread has a key to itself, so its last write must stand however the calls interleave.
  // What is left in the shared key depends on timing and is not checked.
  EXPECT_EQ(store.GetInt("thread0"), 20);
  EXPECT_EQ(store.GetInt("thread1"), 20);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SettingsDatabaseTest, WritesSurviveSigkillRightAfterTheCall) {
  // SIGKILL leaves no time for Close or a destructor, so the values come back only if each call
  // had passed its own on to the file.
  const int status = InChild([&] {
    SettingsDatabase store;
    store.Open(path_);
    store.SetFloat("volumeLeft", 0.25f);
    store.SetString("name", "kept");
    store.SetInt("hasRec", 1);
    ::kill(::getpid(), SIGKILL);
  });
  // Makes sure the child got as far as the kill and did not end in another way.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  SettingsDatabase store;
  ASSERT_TRUE(store.Open(path_));
  EXPECT_EQ(store.GetFloat("volumeLeft"), 0.25f);
  EXPECT_EQ(store.GetString("name"), "kept");
  EXPECT_EQ(store.GetInt("hasRec"), 1);
}

TEST_F(SettingsDatabaseTest, WritesOfAnotherProcessShowInTheNextRead) {
  SettingsDatabase store;
  ASSERT_TRUE(store.Open(path_));
  // Reads once before the child writes, so that an answer remembered from here would be caught
  // below.
  EXPECT_EQ(store.GetInt("playL"), 0);
  const int status = InChild([&] {
    SettingsDatabase companion;
    if (!companion.Open(path_)) ::_exit(2);
    companion.SetInt("playL", 1);
    companion.SetString("who", "companion");
    companion.Close();
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(store.GetString("who"), "companion");
  EXPECT_EQ(store.TakeInt("playL"), 1);
}

TEST_F(SettingsDatabaseTest, FilesAreOwnerOnly) {
  ::umask(022);
  {
    // Under the umask set above, a new file would normally get 0644, so the 0600 below has to come
    // from the store.
    std::ofstream(path_) << "";  // an empty file left world-readable
    ::chmod(path_.c_str(), 0644);
  }
  SettingsDatabase store;
  ASSERT_TRUE(store.Open(path_));
  store.SetInt("rec", 0);
  // The -wal file holds written values as well, so it must be as private as the database.
  ASSERT_TRUE(fs::exists(path_ + "-wal"));
  EXPECT_EQ(Mode(path_), 0600u);
  EXPECT_EQ(Mode(path_ + "-wal"), 0600u);
  EXPECT_EQ(Mode(path_ + "-shm"), 0600u);

  // The same for a file the store creates instead of finding.
  const std::string fresh = (folder_ / "fresh.db").string();
  SettingsDatabase other;
  ASSERT_TRUE(other.Open(fresh));
  other.SetInt("rec", 0);
  EXPECT_EQ(Mode(fresh), 0600u);
  EXPECT_EQ(Mode(fresh + "-wal"), 0600u);
}

// Every kind of damage is logged with the path, moved aside, and the app goes on with an empty store.
TEST_F(SettingsDatabaseTest, DamagedFileIsMovedAsideAndReplaced) {
  const auto writeGarbage = [&] {
    std::ofstream out(path_, std::ios::binary);
    for (int i = 0; i < 5000; ++i) out.put(static_cast<char>((i * 131 + 7) & 0xff));
  };
  const auto writeTruncated = [&] {
    {
      // The inner scope closes the store before the file is cut.
      SettingsDatabase full;
      full.Open(path_);
      for (int i = 0; i < 300; ++i) full.SetString("key" + std::to_string(i), std::string(100, 'v'));
    }
    // 300 values of 100 bytes need at least 30000 bytes, so a cut at 5096 loses most of them.
    fs::resize_file(path_, 4096 + 1000);
  };
  // The folder inside keeps the directory from being empty, so it cannot simply be removed with
  // rmdir.
  const auto makeDirectory = [&] { fs::create_directories(path_ + "/inside"); };
  const auto foreignTable = [&] {
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    // A sound SQLite file, but without the key and value columns.
    sqlite3_exec(db, "CREATE TABLE settings (name TEXT, data BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"garbage bytes", writeGarbage},
      {"truncated file", writeTruncated},
      {"directory in its place", makeDirectory},
      {"settings table of another layout", foreignTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also clears away what the previous case moved aside, so that the counts below start from
    // none.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    errors_.clear();
    c.damage();

    // The tools beside the app only report it.
    SettingsDatabase tool;
    // Refusing has to come before the normal open: it leaves the damage in place for that one to
    // find.
    EXPECT_FALSE(tool.Open(path_, SettingsDatabase::OnDamage::Refuse));
    EXPECT_FALSE(tool.IsOpen());
    EXPECT_TRUE(AsideFiles().empty());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("left as it is"), std::string::npos) << errors_[0];
    errors_.clear();

    SettingsDatabase store;
    EXPECT_TRUE(store.Open(path_));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find(path_), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find("moved it to " + path_ + ".corrupt-"), std::string::npos) << errors_[0];
    EXPECT_EQ(AsideFiles().size(), 1u);
    EXPECT_TRUE(store.Entries().empty());
    store.SetInt("crossFadeState", 5);
    EXPECT_EQ(store.GetInt("crossFadeState"), 5);
    store.Close();

    SettingsDatabase again;
    EXPECT_TRUE(again.Open(path_));
    EXPECT_EQ(again.GetInt("crossFadeState"), 5);
    // Still the one report from the first open; the replacement opens without another.
    EXPECT_EQ(errors_.size(), 1u);
  }
}

// A healthy store this process may not write (here: owned by another user, as root opens it as
// "nobody") is read, never moved aside; this run's changes stay in memory.
TEST_F(SettingsDatabaseTest, ReadOnlyFileIsUsedAndNeverMovedAside) {
  {
    SettingsDatabase owner;
    ASSERT_TRUE(owner.Open(path_));
    owner.SetFloat("volumeLeft", 0.25f);
    owner.SetString("rec", "kept");
  }
  // SQLite removes the -wal file when the last connection closes, so the child meets a complete
  // database in a single file.
  ASSERT_FALSE(fs::exists(path_ + "-wal"));
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Other users may enter the folder and read the file, but create nothing beside it.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Root is not bound by permission bits, so the child gives up that right. The group goes
    // first, because after setuid it could no longer be changed. Without root there is no switch,
    // and the mode of the file alone forbids writing.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    SettingsDatabase store;
    if (!store.Open(path_)) ::_exit(11);
    if (!store.ReadOnly()) ::_exit(12);
    if (store.GetFloat("volumeLeft") != 0.25f || store.GetString("rec") != "kept") ::_exit(13);
    store.SetInt("crossFadeState", 5);
    if (store.GetInt("crossFadeState") != 5) ::_exit(14);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no user switch, 11 not opened, 12 not read-only, 13 values, 14 writes";
  EXPECT_TRUE(AsideFiles().empty());
  // Gives the owner back the right to write, so that the next open is a normal one.
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  SettingsDatabase after;
  ASSERT_TRUE(after.Open(path_));
  EXPECT_FALSE(after.ReadOnly());
  EXPECT_FLOAT_EQ(after.GetFloat("volumeLeft"), 0.25f);
  EXPECT_FALSE(after.HasKey("crossFadeState")) << "the file is untouched";
}

// A press goes only into an empty slot, and each take is counted with it.
TEST_F(SettingsDatabaseTest, OfferIntFillsOnlyAnEmptySlotAndTakesAreTallied) {
  SettingsDatabase store;
  ASSERT_TRUE(store.Open(path_));
  using Offer = SettingsDatabase::Offer;
  // Starts at a value no count has, so the 0 below must have been filled in by OfferInt.
  int tally = -1;
  // A missing slot counts as empty, and a tally not yet stored reads as 0.
  EXPECT_EQ(store.OfferInt("nextR", 1, "taken", &tally), Offer::Written);
  EXPECT_EQ(tally, 0);
  EXPECT_EQ(store.OfferInt("nextR", 1, "taken", &tally), Offer::Occupied);
  store.SetString("synh", "1");
  EXPECT_EQ(store.OfferInt("synh", 1), Offer::Occupied) << "a value of another type is not empty";
  EXPECT_EQ(store.TakeInt("nextR", "taken"), 1);
  EXPECT_EQ(store.GetInt("taken"), 1);
  EXPECT_EQ(store.TakeInt("nextR", "taken"), 0);
  EXPECT_EQ(store.GetInt("taken"), 1) << "nothing taken, nothing counted";
  // The take left 0 in the slot, which counts as empty again; the tally reports the one take so
  // far.
  EXPECT_EQ(store.OfferInt("nextR", 1, "taken", &tally), Offer::Written);
  EXPECT_EQ(tally, 1);
}

TEST_F(SettingsDatabaseTest, UnusableFolderFallsBackToMemory) {
  const std::string path = (folder_ / "no" / "such" / "folder" / "settings.db").string();
  SettingsDatabase store;
  // False says that nothing will be kept on disk, not that the store is unusable: it is open and
  // works in memory.
  EXPECT_FALSE(store.Open(path));
  ASSERT_FALSE(errors_.empty());
  EXPECT_NE(errors_.back().find(path), std::string::npos);
  EXPECT_TRUE(store.IsOpen());
  store.SetInt("FSPaused", 1);
  EXPECT_EQ(store.GetInt("FSPaused"), 1);
  // The missing folders are not created either.
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
