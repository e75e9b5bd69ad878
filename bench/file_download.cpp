// A large file download from a loopback server: the framework's FileGetRequest against the curl
// program fetching the same address in the same run (`curl -s -o`), median of several runs each.
// Goal: at least 0.8 times curl's speed. Exits 1 when the goal is missed.
//   bench_file_download [--mib N] [--runs N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "framework/velto_network.h"
#include "loopback_body_server.h"

namespace {

double Seconds(const std::function<void()>& body) {
  const auto t0 = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  long mib = 512;
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--mib") mib = std::atol(argv[i + 1]);
    if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  engine::Log::SetEchoToStderr(false);
  const std::string body(std::size_t(mib) << 20, 'x');
  bench::LoopbackBodyServer server(body, "/file");
  const std::string url = server.Url();
  const auto folder =
      std::filesystem::temp_directory_path() / ("twindeck-download-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string ours = (folder / "ours.bin").string(), theirs = (folder / "curl.bin").string();
  const std::string curlCommand = "curl -s -o '" + theirs + "' '" + url + "'";

  std::vector<double> oursSeconds, curlSeconds;
  bool ok = true;
  for (int r = 0; r < runs; ++r) {
    curlSeconds.push_back(Seconds([&] { ok = ok && std::system(curlCommand.c_str()) == 0; }));
    oursSeconds.push_back(Seconds([&] { ok = ok && !framework::VeltoNetwork::FileGetRequest(url, "", ours).empty(); }));
    ok = ok && std::filesystem::file_size(ours) == body.size() && std::filesystem::file_size(theirs) == body.size();
  }
  server.Stop();
  std::filesystem::remove_all(folder);
  if (!ok) {
    std::printf("file_download: a download failed\n");
    return 1;
  }
  const double ourMedian = bench::Median(oursSeconds), curlMedian = bench::Median(curlSeconds);
  const double ratio = curlMedian / ourMedian;
  std::printf(
      "file_download: %ld MiB from loopback, median of %d: curl %.3f s, ours %.3f s (%.0f MiB/s), "
      "speed ratio %.2f (goal >= 0.8)\n",
      mib, runs, curlMedian, ourMedian, double(mib) / ourMedian, ratio);
  return ratio >= 0.8 ? 0 : 1;
}
