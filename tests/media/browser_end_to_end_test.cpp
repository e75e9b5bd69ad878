// Adding a file of one's own through the real program, as a person would without a screen: the
// left deck's add-track button, the browser walked from the file-system root to a temporary
// folder, the generated WAV picked, the left playlist slid in and the new entry tapped; the
// master output must hold the WAV's tone after the tap and silence before it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "engine/audio/audio_decoder.h"
#include "media/folder_listing.h"
#include "media/path_operations.h"
#include "support/velto_config_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kToneHz = 660;
constexpr float kRowHeight = 64;       // the console's browser rows, in UI pixels
constexpr float kBrowserChrome = 248;  // window margins, title, folder line and cancel button
constexpr int kWindowWidth = 640;      // half the design width: two UI pixels per window pixel
constexpr int kMaxWindowHeight = 4000;

int RunProgram(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where an entry stands in the classic browser's listing of `folder` (1 is the first row after
// the up entry); 0 when it is not listed.
std::size_t RowOf(const std::string& folder, const std::string& name) {
  const auto listing = media::FolderListing::Read(folder, [](const std::string& path, std::uintmax_t size) {
    const std::string ext = media::PathOperations::Extension(path);
    return (ext == ".wav" || ext == ".mp3") && size <= 38'000'000;
  });
  std::size_t row = 1;
  for (const auto* group : {&listing.folders, &listing.files})
    for (const media::ListedEntry& e : *group) {
      if (e.name == name) return row;
      ++row;
    }
  return 0;
}

// Amplitude of the component at `hz` (Hann-windowed single-bin DFT): a sine of amplitude A reads A.
double ToneAmplitude(std::span<const float> x, double hz, double rate) {
  double re = 0, im = 0, weight = 0;
  const double n = static_cast<double>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
    re += w * x[i] * std::cos(2 * M_PI * hz * i / rate);
    im -= w * x[i] * std::sin(2 * M_PI * hz * i / rate);
    weight += w;
  }
  return 2 * std::sqrt(re * re + im * im) / weight;
}

TEST(BrowserEndToEnd, AGeneratedWavAddedToTheLeftDeckPlays) {
  media_test::TempDir dir;
  const std::string data = dir / "data";  // no packs: the added file is the only entry
  testing_support::CopyVeltoConfig(data);
  const std::string music = dir / "My Music";
  fs::create_directories(music);
  const std::string wavName = "e2e tone.wav";
  std::ofstream(music + "/" + wavName, std::ios::binary) << browser_test::SineWav(3.0, kToneHz);

  // The folders to walk from the root, each a row of its parent's listing that the screen must show.
  std::vector<std::string> steps;
  std::size_t rows = 0;
  fs::path at = "/";
  for (const fs::path& part : fs::path(music).relative_path()) {
    rows = std::max(rows, RowOf(at.string(), part.string()));
    steps.push_back(part.string());
    at /= part;
  }
  rows = std::max(rows, RowOf(music, wavName));
  // Room for a few more rows: other programs may add to a folder such as /tmp meanwhile.
  const int height = static_cast<int>(std::ceil((kBrowserChrome + kRowHeight * (rows + 12)) / 2));
  if (height > kMaxWindowHeight) GTEST_SKIP() << "a folder on the way lists " << rows << " rows: too many to show";

  std::ostringstream script;
  double t = 0.5;
  script << "at " << t << " tap LeftAddTrackBtn\n";
  for (const std::string& step : steps) script << "at " << (t += 0.25) << " tap \"" << step << "\"\n";
  script << "at " << (t += 0.25) << " tap \"" << wavName << "\"\n";
  // The pick opens the deck's playlist at the new entry.
  const double tapAt = (t += 1.1);
  script << "at " << tapAt << " tap \"PlaylistFileEntry(Clone)\"\n";
  script << "at " << (t += 1.6) << " quit\n";
  std::ofstream(dir / "script.txt") << script.str();

  const std::string out = dir / "out.wav";
  const int status = RunProgram({std::string(TWINDECK_BINARY_DIR) + "/twindeck", "--headless", "--fixed-dt", "--size",
                                 std::to_string(kWindowWidth) + "x" + std::to_string(std::max(height, 360)),
                                 "--seconds", "30", "--script", dir / "script.txt", "--audio-out", out, "--data", data,
                                 "--persistent", dir / "persistent", "--scene", "Console"},
                                dir / "app.log", dir / "app.err");
  ASSERT_EQ(status, 0) << Read(dir / "app.err");
  const std::string log = Read(dir / "app.err");
  EXPECT_NE(log.find("Removed, total actions: 1"), std::string::npos) << "the pick closed the browser";

  const std::string bytes = Read(out);
  const auto decoded = engine::DecodeAudio(
      std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), engine::AudioType::Wav, "out");
  ASSERT_TRUE(decoded.clip) << decoded.error;
  const auto& clip = *decoded.clip;
  const int channels = clip.channels();
  std::vector<float> interleaved(clip.samples() * channels);
  clip.GetData(interleaved.data(), clip.samples(), 0);
  std::vector<float> left(clip.samples());
  for (std::size_t i = 0; i < clip.samples(); ++i) left[i] = interleaved[i * channels];
  const double rate = clip.frequency();
  ASSERT_GT(left.size(), static_cast<std::size_t>(rate * (tapAt + 1.2)));

  auto window = [&](double from, double seconds) {
    return std::span<const float>(left).subspan(static_cast<std::size_t>(from * rate),
                                                static_cast<std::size_t>(seconds * rate));
  };
  float peakBefore = 0;
  for (float s : window(0, tapAt)) peakBefore = std::max(peakBefore, std::abs(s));
  EXPECT_LT(peakBefore, 1e-4f) << "nothing sounds before the tap";
  const auto after = window(tapAt + 0.5, 0.6);
  double energy = 0;
  for (float s : after) energy += double(s) * s;
  const double rms = std::sqrt(energy / after.size());
  const double tone = ToneAmplitude(after, kToneHz, rate);
  EXPECT_GT(tone, 0.02) << "the added file is heard";
  EXPECT_GT(tone / (rms * std::sqrt(2.0)), 0.9) << "and it is the file's tone";
}

}  // namespace
