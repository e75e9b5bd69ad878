/*
 * Checks the asset bundle downloader from two sides: its static text, size and path functions by
 * tables, and whole runs as the plugin host starts them. For a run, a test writes the
 * configuration, info.json and the package into a temporary data folder, or serves them from a
 * local server, and then calls Run. That steps a new world from the bootstrap scene until the
 * downloader has appeared and gone, and leaves the open scene and the load counts for the test to
 * check. The files must be in place before Run, because the host reads them as it starts. Data
 * path, cache, plugin registry and mounted resources are shared by the process, so the fixture
 * resets them around each test.
 */
#include "framework/custom_resources_manager_asset_bundles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "../engine/content/content_test_package.h"
#include "config_test_support.h"
#include "engine/content/content_cache.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/json/json_value.h"
#include "engine/web/web_system.h"
#include "framework/custom_resources_manager.h"
#include "framework/plugin_registry.h"
#include "framework/velto_parse_json_config.h"
#include "support/hostile_server.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;
using Downloader = framework::CustomResourcesManagerAssetBundles;
using framework::RuntimePlatform;
using framework::SizeUnit;

// ScaleSize divides by 1024 while the quotient is at least 1024, and rounds the result to two
// decimals. 1048575 / 1024 is 1023.999, so the loop stops at KB although the rounded number reads
// 1024.
TEST(AssetBundleTextsTest, SizeScaling) {
  struct Case {
    double bytes;
    double size;
    SizeUnit unit;
  };
  const Case cases[] = {
      {5242880, 5, SizeUnit::MB},
      {1536, 1.5, SizeUnit::KB},
      {512, 512, SizeUnit::B},
      {0, 0, SizeUnit::B},
      // The loop follows the unrounded quotient: just under a megabyte stays in kilobytes.
      {1048575, 1024, SizeUnit::KB},
      {3.5 * 1024 * 1024 * 1024, 3.5, SizeUnit::GB},
      // Beyond gigabytes the unit stops and the number grows.
      {5e15, 4656612.87, SizeUnit::GB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Both arguments are input and output: the byte count goes in, and the scaled number and its
    // unit come back in the same variables.
    double size = c.bytes;
    SizeUnit unit = SizeUnit::B;
    Downloader::ScaleSize(size, unit);
    EXPECT_DOUBLE_EQ(size, c.size);
    EXPECT_EQ(unit, c.unit);
  }
  EXPECT_STREQ(Downloader::UnitName(SizeUnit::GB), "GB");
}

TEST(AssetBundleTextsTest, SpeedAndTime) {
  struct Case {
    double size, progress, time;
    // Progress is divided by this. With two packages 0.5 counts as 0.25: 10 MB of 40 done, 0.999
    // MB/s, and 30 MB left for 30 s.
    int packages;
    const char* speed;
    // Minutes are not carried into hours. In the last case 99 parts remain of which one took
    // 4000.01 s, so 396000.99 s become 6600 minutes and a rounded 1 s.
    const char* remaining;
  };
  const Case cases[] = {
      {40, 0.5, 10.01, 1, "2 MB/s", "00:10"},
      {10, 0.5, 10.01, 1, "499.5 KB/s", "00:10"},
      {300, 0.25, 30.01, 1, "2.5 MB/s", "01:30"},
      // Two packages halve the rate and the share already done.
      {40, 0.5, 10.01, 2, "999 KB/s", "00:30"},
      {40, 1, 20.01, 1, "2 MB/s", "00:00"},
      // Nothing arrived yet: no rate to divide by.
      {40, 0, 0.01, 1, "0 KB/s", "--:--"},
      {0, 0.5, 3.01, 1, "0 KB/s", "--:--"},
      {5, 0.01, 4000.01, 1, "0 KB/s", "6600:01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.progress));
    EXPECT_EQ(Downloader::SpeedText(c.size, c.progress, c.time, c.packages), c.speed);
    EXPECT_EQ(Downloader::TimeText(c.size, c.progress, c.time, c.packages), c.remaining);
  }
}

TEST(AssetBundlePathTest, PlatformTable) {
  struct Case {
    RuntimePlatform platform;
    const char* folder;  // nullptr: none
    bool fileScheme;
  };
  const Case cases[] = {
      {RuntimePlatform::OSXPlayer, "OSX", true},     {RuntimePlatform::WindowsPlayer, "Windows", false},
      {RuntimePlatform::IPhonePlayer, "iOS", true},  {RuntimePlatform::Android, "Android", false},
      {RuntimePlatform::WSAPlayerX86, "WSA", true},  {RuntimePlatform::WSAPlayerX64, "WSA", true},
      {RuntimePlatform::WSAPlayerARM, "WSA", true},  {RuntimePlatform::tvOS, "tvOS", true},
      {RuntimePlatform::LinuxPlayer, "Linux", true}, {RuntimePlatform::Other, nullptr, false},
  };
  // The data path is shared by the process, so it is kept here and put back at the end for the
  // other tests.
  const std::string oldData = engine::Paths::DataPath();
  engine::Paths::SetDataPath("/opt/twindeck/data");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder ? c.folder : "none");
    const auto folder = Downloader::GetPlatform(c.platform);
    EXPECT_EQ(folder, c.folder ? std::optional<std::string>(c.folder) : std::nullopt);
    EXPECT_EQ(Downloader::StreamingAssetsPathPrefix(c.platform), c.fileScheme ? "file://" : "");
    EXPECT_EQ(Downloader::StreamingAssetsPathPrefix(c.platform, true), "file://");
    // A platform without a folder has no bundle path at all: the result is empty, not the
    // AssetBundles folder itself.
    const std::string plain = c.folder ? std::string("/opt/twindeck/data/AssetBundles/") + c.folder : "";
    // With true as first argument the bare file path comes back on every platform; false asks for
    // the form to fetch from, which may carry the scheme.
    EXPECT_EQ(Downloader::GetAssetBundlePath(true, c.platform), plain);
    EXPECT_EQ(Downloader::GetAssetBundlePath(false, c.platform), c.folder && c.fileScheme ? "file://" + plain : plain);
    if (c.folder) EXPECT_EQ(Downloader::GetAssetBundlePath(false, c.platform, true), "file://" + plain);
  }
  EXPECT_EQ(Downloader::GetPlatform(), "Linux");
  engine::Paths::SetDataPath("https://cdn.example/twindeck/data");
  EXPECT_EQ(Downloader::GetAssetBundlePath(false, RuntimePlatform::IPhonePlayer),
            "https://cdn.example/twindeck/data/AssetBundles/iOS");
  engine::Paths::SetDataPath(oldData);
}

using framework_test::LogLines;

// Whether any logged line holds `part`.
bool Mentions(const LogLines& log, const std::string& part) {
  // LogLines::Contains wants the whole line; this one accepts a part, for messages whose rest
  // varies, such as a computed checksum.
  return std::any_of(log.all.begin(), log.all.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The downloader as the app has it: created by the plugin host from the registry, in a data
// folder with the shipped configuration and AssetBundles/Linux, with a cache folder of its own
// and a build list of the bootstrap scene, "Console" and "Other".
class AssetBundleRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier test left before the hooks are registered and the new folder is
    // filled.
    Reset();
    framework::PluginHooks hooks;
    hooks.create = [](engine::Node& node) { node.AddComponent<Downloader>(); };
    // The host's only way to hand the configured scene to the downloader here; without this hook
    // nextSceneName stays empty, as Reset leaves it.
    hooks.pushSettings = [](const framework::HostSettings& s) {
      if (Downloader::nextSceneName != s.assetBundlesNextSceneName)
        Downloader::nextSceneName = s.assetBundlesNextSceneName;
    };
    framework::PluginRegistry::Register(framework::PluginMarkers::kAssetBundles, std::move(hooks));
    bundle_ = fs::path(data_.path()) / "AssetBundles" / "Linux";
    fs::create_directories(bundle_);
    // The cache lies inside the temporary folder, so it starts empty for each test and is deleted
    // along with the folder.
    engine::ContentCache::SetRoot(data_.path() + "/cache");
    // Version 2, with one text file and two scenes. The scene paths later appear in the log
    // without their folders, as /Console and /Extra.
    package_ = content_test::MakePackage(fs::path(data_.path()) / "work", 2, {{"Snd/Extra/loop.txt", "extra"}},
                                         {"Assets/Scenes/Console", "Extra"});
    Configure("Console");
  }
  void TearDown() override {
    Reset();
    framework::PluginRegistry::Unregister(framework::PluginMarkers::kAssetBundles);
    // A package mounted by a run stays mounted after its world is gone; without this the next test
    // could read its files and pass wrongly.
    for (const auto& root : engine::Resources::MountedRoots()) engine::Resources::Unmount(root);
  }
  // Does the part of a restart that concerns memory: scenes first, while the state their
  // components use still stands, then that state. The cache, the data folder and mounted packages
  // are left alone, so a second Run in one test meets the package the first one cached.
  static void Reset() {
    engine::SceneManager::UnloadAll();
    framework::CustomResourcesManager::ResetState();
    framework::VeltoParseJsonConfig::ResetState();
    Downloader::nextSceneName.clear();
  }

  // The downloader switched on in the configuration, with that next scene.
  void Configure(const std::string& nextScene) {
    // Starts from the shipped file each time, so a second call in the same test replaces the
    // earlier scene and keeps nothing else from it.
    engine::JsonValue project = framework_test::ShippedJson("velto_project.txt");
    project.Set("enable_asset_bundles", true).Set("asset_bundles_next_scene", nextScene);
    data_.Write("velto_project.txt", project);
  }
  // Writes what the downloader is told to expect, which need not match the package on disk; the
  // corrupt package test relies on that.
  void WriteInfo(std::uint64_t size, int version, std::uint32_t crc) {
    data_.Write("AssetBundles/Linux/info.json", "{\"size\": " + std::to_string(size) +
                                                    ", \"version\": " + std::to_string(version) +
                                                    ", \"checksum\": " + std::to_string(crc) + "}");
  }
  void InstallPackage(const std::string& bytes) { data_.Write("AssetBundles/Linux/package", bytes); }

  // Runs from the bootstrap scene until the downloader has come and gone; the progress events it
  // raised. Scene loads are counted by name.
  int Run() {
    Reset();
    testing_support::World world;
    // The downloader's fetches need this system in the engine, so it is added before the first
    // scene loads.
    world.engine().AddSystem(std::make_unique<engine::WebSystem>());
    int progressEvents = 0;
    auto h = Downloader::loadingProgress.Subscribe([&](float) { ++progressEvents; });
    // Cleared for each run, so a count of 1 means once in this run, even when a test calls Run
    // several times.
    loads.clear();
    auto hl = engine::SceneManager::sceneLoaded.Subscribe([&](const std::string& name, int) { ++loads[name]; });
    // The first entry is the bootstrap scene that starts the host. Console comes second and so has
    // index 1, the scene opened when the configured one is unknown.
    world.LoadList(
        {{"SceneCustomCode",
          [] { engine::Node::Create("CustomResourcesManager").AddComponent<framework::CustomResourcesManager>(); }},
         {"Console", [] { engine::Node::Create("Console Root"); }},
         {"Other", [] {}}});
    // Instance is also null before the host has created the downloader, so the run may only end
    // once it has been seen alive. The scene check then waits until the bootstrap scene has really
    // been left.
    bool seen = false;
    world.StepUntil([&] {
      seen = seen || Downloader::Instance;
      return seen && !Downloader::Instance && engine::SceneManager::ActiveSceneName() != "SceneCustomCode";
    });
    EXPECT_TRUE(seen) << "the host never created the downloader";
    activeScene = engine::SceneManager::ActiveSceneName();
    // The handlers refer to local variables of this function, so they are dropped before it
    // returns.
    h.Reset();
    hl.Reset();
    return progressEvents;
  }

  framework_test::DataFolder data_;
  fs::path bundle_;
  content_test::TestPackage package_;
  std::map<std::string, int> loads;
  std::string activeScene;
};

TEST_F(AssetBundleRunTest, FetchesOnceReportsProgressAndOpensTheNextScene) {
  // Size, version and checksum all match the package, so this is the run in which nothing may be
  // logged as an error.
  WriteInfo(package_.bytes.size(), 2, package_.crc);
  InstallPackage(package_.bytes);
  LogLines log;
  std::vector<std::string> speeds, times;
  auto hs = Downloader::loadingSpeed.Subscribe([&](const std::string& s) { speeds.push_back(s); });
  auto ht = Downloader::loadingTime.Subscribe([&](const std::string& t) { times.push_back(t); });
  // The progress routine reports once as soon as the fetch starts, before any frame can finish it.
  const int events = Run();
  hs.Reset();
  ht.Reset();
  EXPECT_EQ(activeScene, "Console");
  EXPECT_EQ(loads["Console"], 1);
  EXPECT_GE(events, 1);
  // Each progress event comes with exactly one speed text and one time text, so a loading screen
  // can update all three together.
  EXPECT_EQ(speeds.size(), static_cast<std::size_t>(events));
  EXPECT_EQ(times.size(), static_cast<std::size_t>(events));
  // Repeats the rounding of ScaleSize to two decimals. It fits only while the package is between 1
  // KB and 1 MB, because the expected line names KB.
  const double kb = std::nearbyint(package_.bytes.size() / 1024.0 * 100) / 100;
  EXPECT_TRUE(log.Contains("CustomResourceManager: AssetBundle size: " + engine::JsonValue::NumberText(kb) +
                           " KB, version: 2"));
  EXPECT_TRUE(log.Contains("CustomResourceManager: AssetBundle successfully cached: \n/Console\n/Extra\n"));
  EXPECT_EQ(log.errors.size(), 0u);
  // Read after the run has ended: the package's files stay available as resources under their path
  // without the extension.
  EXPECT_EQ(engine::Resources::LoadText("Snd/Extra/loop"), "extra");

  // A second start finds the package cached: no progress at all, and the file is never read.
  fs::remove(bundle_ / "package");
  LogLines again;
  // Run resets the state in memory but not the cache, so this is a restart. The package file is
  // gone by now, and any attempt to fetch it would fail.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(activeScene, "Console");
  EXPECT_TRUE(Mentions(again, "AssetBundle successfully cached"));

  // A new version in the info file replaces the cached one.
  const content_test::TestPackage v3 =
      content_test::MakePackage(fs::path(data_.path()) / "work", 3, {{"Snd/Extra/loop.txt", "three"}});
  // The same file name with other contents. The higher version in the info file is what makes the
  // downloader fetch again instead of using the cached copy.
  InstallPackage(v3.bytes);
  WriteInfo(v3.bytes.size(), 3, v3.crc);
  Run();
  EXPECT_EQ(engine::ContentCache::CachedVersion(Downloader::outputPath + "/package"), 3);
  // The cached version alone would not prove that the new package is in use; the changed text
  // does.
  EXPECT_EQ(engine::Resources::LoadText("Snd/Extra/loop"), "three");
}

TEST_F(AssetBundleRunTest, CorruptPackageCachesNothingAndTheConsoleStillOpens) {
  std::string corrupt = package_.bytes;
  // Flips one bit and keeps the length, so the size still agrees and only the checksum can tell
  // the packages apart.
  corrupt[100] ^= 1;
  InstallPackage(corrupt);
  WriteInfo(package_.bytes.size(), 2, package_.crc);
  LogLines log;
  Run();
  EXPECT_EQ(activeScene, "Console");
  EXPECT_FALSE(Mentions(log, "successfully cached"));
  EXPECT_TRUE(Mentions(log, "CustomResourceManager: The package's CRC-32 is"));
  // A package that fails its check must not enter the cache, or the next start would take it from
  // there without fetching.
  EXPECT_FALSE(engine::ContentCache::IsCached(Downloader::outputPath + "/package"));
}

// Each key is read by itself: a bad one logs an error and keeps its default, and the others still
// apply. Whole numbers are accepted as numbers or as text, while 4.5 as a version and -1 as a
// checksum are refused. The defaults are size 0, version 1 and checksum 0.
TEST_F(AssetBundleRunTest, KeysAreReadOneByOne) {
  InstallPackage(package_.bytes);
  struct Case {
    const char* info;
    double size;
    SizeUnit unit;
    int version;
    // Unsigned and 32 bits wide: the first case uses 4294967295, the largest value that fits and
    // one a signed int could not hold.
    std::uint32_t checksum;
    std::vector<const char*> errors;
  };
  const Case cases[] = {
      {R"({"size": 5242880, "version": 3, "checksum": 4294967295})", 5, SizeUnit::MB, 3, 4294967295u, {}},
      {R"({"size": "1536", "version": "2", "checksum": "77"})", 1.5, SizeUnit::KB, 2, 77, {}},
      {R"({"size": 512, "version": 4})", 512, SizeUnit::B, 4, 0, {"Key 'checksum' not found at info.json!\n"}},
      {R"({"size": "big", "version": 4.5, "checksum": -1})",
       0,
       SizeUnit::B,
       1,
       0,
       {"Key 'size' not found at info.json!\n", "Key 'version' not found at info.json!\n",
        "Key 'checksum' not found at info.json!\n"}},
      {"[1, 2]",
       0,
       SizeUnit::B,
       1,
       0,
       {"Key 'size' not found at info.json!\n", "Key 'version' not found at info.json!\n",
        "Key 'checksum' not found at info.json!\n"}},
  };
  // A host to log through; the downloader's keys are applied without running it.
  testing_support::World world;
  world.Load([] { engine::Node::Create("Host").AddComponent<framework::CustomResourcesManager>(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    LogLines log;
    // Made directly and not attached to a node, so no fetch starts and only ApplyInfo acts on it.
    // A new one for each case starts from the defaults.
    Downloader d;
    d.ApplyInfo(c.info);
    EXPECT_DOUBLE_EQ(d.size, c.size);
    EXPECT_EQ(d.sizeUnit, c.unit);
    EXPECT_EQ(d.version, c.version);
    EXPECT_EQ(d.checksum, c.checksum);
    // Comparing the number of errors as well catches an extra message, which the search for each
    // expected text would miss.
    EXPECT_EQ(log.errors.size(), c.errors.size());
    for (const char* e : c.errors) EXPECT_TRUE(Mentions(log, std::string("CustomResourceManager: ") + e)) << e;
  }
}

TEST_F(AssetBundleRunTest, MissingChecksumFetchesUnverifiedWithAWarning) {
  InstallPackage(package_.bytes);
  // Written by hand because WriteInfo always adds a checksum. Here the key is absent, which means
  // unverified and not a checksum of 0 to compare with.
  data_.Write("AssetBundles/Linux/info.json",
              "{\"size\": " + std::to_string(package_.bytes.size()) + ", \"version\": 2}");
  LogLines log;
  Run();
  // Exactly one warning: the run must neither stay silent about it nor repeat it.
  EXPECT_TRUE(std::count(log.warnings.begin(), log.warnings.end(),
                         "CustomResourceManager: The package has no checksum; it is fetched unverified") == 1);
  EXPECT_TRUE(Mentions(log, "AssetBundle successfully cached"));
}

TEST_F(AssetBundleRunTest, AnUnknownNextSceneOpensSceneOneAndAnEmptyOneLeavesItToTheHost) {
  InstallPackage(package_.bytes);
  WriteInfo(package_.bytes.size(), 2, package_.crc);
  struct Case {
    const char* name;
    const char* error;
  };
  // Both cases end in Console by different ways. For "Nowhere" the downloader falls back to scene
  // 1 itself; for the empty name it opens nothing and the host goes on.
  for (const Case c :
       {Case{"Nowhere", "'Nowhere', is not in the build; opening scene 1"}, Case{"", "'', is not in the build"}}) {
    SCOPED_TRACE(c.name);
    Configure(c.name);
    LogLines log;
    Run();
    EXPECT_EQ(activeScene, "Console");
    // Guards against the downloader and the host both opening the scene, which the name of the
    // active scene alone would not show.
    EXPECT_EQ(loads["Console"], 1);
    EXPECT_TRUE(Mentions(log, c.error));
  }
}

TEST_F(AssetBundleRunTest, NoInfoFileStillFetchesWithDefaultsAndOpensTheNextScene) {
  InstallPackage(package_.bytes);
  // A scene other than the fallback, so reaching it proves that the configured name was followed
  // and not just scene 1 opened.
  Configure("Other");
  LogLines log;
  Run();
  EXPECT_EQ(activeScene, "Other");
  EXPECT_TRUE(Mentions(log, "info.json"));
  // These are the untouched defaults: without an info file no size is known and the version stays
  // 1.
  EXPECT_TRUE(log.Contains("CustomResourceManager: AssetBundle size: 0 B, version: 1"));
}

// Served from an address whose package never comes, comes a byte at a time or never ends: the
// fetch ends within the stall limit or at the info file's size, leaves nothing in the cache, and
// the next scene opens.
TEST_F(AssetBundleRunTest, AHostilePackageServerEndsTheFetchWithAnErrorAndTheConsoleOpens) {
  using Mode = testing_support::HostileServer::Mode;
  // Shortens the stall limit to one second while in scope, so the slow cases end quickly enough
  // for a test.
  const testing_support::StallLimitScope stallLimit(1);
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Read from the local folder before the data path is pointed at the server, which then serves
  // the same configuration, so the host starts as usual and only the package misbehaves.
  const std::string builds = read(fs::path(data_.path()) / "velto_builds.txt");
  const std::string project = read(fs::path(data_.path()) / "velto_project.txt");
  // The size doubles as the download limit: 1048576 bytes is 1 MB, and the endless reply is cut
  // off there with the error expected below.
  const std::string info = "{\"size\": 1048576, \"version\": 2, \"checksum\": 0}";
  const std::vector<std::pair<Mode, std::string>> cases = {
      {Mode::Stall, "too slow"}, {Mode::Trickle, "too slow"}, {Mode::Endless, "larger than its limit of 1048576"}};
  for (const auto& [mode, error] : cases) {
    SCOPED_TRACE(error);
    testing_support::HostileServer server(mode);
    server.Serve("/data/velto_builds.txt", builds);
    server.Serve("/data/velto_project.txt", project);
    server.Serve("/data/AssetBundles/Linux/info.json", info);
    engine::Paths::SetDataPath(server.Url("/data"));
    LogLines log;
    std::vector<std::string> speeds;
    auto hs = Downloader::loadingSpeed.Subscribe([&](const std::string& s) { speeds.push_back(s); });
    const auto start = std::chrono::steady_clock::now();
    Run();
    hs.Reset();
    // Real time, not engine time: the stall limit is one second, and the rest is room for starting
    // the world and opening the next scene.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(activeScene, "Console");
    EXPECT_TRUE(Mentions(log, error)) << (log.errors.empty() ? "" : log.errors.back());
    // Stops the test here when nothing was reported, because front on an empty vector is
    // undefined.
    ASSERT_FALSE(speeds.empty());
    // The first report is made before any byte has arrived, so it shows the waiting text instead
    // of a rate.
    EXPECT_EQ(speeds.front(), Downloader::kWaitingText);
    // The data path points at the server now, but the cache is still in the local folder. A file
    // with .part in its name would be the rest of a broken download.
    for (const auto& entry : fs::directory_iterator(data_.path() + "/cache"))
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }
}

// An info file that never ends is refused at its cap; the package still comes, with the defaults.
TEST_F(AssetBundleRunTest, AnEndlessInfoFileIsRefusedAtItsCap) {
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  testing_support::HostileServer server(testing_support::HostileServer::Mode::Endless);
  server.Serve("/data/velto_builds.txt", read(fs::path(data_.path()) / "velto_builds.txt"));
  server.Serve("/data/velto_project.txt", read(fs::path(data_.path()) / "velto_project.txt"));
  // The package is served properly, while info.json is not given to the server and so gets the
  // endless reply.
  server.Serve("/data/AssetBundles/Linux/package", package_.bytes);
  engine::Paths::SetDataPath(server.Url("/data"));
  LogLines log;
  Run();
  EXPECT_EQ(activeScene, "Console");
  EXPECT_TRUE(Mentions(log, "larger than its limit of " + std::to_string(Downloader::kMaxInfoBytes)));
  EXPECT_TRUE(Mentions(log, "AssetBundle successfully cached"));
  // 4 << 20 is 4 MB. The bound shows that the connection is dropped once the cap is reached, not
  // read on while the result is ignored.
  EXPECT_LT(server.bytesSent(), 4u << 20);
}

// Neither the server nor the info file gives a size: the loading screen counts the bytes.
TEST_F(AssetBundleRunTest, WithoutAnySizeTheLoadingScreenShowsTheBytesReceived) {
  const testing_support::StallLimitScope stallLimit(1);
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  testing_support::HostileServer server(testing_support::HostileServer::Mode::Trickle);
  // At a byte every tenth of a second, several bytes arrive before the one-second limit ends the
  // fetch, which leaves time for a report with exactly two.
  server.trickleIntervalMs = 100;
  server.Serve("/data/velto_builds.txt", read(fs::path(data_.path()) / "velto_builds.txt"));
  server.Serve("/data/velto_project.txt", read(fs::path(data_.path()) / "velto_project.txt"));
  // Leaves the size out on purpose: with a size the screen would show a rate instead of the byte
  // count.
  server.Serve("/data/AssetBundles/Linux/info.json", "{\"version\": 2, \"checksum\": 0}");
  engine::Paths::SetDataPath(server.Url("/data"));
  std::vector<std::string> speeds;
  auto hs = Downloader::loadingSpeed.Subscribe([&](const std::string& s) { speeds.push_back(s); });
  Run();
  hs.Reset();
  EXPECT_EQ(activeScene, "Console");
  // Any report may match, because the count keeps growing and the last text depends on when the
  // fetch is stopped.
  EXPECT_TRUE(std::any_of(speeds.begin(), speeds.end(), [](const std::string& s) { return s == "2 B received"; }))
      << (speeds.empty() ? "" : speeds.back());
}

// Uses the same steps of 1024 as ScaleSize, so 1536 is 1.5 KB, unlike the speed text with its
// factor of 1000.
TEST(AssetBundleTextTest, BytesReceivedWithoutAnySize) {
  EXPECT_EQ(Downloader::ReceivedText(512), "512 B received");
  EXPECT_EQ(Downloader::ReceivedText(1536), "1.5 KB received");
}

}  // namespace
