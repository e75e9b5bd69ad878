// The packaged-content downloader in the real program: a folder packed with twindeck-pack, the
// configuration switching the downloader on, and runs with their own data and cache folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app_run_support.h"
#include "app_test_files.h"

namespace {

namespace fs = std::filesystem;
using app_tests::ReadFile;
using app_tests::RunProgram;

struct AppRun {
  int status = 0;
  std::string log;
};

class ContentPackageE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = folder_ / "data";
    ASSERT_EQ(app_tests::MakeTinyPacks(data_, folder_ / "packs.log", folder_ / "packs.err"), 0);
    // The downloader on in the configuration, opening the console once the package is in.
    std::string project = ReadFile(data_ + "/velto_project.txt");
    const auto end = project.rfind('}');
    project.insert(end, ",\n  \"enable_asset_bundles\": true,\n  \"asset_bundles_next_scene\": \"Console\"\n");
    app_tests::WriteFile(data_ + "/velto_project.txt", project);
    fs::create_directories(folder_ / "content/Snd/Extra");
    app_tests::WriteFile(folder_ / "content/Snd/Extra/notes.txt", "an extra pack");
    ASSERT_EQ(RunProgram({app_tests::BuiltProgram("twindeck-pack"), folder_ / "content", "--version", "4", "--scene",
                          "Scenes/Console", "--out", data_ + "/AssetBundles/Linux"},
                         folder_ / "pack.log"),
              0);
  }

  AppRun Start(const std::string& cache, const std::string& name) {
    const std::string persistent = folder_ / ("persistent-" + name);
    AppRun r;
    // Real time, not a fixed step: the package is fetched by a worker while the frames run.
    r.status = RunProgram({app_tests::BuiltProgram("twindeck"), "--headless", "--size", "640x360", "--seconds", "3",
                           "--data", data_, "--cache", cache, "--persistent", persistent},
                          folder_ / (name + ".out"), folder_ / (name + ".err"));
    r.log = ReadFile(persistent + "/twindeck.log");
    return r;
  }

  static std::vector<fs::path> Entries(const std::string& cache) {
    std::vector<fs::path> out;
    if (fs::exists(cache))
      for (const auto& e : fs::directory_iterator(cache))
        if (const auto name = e.path().filename(); name != "index.json" && name != "CACHEDIR.TAG" && name != ".lock")
          out.push_back(e.path());
    return out;
  }

  app_tests::TempFolder folder_;
  std::string data_;
};

TEST_F(ContentPackageE2eTest, SecondStartCopiesNothingAndACorruptPackageStillOpensTheConsole) {
  const std::string cache = folder_ / "cache";
  const AppRun first = Start(cache, "first");
  EXPECT_EQ(first.status, 0) << first.log;
  EXPECT_NE(first.log.find("AssetBundle successfully cached: \n/Console\n"), std::string::npos) << first.log;
  EXPECT_NE(first.log.find("Scene 'Console' opened"), std::string::npos);
  const auto entries = Entries(cache);
  ASSERT_EQ(entries.size(), 1u);
  struct stat before {};
  ::stat(entries[0].c_str(), &before);

  // The shipped package turns to garbage: a start that copied anything would fail its check.
  const std::string package = data_ + "/AssetBundles/Linux/package";
  app_tests::WriteFile(package, std::string(fs::file_size(package), 'x'));
  const AppRun second = Start(cache, "second");
  EXPECT_EQ(second.status, 0);
  EXPECT_NE(second.log.find("AssetBundle successfully cached"), std::string::npos) << second.log;
  EXPECT_EQ(second.log.find("CRC-32"), std::string::npos);
  ASSERT_EQ(Entries(cache), entries);
  struct stat after {};
  ::stat(entries[0].c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtime, before.st_mtime);

  // The same garbage with an empty cache: an error, nothing cached, and the console still opens.
  const std::string fresh = folder_ / "fresh-cache";
  const AppRun corrupt = Start(fresh, "corrupt");
  EXPECT_EQ(corrupt.status, 0);
  EXPECT_EQ(corrupt.log.find("successfully cached"), std::string::npos);
  EXPECT_NE(corrupt.log.find("CRC-32"), std::string::npos) << corrupt.log;
  EXPECT_NE(corrupt.log.find("Scene 'Console' opened"), std::string::npos);
  EXPECT_TRUE(Entries(fresh).empty());
}

// Two copies started together on one cache: neither removes what the other is fetching, and
// both open the console with the package.
TEST_F(ContentPackageE2eTest, TwoInstancesShareOneCache) {
  const std::string cache = folder_ / "shared-cache";
  auto other = std::async(std::launch::async, [&] { return Start(cache, "one"); });
  const AppRun mine = Start(cache, "two");
  const AppRun theirs = other.get();
  for (const AppRun* run : {&mine, &theirs}) {
    EXPECT_EQ(run->status, 0);
    EXPECT_NE(run->log.find("AssetBundle successfully cached: \n/Console\n"), std::string::npos) << run->log;
    EXPECT_EQ(run->log.find("[error]"), std::string::npos) << run->log;
  }
  EXPECT_EQ(Entries(cache).size(), 1u);
}

}  // namespace
