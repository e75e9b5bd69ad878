// Content packages from a loopback server, three figures against their goals:
//  - streaming a package into the cache (body to disk with its CRC-32) against the curl program
//    fetching the same address in the same run (`curl -s -o`), median of several runs: >= 0.8;
//  - the longest frame of a running engine while a whole load-or-fetch (stream, check, sync,
//    unpack, index) of the package goes on: <= 50 ms;
//  - the load of the same package once it is cached, and a whole start through the plugin host to
//    the console with the downloader on and the package cached, against the same start with the
//    downloader off: <= 50 ms more.
// The full load-or-fetch time is printed too. Exits 1 when a goal is missed.
//   bench_content_fetch [--mib N] [--runs N]
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/plugins/plugin_list.h"
#include "engine/content/content_cache.h"
#include "engine/content/package_archive.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/web/web_fetch.h"
#include "engine/web/web_system.h"
#include "framework/custom_resources_manager.h"
#include "framework/custom_resources_manager_asset_bundles.h"
#include "framework/velto_parse_json_config.h"
#include "loopback_body_server.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A package of 8 MiB files of pseudo-random bytes (nothing a disk or a cache could shortcut).
std::string MakePackage(const fs::path& folder, long mib) {
  std::mt19937_64 rng(42);
  const fs::path source = folder / "source" / "Snd" / "Big";
  fs::create_directories(source);
  for (long done = 0, n = 0; done < mib; done += 8, ++n) {
    std::vector<std::uint64_t> block((std::min<long>(8, mib - done) << 20) / 8);
    for (auto& x : block) x = rng();
    std::ofstream(source / ("part" + std::to_string(n) + ".bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
  std::string tar = (folder / "package").string();
  std::string error;
  if (!engine::PackageArchive::Write((folder / "source").string(), {1, {"Scenes/Big"}}, tar, error))
    std::fprintf(stderr, "content_fetch: %s\n", error.c_str());
  return tar;
}

// Seconds from loading the bootstrap scene to the console with the downloader gone, in frames
// paced at 60 a second as the app runs them.
double StartToConsole(engine::Engine& eng, const fs::path& data, bool downloaderOn) {
  std::ifstream in(fs::path(TWINDECK_BENCH_DATA) / "velto_project.txt");
  std::string project(std::istreambuf_iterator<char>(in), {});
  if (downloaderOn)
    project.insert(project.rfind('}'),
                   ",\n  \"enable_asset_bundles\": true,\n  \"asset_bundles_next_scene\": \"Console\"\n");
  std::ofstream(data / "velto_project.txt") << project;
  engine::SceneManager::UnloadAll();
  framework::CustomResourcesManager::ResetState();
  framework::VeltoParseJsonConfig::ResetState();
  engine::SceneManager::SetBuildList(
      {{"SceneCustomCode",
        [] { engine::Node::Create("CustomResourcesManager").AddComponent<framework::CustomResourcesManager>(); }},
       {"Console", [] {}}});
  const auto t0 = Clock::now();
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ApplyPendingLoad();
  while (Since(t0) < 60) {
    if (engine::SceneManager::ActiveSceneName() == "Console" &&
        !framework::CustomResourcesManagerAssetBundles::Instance)
      break;
    const auto frameStart = Clock::now();
    eng.Frame(1.0 / 60);
    std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
  }
  return Since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  long mib = 200;
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--mib") mib = std::max(1L, std::atol(argv[i + 1]));
    if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  engine::Log::SetEchoToStderr(false);
  const fs::path folder = fs::temp_directory_path() / ("twindeck-content-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string tarPath = MakePackage(folder, mib);
  std::string body;
  {
    std::ifstream in(tarPath, std::ios::binary);
    body.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto crc = static_cast<std::uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));

  bench::LoopbackBodyServer server(body, "/package");
  const std::string url = server.Url();
  engine::ContentCache::SetRoot((folder / "cache").string());
  engine::ContentCache::Root();

  engine::EngineOptions options;
  options.headless = true;
  engine::Engine eng(options);
  auto& web = eng.AddSystem(std::make_unique<engine::WebSystem>());
  bool ok = true;

  // 1. Streaming into the cache folder with the CRC-32, against curl.
  std::vector<double> oursSeconds, curlSeconds;
  const std::string theirs = (folder / "curl.bin").string(), ours = (folder / "cache" / "stream.part").string();
  for (int r = 0; r < runs; ++r) {
    auto t0 = Clock::now();
    ok = std::system(("curl -s -o '" + theirs + "' '" + url + "'").c_str()) == 0 && ok;
    curlSeconds.push_back(Since(t0));
    t0 = Clock::now();
    uLong streamed = crc32(0L, Z_NULL, 0);
    engine::HttpRequest request;
    request.url = url;
    engine::WebFetch fetch = engine::WebFetch::ToFile(request, ours, [&](std::string_view b) {
      streamed = crc32(streamed, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size()));
    });
    while (!fetch.isDone()) {
      web.BeginFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    oursSeconds.push_back(Since(t0));
    ok = ok && fetch.error().empty() && streamed == crc && fs::file_size(ours) == body.size();
    fs::remove(ours);
    fs::remove(theirs);
  }
  const double ratio = bench::Median(curlSeconds) / bench::Median(oursSeconds);

  // 2. A whole load-or-fetch while the engine runs frames of its own pace.
  double longestFrame = 0, fetchSeconds = 0;
  {
    const auto t0 = Clock::now();
    engine::ContentFetch fetch = engine::ContentCache::LoadFromCacheOrDownload(url, 1, crc, body.size());
    while (!fetch.isDone()) {
      const auto f0 = Clock::now();
      eng.Frame(1.0 / 60);
      (void)fetch.progress();
      longestFrame = std::max(longestFrame, Since(f0));
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    fetchSeconds = Since(t0);
    ok = ok && fetch.package() != nullptr;
    if (!fetch.package()) std::printf("content_fetch: %s\n", fetch.error().c_str());
  }

  // 3. The same package from the cache.
  std::vector<double> cachedSeconds;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    engine::ContentFetch cached = engine::ContentCache::LoadFromCacheOrDownload(url, 1, crc, body.size());
    if (cached.package()) cached.package()->Mount();
    cachedSeconds.push_back(Since(t0));
    ok = ok && cached.fromCache();
    if (cached.package()) cached.package()->Unmount();
  }

  server.Stop();

  // 4. Whole starts through the host: the package in the data folder, cached by a first start.
  const fs::path data = folder / "data";
  fs::create_directories(data / "AssetBundles" / "Linux");
  fs::copy(fs::path(TWINDECK_BENCH_DATA) / "velto_builds.txt", data / "velto_builds.txt");
  for (const char* shipped : {"CustomCode", "Image"})
    fs::copy(fs::path(TWINDECK_BENCH_DATA) / shipped, data / shipped, fs::copy_options::recursive);
  fs::rename(tarPath, data / "AssetBundles" / "Linux" / "package");
  std::ofstream(data / "AssetBundles" / "Linux" / "info.json")
      << "{\"size\": " << body.size() << ", \"version\": 1, \"checksum\": " << crc << "}";
  engine::Paths::SetDataPath(data.string());
  app::RegisterPlugins();
  StartToConsole(eng, data, true);
  std::vector<double> withSeconds, withoutSeconds;
  for (int r = 0; r < 5; ++r) {
    withoutSeconds.push_back(StartToConsole(eng, data, false));
    withSeconds.push_back(StartToConsole(eng, data, true));
  }
  engine::SceneManager::UnloadAll();
  const double startAdds = bench::Median(withSeconds) - bench::Median(withoutSeconds);
  fs::remove_all(folder);
  const double cached = bench::Median(cachedSeconds);
  std::printf(
      "content_fetch: %ld MiB package from loopback, median of %d: curl %.3f s, streamed into the cache with CRC-32 "
      "%.3f s, speed ratio %.2f (goal >= 0.8)\n"
      "content_fetch: whole load-or-fetch (stream, check, sync, unpack, index) %.3f s; longest frame meanwhile %.1f ms "
      "(goal <= 50)\n"
      "content_fetch: load from the cache %.2f ms; a start through the host to the console with the package "
      "cached %.1f ms against %.1f ms without the downloader: %.1f ms more (goal <= 50)\n",
      mib, runs, bench::Median(curlSeconds), bench::Median(oursSeconds), ratio, fetchSeconds, longestFrame * 1000,
      cached * 1000, bench::Median(withSeconds) * 1000, bench::Median(withoutSeconds) * 1000, startAdds * 1000);
  if (!ok) std::printf("content_fetch: a fetch failed\n");
  return ok && ratio >= 0.8 && longestFrame <= 0.05 && cached <= 0.05 && startAdds <= 0.05 ? 0 : 1;
}
