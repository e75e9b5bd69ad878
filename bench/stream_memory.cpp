// A 2-hour WAV from the music library on a deck, as a DJ meets it: the track library opens it as
// a stream, the deck plays it with its waveform drawn and its tempo analysed, a cue jumps to ten
// minutes before its end and it plays on there. Prints the program's peak memory over what it
// held before the load, against the file's decoded size, the audio-thread reads that found the
// ring empty, how soon the ring held the cue's place, and the longest frame; fails when the peak
// growth is 10 % of the decoded size or more, a read after the first second and away from the cue
// found the ring empty, or the track did not play through.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/deck_tempo.h"
#include "console/sound_pack.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/clip_stream.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/label.h"
#include "engine/web/web_system.h"
#include "media/wave_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr size_t kFrames = size_t(kRate) * 7200;

double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

void Put(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 0xff));
}

// Two hours of a 120 BPM click over a hum, left and right different.
bool WriteLongWav(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t data = uint32_t(kFrames * 4);
  out.write("RIFF", 4), Put(out, 36 + data, 4), out.write("WAVEfmt ", 8), Put(out, 16, 4), Put(out, 1, 2);
  Put(out, 2, 2), Put(out, kRate, 4), Put(out, kRate * 4, 4), Put(out, 4, 2), Put(out, 16, 2);
  out.write("data", 4), Put(out, data, 4);
  std::vector<int16_t> second(size_t(kRate) * 2);
  for (size_t f = 0; f < size_t(kRate); ++f) {
    const size_t inBeat = f % (kRate / 2);
    second[2 * f] = int16_t(inBeat < 400 ? 20000 - int(inBeat) * 50 : int((f * 37) % 2000) - 1000);
    second[2 * f + 1] = int16_t(int((f * 53) % 3000) - 1500);
  }
  for (size_t f = 0; f < kFrames; f += size_t(kRate))
    out.write(reinterpret_cast<const char*>(second.data()), std::streamsize(second.size() * sizeof(int16_t)));
  return bool(out);
}

}  // namespace

int main() {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("twindeck-stream-" + std::to_string(::getpid()) + ".wav")).string();
  if (!WriteLongWav(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  engine::EngineOptions headless;
  headless.headless = true;
  engine::Engine eng(headless);
  engine::AudioSystemOptions audioOptions;
  audioOptions.mode = engine::AudioDeviceMode::Null;
  eng.AddSystem(std::make_unique<engine::AudioSystem>(audioOptions));
  eng.AddSystem(std::make_unique<engine::WebSystem>());
  console::SoundPack* pack = nullptr;
  console::DeckTempo* tempo = nullptr;
  media::WaveRenderer* wave = nullptr;
  engine::Node* disk = nullptr;
  engine::SceneManager::SetBuildList({{"Bench", [&] {
                                         auto& root = engine::Node::Create("UI Root");
                                         pack = &root.AddComponent<console::SoundPack>();
                                         disk = &engine::Node::Create("RightDisk");
                                         disk->AddComponent<engine::AudioVoice>();
                                         auto& deck = engine::Node::Create("RightDeck");
                                         tempo = &deck.AddComponent<console::DeckTempo>();
                                         tempo->disk = disk;
                                         tempo->bpmText =
                                             &engine::Node::Create("BpmText", &deck).AddComponent<engine::Label>();
                                       }}});
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ApplyPendingLoad();
  // Frames paced at 60 a second, so the deck plays in real time as the disk is read.
  double longest = 0;
  auto next = Clock::now();
  const auto frame = [&] {
    const auto start = Clock::now();
    eng.Frame(1.0 / 60);
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    next += std::chrono::microseconds(16667);
    if (Clock::now() < next)
      std::this_thread::sleep_until(next);
    else
      next = Clock::now();
  };
  for (int f = 0; f < 10; ++f) frame();
  const double before = PeakRssMb();

  const auto deadline = Clock::now() + std::chrono::minutes(2);
  pack->AddLibraryFile(path);
  pack->isLoaded = false;
  pack->AddTrack(path, disk);
  while (!pack->isLoaded && Clock::now() < deadline) frame();
  auto* voice = disk->GetComponent<engine::AudioVoice>();
  const engine::SoundClipPtr clip = voice->clip();
  engine::ClipStream* stream = clip ? clip->streamSource() : nullptr;
  bool played = false;
  uint64_t emptyReads = 0, cueGapFrames = 0;
  double refillMs = 0;
  if (stream) {
    wave = &engine::Node::Create("Wave").AddComponent<media::WaveRenderer>();
    wave->_audio = disk;
    voice->Play();
    for (int f = 0; f < 60; ++f) frame();  // the first second: the ring may still be filling
    uint64_t settled = stream->underruns();
    for (int f = 0; f < 5 * 60; ++f) frame();
    emptyReads = stream->underruns() - settled;
    // The null device renders a frame's audio at once where a sound card asks every few
    // milliseconds: the time the worker takes to read at the cue is measured before that frame.
    // What the frames after the cue miss is the old place's short fade-out: the ring holds the
    // new place only.
    const uint64_t missingBefore = stream->missingFrames();
    const auto cued = Clock::now();
    voice->SetTime(7200.0 - 600.0);
    const size_t cue = size_t(voice->timeSamples());
    while (!stream->Holds(cue, 512) && Clock::now() < deadline) std::this_thread::yield();
    refillMs = std::chrono::duration<double, std::milli>(Clock::now() - cued).count();
    for (int f = 0; f < 6; ++f) frame();
    cueGapFrames = stream->missingFrames() - missingBefore;
    settled = stream->underruns();
    for (int f = 0; f < 5 * 60; ++f) frame();
    // The waveform and the analysis read the whole file on their workers meanwhile.
    while ((!wave->envelopeReady() || tempo->analysing()) && Clock::now() < deadline) frame();
    emptyReads += stream->underruns() - settled;
    played = voice->isPlaying() && voice->time() > 7200.0 - 600.0 + 4.0 && wave->envelopeReady() && !tempo->analysing();
  }
  const double growthMb = PeakRssMb() - before;
  const double decodedMb = double(kFrames) * 2 * sizeof(int16_t) / 1048576.0;  // a whole decode keeps 16 bits
  std::printf(
      "2-hour WAV from the library on a deck: %s, tempo %s; peak memory %.1f MB over the console's (%.2f %% of the "
      "%.0f MB a whole decode holds), %llu reads found the ring empty after the first second and away from the cue, "
      "the cue's place read in %.2f ms, %.1f ms of the old place's fade-out missing at the cue, longest frame %.1f "
      "ms\n",
      stream ? "streamed" : "NOT streamed", tempo->bpmText->text.c_str(), growthMb, 100.0 * growthMb / decodedMb,
      decodedMb, static_cast<unsigned long long>(emptyReads), refillMs, 1000.0 * double(cueGapFrames) / kRate, longest);
  const bool met = played && emptyReads == 0 && growthMb < 0.1 * decodedMb;
  if (!met) std::fprintf(stderr, "MISS: playing a 2-hour WAV from the library\n");
  std::filesystem::remove(path);
  return met ? 0 : 1;
}
