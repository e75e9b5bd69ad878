// kill -9 in the middle of a real-time recording: the program plays both decks and records the
// mix with SDL's disk audio driver (which writes what the device played), is killed at a random
// moment, and started again, which recovers the recording. Goal: the recovered file is an
// unbroken stretch of the device's output that ends at most 5 s before the kill, at each of the
// points. TWINDECK_KILL_MINUTES (default 20) is the length of the recording the kills fall in,
// TWINDECK_KILL_POINTS (default 5) how many runs. Exits non-zero when a goal is missed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 44100;

std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& log) {
  std::vector<std::string> all = {"/usr/bin/env", "-u", "XDG_MUSIC_DIR"};
  all.insert(all.end(), env.begin(), env.end());
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  return failed ? -1 : pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The recorder's value of a device sample: x 32767, truncated, within full scale.
int16_t Pcm16(float x) { return int16_t(std::clamp(x * 32767.0f, -32767.0f, 32767.0f)); }

// One point: killed `seconds` into the run. Prints the figures; true when the goal is met.
bool KillAt(const fs::path& work, int point, double seconds) {
  const fs::path home = work / ("home" + std::to_string(point));
  const fs::path music = home / "Music", persistent = work / ("persistent" + std::to_string(point));
  fs::create_directories(music);
  fs::create_directories(home / ".config");
  const fs::path device = work / ("device" + std::to_string(point) + ".raw");
  const fs::path script = work / "record.txt";
  std::ofstream(script) << "at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\n"
                           "at 0.5 tap \"UI Root/LeftDeck/LeftTransport/PlayBtn\"\n"
                           "at 1.0 tap RecBtn\n";
  const std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string()};
  std::vector<std::string> runEnv = env;
  runEnv.insert(runEnv.end(),
                {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + device.string(), "SDL_VIDEODRIVER=dummy"});
  const pid_t pid = Spawn({TWINDECK_APP, "--scene", "Console", "--size", "640x360", "--script", script.string(),
                           "--persistent", persistent.string(), "--seconds", "100000"},
                          runEnv, work / "run.log");
  if (pid <= 0) return false;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  kill(pid, SIGKILL);
  Wait(pid);
  const size_t deviceFrames = size_t(fs::file_size(device)) / 8;

  std::ofstream(work / "quit.txt") << "at 0.5 quit\n";
  const pid_t next = Spawn({TWINDECK_APP, "--scene", "Console", "--headless", "--fixed-dt", "--size", "640x360",
                            "--script", (work / "quit.txt").string(), "--persistent", persistent.string()},
                           env, work / "next.log");
  if (next <= 0 || Wait(next) != 0) return false;
  fs::path recovered;
  for (const auto& e : fs::directory_iterator(music))
    if (e.path().filename().string().ends_with("_recovered.wav")) recovered = e.path();
  if (recovered.empty()) {
    std::printf("kill at %.0f s: nothing recovered\n", seconds);
    return false;
  }
  const std::vector<char> wav = ReadAll(recovered);
  std::vector<int16_t> rec((wav.size() - 44) / 2);
  std::memcpy(rec.data(), wav.data() + 44, rec.size() * 2);
  const std::vector<char> raw = ReadAll(device);
  std::vector<float> out(raw.size() / 4);
  std::memcpy(out.data(), raw.data(), out.size() * 4);
  // Where the recording starts in the device's output: its first sound, then every sample.
  const auto first = std::find_if(rec.begin(), rec.end(), [](int16_t s) { return std::abs(int(s)) > 64; });
  const size_t lead = size_t(first - rec.begin()) / 2 * 2;
  // The recorder hears a buffer as it is rendered, the disk driver writes it afterwards: a kill
  // between the two leaves the recording up to a few buffers longer than the device's file.
  constexpr size_t kUnwrittenSamples = 2 * 4096;
  long found = -1;
  for (size_t at = 0; first != rec.end() && at + lead < out.size() && found < 0; at += 2) {
    if (Pcm16(out[at + lead]) != rec[lead]) continue;
    size_t i = lead;
    while (i < rec.size() && at + i < out.size() && Pcm16(out[at + i]) == rec[i]) ++i;
    if (i == rec.size() || (at + i == out.size() && rec.size() - i <= kUnwrittenSamples)) found = long(at / 2);
  }
  const double lostSeconds =
      found < 0 ? -1 : std::max(0.0, (double(deviceFrames) - double(found) - double(rec.size() / 2)) / kRate);
  const bool ok = found >= 0 && lostSeconds <= 5;
  std::printf("kill at %.0f s: %.1f s recovered, %s, ending %.2f s before the device's last sample (goal ≤ 5)\n",
              seconds, double(rec.size() / 2) / kRate,
              found < 0 ? "NOT a stretch of the device's output" : "a stretch of the device's output", lostSeconds);
  return ok;
}

}  // namespace

int main() {
  const double minutes = std::getenv("TWINDECK_KILL_MINUTES") ? std::atof(std::getenv("TWINDECK_KILL_MINUTES")) : 20;
  const int points = std::getenv("TWINDECK_KILL_POINTS") ? std::atoi(std::getenv("TWINDECK_KILL_POINTS")) : 5;
  const fs::path work = fs::temp_directory_path() / ("twindeck-bench-kill-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::mt19937 random(std::random_device{}());
  std::uniform_real_distribution<double> when(10, std::max(11.0, minutes * 60));
  int missed = 0;
  for (int p = 0; p < points; ++p) missed += !KillAt(work, p, when(random));
  fs::remove_all(work);
  std::printf("recording_kill: %d of %d kills recovered within the goal\n", points - missed, points);
  return missed ? 1 : 0;
}
