// Network reads against a hostile loopback server (the tests' HostileServer).
//  1. From a stalled package server to the console: the app runs headless on a data folder that
//     the server serves (configuration and info file answered, the package never), with
//     --stall-limit S; the figure is the time from the package request reaching the server to
//     the console scene opening. Goal: at most S + 1 seconds.
//  2. The peak memory of an endless body: the framework's text GET (cap 8 MiB) and the SoundCloud
//     look-up (cap 8 MiB) each read an endless answer in a child process of their own; the figure
//     is the child's peak resident memory above what it held before. Goal: at most cap + 16 MiB.
// Exits 1 when a goal is missed.
//   bench_hostile_network [--stall-limit S]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/core/log.h"
#include "engine/json/json_value.h"
#include "framework/velto_network.h"
#include "media/soundcloud_client.h"
#include "media/soundcloud_request.h"
#include "media/soundcloud_track.h"
#include "support/hostile_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::HostileServer;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Seconds from the stalled package request to the console, or a negative figure on failure.
double StalledPackageToConsole(long stallSeconds, const fs::path& folder) {
  HostileServer server(HostileServer::Mode::Stall);
  engine::JsonValue project;
  engine::JsonValue::Parse(ReadFile(fs::path(TWINDECK_BENCH_DATA) / "velto_project.txt"), project);
  project.Set("enable_asset_bundles", true).Set("asset_bundles_next_scene", "Console");
  server.Serve("/data/velto_builds.txt", ReadFile(fs::path(TWINDECK_BENCH_DATA) / "velto_builds.txt"));
  server.Serve("/data/velto_project.txt", project.Serialize());
  server.Serve("/data/AssetBundles/Linux/info.json", "{\"size\": 20971520, \"version\": 1, \"checksum\": 0}");
  const fs::path log = folder / "persistent" / "twindeck.log";
  const pid_t app = Spawn({TWINDECK_APP, "--headless", "--size", "640x360", "--seconds", "60", "--data",
                           server.Url("/data"), "--persistent", (folder / "persistent").string(), "--cache",
                           (folder / "cache").string(), "--stall-limit", std::to_string(stallSeconds)},
                          (folder / "output.txt").string());
  if (app < 0) return -1;
  double figure = -1;
  std::optional<Clock::time_point> stalledAt;
  for (const auto deadline = Clock::now() + std::chrono::seconds(stallSeconds + 30); Clock::now() < deadline;) {
    if (!stalledAt && server.hostileRequests() > 0) stalledAt = Clock::now();
    if (stalledAt && ReadFile(log).find("Scene 'Console' opened") != std::string::npos) {
      figure = std::chrono::duration<double>(Clock::now() - *stalledAt).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Stop(app);
  if (figure < 0) std::printf("%s", ReadFile(folder / "output.txt").c_str());
  return figure;
}

// In a child: reads an endless body the way `kind` does and prints its peak growth in MiB. A
// first look-up at a closed port loads the libraries beforehand, so only the body is measured.
int MeasurePeak(const std::string& kind, const std::string& url) {
  engine::Log::SetEchoToStderr(false);
  const auto lookUp = [&](const std::string& address) {
    if (kind == "get") {
      framework::VeltoNetwork::GetRequest(address + "/text", "");
      return;
    }
    media::SoundCloudSettings settings;
    settings.apiHost = settings.webHost = address;
    settings.clientId = "bench";
    media::SoundCloudClient::Init(settings);
    media::SoundCloudTrack::GetTrack(1);
  };
  lookUp("http://127.0.0.1:1");
  const long before = StatusKib("VmRSS");
  lookUp(url);
  std::printf("%.1f\n", (StatusKib("VmHWM") - before) / 1024.0);
  return 0;
}

double PeakOf(const std::string& self, const std::string& kind, const fs::path& folder) {
  HostileServer server(HostileServer::Mode::Endless);
  const std::string output = (folder / ("peak-" + kind + ".txt")).string();
  const pid_t child = Spawn({self, "--peak-of", kind, server.Url("")}, output);
  if (child < 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  // The figure is the output's last line; the log may have written lines before it.
  std::string text = ReadFile(output);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::string last = text.substr(text.find_last_of('\n') + 1);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !last.empty() ? std::atof(last.c_str()) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak-of") return MeasurePeak(argv[2], argv[3]);
  long stallSeconds = 2;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--stall-limit") stallSeconds = std::max(1L, std::atol(argv[i + 1]));
  engine::Log::SetEchoToStderr(false);
  const fs::path folder = fs::temp_directory_path() / ("twindeck-hostile-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  bool ok = true;

  const double toConsole = StalledPackageToConsole(stallSeconds, folder);
  const bool consoleOk = toConsole >= 0 && toConsole <= stallSeconds + 1.0;
  std::printf("stalled package server to the console: %.2f s (stall limit %ld s, goal <= %.1f s) %s\n", toConsole,
              stallSeconds, stallSeconds + 1.0, consoleOk ? "ok" : "MISSED");
  ok = ok && consoleOk;

  const double capMib = framework::VeltoNetwork::kMaxTextBytes / 1048576.0;
  const double soundCloudCapMib = media::SoundCloudRequest::kMaxAnswerBytes / 1048576.0;
  for (const auto& [kind, label, cap] :
       {std::tuple{"get", "text GET", capMib}, std::tuple{"soundcloud", "SoundCloud look-up", soundCloudCapMib}}) {
    const double peak = PeakOf(argv[0], kind, folder);
    const bool peakOk = peak >= 0 && peak <= cap + 16;
    std::printf("endless body, %s: peak %.1f MiB above the start (cap %.0f MiB, goal <= %.0f MiB) %s\n", label, peak,
                cap, cap + 16, peakOk ? "ok" : "MISSED");
    ok = ok && peakOk;
  }
  fs::remove_all(folder);
  return ok ? 0 : 1;
}
