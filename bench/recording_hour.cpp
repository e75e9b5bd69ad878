// An hour-long recording, measured as a DJ meets it (each mode is one process, so its peak
// memory is its own; with no argument all three run as child processes):
//   --save      a 60-minute mix saved by the WAV writer, which holds its only reference, with
//               frames paced at 60 a second: wall time (goal ≤ 5 s) and the longest frame
//               through the save and the second after it (goal ≤ 20 ms).
//   --memory    an hour captured by the mix recorder, stopped into its clip and saved: peak RSS
//               against the hour's float size (goal ≤ 1.15 ×), and RSS once the clip is gone.
//   --load      a 60-minute MP3 (made by lame) picked as the file browser hands it to the track
//               library, then loaded onto a deck from its playlist entry (its waveform drawn),
//               while the recorder captures through SDL's dummy device in real time: samples
//               lost (goal 0), the longest frame from the pick on (goal ≤ 20 ms) and the peak
//               memory against one decoded copy (goal ≤ 1.1 ×).
//   --four-hours  a four-hour set captured by the mix recorder with its journal on disk (fixed
//               clock, a different signal on each channel): peak RSS (goal ≤ 1.15 × a minute's
//               float size + 64 MB), the save (goal ≤ 1 s) and the file equal to what was
//               captured, sample for sample.
// Exits non-zero when a goal is missed.
#include <sys/resource.h>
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
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "console/sound_pack.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/sound_clip.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/web/web_system.h"
#include "media/audio_listener_recorder.h"
#include "media/save_wav.h"
#include "media/wave_renderer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr double kHour = 3600;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

double RssMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// One second of a two-tone stereo signal, repeated to any length.
const std::vector<float>& Second() {
  static const std::vector<float> s = [] {
    std::vector<float> v(size_t(kRate) * 2);
    for (int i = 0; i < kRate; ++i) {
      v[2 * size_t(i)] = float(0.6 * std::sin(2 * std::numbers::pi * 441 * i / kRate));
      v[2 * size_t(i) + 1] = float(0.5 * std::sin(2 * std::numbers::pi * 661.5 * i / kRate));
    }
    return v;
  }();
  return s;
}

engine::SoundClipPtr HourClip() {
  const size_t frames = size_t(kHour * kRate);
  auto clip = engine::SoundClip::Create("recorded", frames, 2, kRate);
  for (size_t at = 0; at < frames; at += kRate)
    clip->SetData(Second().data(), std::min<size_t>(kRate, frames - at), at);
  return clip;
}

struct Scene {
  engine::Engine* engine;
  explicit Scene(engine::Engine& e, const std::function<void()>& build) : engine(&e) {
    engine::SceneManager::SetBuildList({{"Bench", build}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
  }
};

// "UI Root" with the recording's voice and the writer, and the recorder under it.
struct RecorderScene {
  engine::AudioVoice* voice = nullptr;
  media::AudioListenerRecorder* recorder = nullptr;
  media::SaveWav* saver = nullptr;
  explicit RecorderScene(engine::Engine& eng) {
    const Scene scene(eng, [this] {
      auto& root = engine::Node::Create("UI Root");
      voice = &root.AddComponent<engine::AudioVoice>();
      saver = &root.AddComponent<media::SaveWav>();
      recorder = &engine::Node::Create("AudioListener", &root).AddComponent<media::AudioListenerRecorder>();
    });
  }
};

engine::EngineOptions Headless() {
  engine::EngineOptions o;
  o.headless = true;
  return o;
}

int Save() {
  auto clip = HourClip();
  const size_t samples = clip->samples();
  const std::weak_ptr<engine::SoundClip> saved = clip;
  engine::Engine eng(Headless());
  media::SaveWav* saver = nullptr;
  Scene scene(eng, [&] { saver = &engine::Node::Create("UI Root").AddComponent<media::SaveWav>(); });
  eng.Frame(1.0 / 60);
  const std::string path =
      (fs::temp_directory_path() / ("twindeck-bench-hour-" + std::to_string(getpid()) + ".wav")).string();
  fs::remove(path);
  // The writer holds the only reference, as it does once a stopped recording has been replaced:
  // the frames right after the save are where the hour's buffer is let go.
  saver->Save(std::move(clip), path);
  const auto start = Clock::now();
  auto next = start;
  double longest = 0;
  long frames = 0, longestAt = 0, after = 0;
  for (; saver->saving() || after < 60; ++frames) {
    if (!saver->saving()) ++after;
    const auto f0 = Clock::now();
    eng.Frame(1.0 / 60);
    if (Ms(Clock::now() - f0) > longest) longest = Ms(Clock::now() - f0), longestAt = frames;
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
  const double seconds = Ms(Clock::now() - start) / 1000 - after / 60.0;
  const bool ok = fs::file_size(path) == 44 + samples * 4;
  fs::remove(path);
  std::printf(
      "save: 60-minute mix in %.2f s wall (goal ≤ 5), %ld frames at 60 a second with the second after it, longest "
      "frame %.1f ms (goal ≤ 20), frame %ld%s%s\n",
      seconds, frames, longest, longestAt, ok ? "" : ", FILE WRONG", saved.expired() ? "" : ", CLIP NEVER FREED");
  return ok && saved.expired() && seconds <= 5 && longest <= 20 ? 0 : 1;
}

int Memory() {
  engine::Engine eng(Headless());
  const RecorderScene scene(eng);
  auto* const voice = scene.voice;
  auto* const recorder = scene.recorder;
  auto* const saver = scene.saver;
  recorder->maxRecTime = kHour;
  recorder->duration = kHour + 1;
  eng.Frame(1.0 / 60);
  const double before = RssMb();
  recorder->StartRecording();
  // The audio thread's 256-frame blocks, a frame every 735 output frames.
  const std::vector<float>& second = Second();
  size_t sinceFrame = 0;
  for (size_t s = 0; s < size_t(kHour); ++s) {
    for (size_t at = 0; at < second.size(); at += 512) {
      recorder->Capture(std::span<const float>(second.data() + at, std::min<size_t>(512, second.size() - at)), 2);
      if ((sinceFrame += 256) >= 735) sinceFrame -= 735, eng.Frame(1.0 / 60);
    }
  }
  recorder->StopRecording();
  const double floatMb = kHour * kRate * 8 / 1048576.0;
  const double peak = PeakRssMb();
  const std::string path =
      (fs::temp_directory_path() / ("twindeck-bench-mem-" + std::to_string(getpid()) + ".wav")).string();
  saver->chunksPerFrame = -1;
  saver->frameBudgetSeconds = 1;
  saver->Save(voice->clip(), path);
  while (saver->saving()) eng.Frame(1.0 / 60);
  const double peakAfterSave = PeakRssMb();
  voice->SetClip(nullptr);
  eng.Frame(1.0 / 60);
  const double after = RssMb();
  fs::remove(path);
  const double ratio = (std::max(peak, peakAfterSave) - before) / floatMb;
  std::printf(
      "memory: an hour recorded (%.0f MB as float): peak RSS %.0f MB, %.0f MB above the %.0f MB before, %.3f × "
      "(goal ≤ 1.15); %llu samples dropped; RSS after the save and the clip's release %.0f MB\n",
      floatMb, std::max(peak, peakAfterSave), std::max(peak, peakAfterSave) - before, before, ratio,
      (unsigned long long)recorder->droppedSamples(), after);
  return ratio <= 1.15 && after < before + 64 && recorder->droppedSamples() == 0 ? 0 : 1;
}

// A 60-minute stereo MP3 of the two-tone signal, encoded by lame from a pipe; false when lame is
// missing or fails.
bool WriteHourMp3(const fs::path& path) {
  const std::string cmd =
      "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -b 128 - '" + path.string() + "'";
  FILE* lame = popen(cmd.c_str(), "w");
  if (!lame) return false;
  std::vector<int16_t> second(Second().size());
  for (size_t i = 0; i < second.size(); ++i) second[i] = int16_t(Second()[i] * 30000);
  bool ok = true;
  for (int s = 0; s < int(kHour) && ok; ++s) ok = std::fwrite(second.data(), 2, second.size(), lame) == second.size();
  return pclose(lame) == 0 && ok;
}

int Load() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const fs::path folder = fs::temp_directory_path() / ("twindeck-bench-load-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "long set.mp3";
  struct Cleanup {
    fs::path folder;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } cleanup{folder};
  if (!WriteHourMp3(file)) {
    std::printf("load: lame could not make the 60-minute MP3; nothing measured\n");
    return 1;
  }

  engine::Engine eng;
  engine::AudioSystemOptions options;
  options.mode = engine::AudioDeviceMode::Sdl;
  auto& audio = eng.AddSystem(std::make_unique<engine::AudioSystem>(options));
  if (audio.mode() != engine::AudioDeviceMode::Sdl) {
    std::printf("load: no SDL audio device (dummy driver missing); nothing measured\n");
    return 0;
  }
  eng.AddSystem(std::make_unique<engine::WebSystem>());
  media::AudioListenerRecorder* recorder = nullptr;
  console::SoundPack* pack = nullptr;
  engine::Node* disk = nullptr;
  Scene scene(eng, [&] {
    auto& root = engine::Node::Create("UI Root");
    root.AddComponent<engine::AudioVoice>();
    pack = &root.AddComponent<console::SoundPack>();
    recorder = &engine::Node::Create("AudioListener", &root).AddComponent<media::AudioListenerRecorder>();
    disk = &engine::Node::Create("RightDisk");
    disk->AddComponent<engine::AudioVoice>();
  });
  recorder->duration = kHour + 1;
  eng.Frame(1.0 / 60);
  recorder->StartRecording();

  // Frames paced at 60 a second; each one's wall time, from its start to the next one's start
  // minus the pacing sleep, is what the user sees as a hitch.
  double longest = 0;
  auto next = Clock::now();
  const auto frame = [&] {
    const auto f0 = Clock::now();
    eng.Frame(1.0 / 60);
    longest = std::max(longest, Ms(Clock::now() - f0));
    next += std::chrono::microseconds(16667);
    if (Clock::now() < next)
      std::this_thread::sleep_until(next);
    else
      next = Clock::now();
  };
  for (int f = 0; f < 60; ++f) frame();
  const double rssBefore = RssMb();
  longest = 0;

  // The browser's pick runs the add-file handler: the file is listed and measured.
  const auto picked = Clock::now();
  pack->AddLoadedFile(file.string());
  while (pack->durationLoadTrack.empty() && Clock::now() - picked < std::chrono::minutes(2)) frame();
  const double measuredMs = Ms(Clock::now() - picked);
  const float length = pack->durationLoadTrack.empty() ? 0.0f : pack->durationLoadTrack[0];
  // Its playlist entry is tapped: the deck-bound load decodes it onto the voice.
  const auto tapped = Clock::now();
  pack->isLoaded = false;
  pack->AddTrack(file.string(), disk);
  while (!pack->isLoaded && Clock::now() - tapped < std::chrono::minutes(2)) frame();
  const double loadedMs = Ms(Clock::now() - tapped);
  auto clip = disk->GetComponent<engine::AudioVoice>()->clip();
  if (clip) {
    auto& wave = engine::Node::Create("Wave").AddComponent<media::WaveRenderer>();
    wave._audio = disk;
  }
  for (int f = 0; f < 2 * 60; ++f) frame();
  recorder->StopRecording();
  const uint64_t lost = recorder->droppedSamples();
  const double clipMb = clip ? double(clip->sampleBytes()) / 1048576.0 : 0;
  const double ratio = clipMb > 0 ? (PeakRssMb() - rssBefore) / clipMb : 0;
  std::printf(
      "load: 60-minute MP3 picked (length %.1f s measured in %.0f ms) and loaded (%.0f ms) while recording: "
      "%llu samples lost (goal 0), longest frame from the pick on %.1f ms (goal ≤ 20), peak memory %.3f × the "
      "%.0f MB decoded copy (goal ≤ 1.1)\n",
      double(length), measuredMs, loadedMs, (unsigned long long)lost, longest, ratio, clipMb);
  const bool whole = clip && std::abs(clip->length() - kHour) < 1 && std::abs(double(length) - kHour) < 1;
  if (!whole) std::printf("load: the track did not arrive whole on the deck\n");
  return whole && lost == 0 && longest <= 20 && ratio <= 1.1 ? 0 : 1;
}

// Stereo sample `i` of the four-hour signal: a tone whose pitch drifts on the left, a ramp on the
// right, so a block out of place or a channel swapped shows.
float SetSample(size_t i) {
  const size_t frame = i / 2;
  if (i % 2 == 0)
    return float(0.5 * std::sin(2 * std::numbers::pi * (300 + double(frame % 441000) / 4410) * frame / kRate));
  return float(int(frame % 60000) - 30000) / 40000.0f;
}

int FourHours() {
  constexpr double kSet = 4 * kHour;
  const fs::path folder = fs::temp_directory_path() / ("twindeck-bench-set-" + std::to_string(getpid()));
  fs::create_directories(folder);
  engine::Engine eng(Headless());
  const RecorderScene scene(eng);
  auto* const voice = scene.voice;
  auto* const recorder = scene.recorder;
  auto* const saver = scene.saver;
  saver->paths = {};
  recorder->maxRecTime = kSet + 60;
  recorder->duration = kSet + 61;
  recorder->journalFolders = {folder.string()};
  eng.Frame(1.0 / 60);
  const double before = RssMb();
  recorder->StartRecording();
  std::vector<float> block(512);
  const size_t total = size_t(kSet * kRate) * 2;
  size_t sinceFrame = 0;
  long waits = 0;
  for (size_t at = 0; at < total; at += block.size()) {
    for (size_t k = 0; k < block.size(); ++k) block[k] = SetSample(at + k);
    recorder->Capture(block, 2);
    if ((sinceFrame += 256) >= 735) sinceFrame -= 735, eng.Frame(1.0 / 60);
    // In real time the journal is never more than a block behind; faster than real time, the
    // capture waits whenever the disk is 30 s behind.
    while (recorder->unjournalledSamples() > size_t(30 * kRate) * 2) {
      ++waits;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  recorder->StopRecording();
  const auto s0 = Clock::now();
  const std::string path = (folder / "set.wav").string();
  saver->Save(voice->clip(), path);
  while (saver->saving()) eng.Frame(1.0 / 60);
  const double saveSeconds = Ms(Clock::now() - s0) / 1000;
  const double peak = PeakRssMb() - before;
  const double minuteMb = 60.0 * kRate * 8 / 1048576.0;
  // The file: the 44-byte header, then every sample as the writer converts it.
  bool same = fs::exists(path) && fs::file_size(path) == 44 + total * 2;
  std::ifstream in(path, std::ios::binary);
  in.seekg(44);
  std::vector<int16_t> got(1 << 20);
  for (size_t at = 0; same && at < total; at += got.size()) {
    const size_t n = std::min(got.size(), total - at);
    in.read(reinterpret_cast<char*>(got.data()), std::streamsize(n * 2));
    for (size_t k = 0; k < n && same; ++k) same = got[k] == media::SaveWav::ToPcm16(SetSample(at + k));
  }
  // The console lets go of a saved take in the frame after its save.
  const auto r0 = Clock::now();
  voice->SetClip(nullptr);
  eng.Frame(1.0 / 60);
  const double releaseMs = Ms(Clock::now() - r0);
  fs::remove_all(folder);
  const double goal = 1.15 * minuteMb + 64;
  std::printf(
      "four hours: a %.0f MB (16-bit) set recorded with its journal: peak RSS %.0f MB above the start (goal ≤ %.0f), "
      "save %.3f s (goal ≤ 1), the frame letting go of the saved take %.1f ms (goal ≤ 20), file %s, %llu samples "
      "dropped, %ld waits for the disk\n",
      double(total * 2) / 1048576.0, peak, goal, saveSeconds, releaseMs, same ? "equal to the capture" : "DIFFERENT",
      (unsigned long long)recorder->droppedSamples(), waits);
  return peak <= goal && saveSeconds <= 1 && releaseMs <= 20 && same && recorder->droppedSamples() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetEchoToStderr(false);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--save") return Save();
  if (mode == "--memory") return Memory();
  if (mode == "--load") return Load();
  if (mode == "--four-hours") return FourHours();
  int failed = 0;
  for (const char* m : {"--save", "--memory", "--load", "--four-hours"}) {
    const pid_t child = fork();
    if (child == 0) {
      execl("/proc/self/exe", argv[0], m, nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  return failed;
}
