/*
 * Builds a set of WAV tracks whose tempo and start offset are known, plus a table listing those
 * values. All random choices are made up front, one plan per track, from seeds derived from the
 * track index. Worker threads then share the plans read-only, and each file is rendered, prefixed
 * with a drone if planned, and written by the thread that claimed its index. The table is written
 * from the same plans after all threads have joined, and only if no track failed.
 */
#include "tempo_set.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rng.h"
#include "song_arranger.h"

namespace demo_packs {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Plan {
  TrackSpec song;
  double introSeconds = 0.0;
};

Genre GenreFor(double bpm, Rng& rng) {
  static constexpr Genre kSlow[] = {Genre::HipHop, Genre::Dub, Genre::Synthwave};
  static constexpr Genre kMid[] = {Genre::Disco, Genre::Electro, Genre::Breakbeat, Genre::Synthwave};
  static constexpr Genre kClub[] = {Genre::DeepHouse, Genre::Techno, Genre::Disco, Genre::Electro, Genre::Garage};
  static constexpr Genre kFast[] = {Genre::Trance, Genre::Techno, Genre::Breakbeat};
  static constexpr Genre kDnb[] = {Genre::DrumAndBass, Genre::Jungle};
  // The upper bounds are exclusive: 99.9 picks from the slow list, 100.0 from the middle one. The
  // number passed to Pick must match the length of its array.
  if (bpm < 100) return rng.Pick(kSlow, 3);
  if (bpm < 116) return rng.Pick(kMid, 4);
  if (bpm < 135) return rng.Pick(kClub, 5);
  if (bpm < 155) return rng.Pick(kFast, 3);
  return rng.Pick(kDnb, 2);
}

std::vector<Plan> Plans(int count) {
  std::vector<Plan> plans;
  for (int i = 0; i < count; ++i) {
    // A fresh generator per index keeps one track's draws from shifting another's. Within a track
    // the order of draws matters, and the optional intro draw comes last so that it disturbs none
    // of the others.
    Rng rng(SeedOf(0x7E4B0ull, static_cast<uint64_t>(i)));
    Plan p;
    // Splits 70 to 180 BPM into equal slices, one per track: with a count of 11, track 0 draws
    // from 70 to 80 and track 1 from 80 to 90. Rounding to a tenth lets the table's one decimal
    // state the tempo that was rendered.
    p.song.bpm = std::round(10.0 * (70.0 + 110.0 * (i + rng.Uniform()) / count)) / 10.0;
    p.song.genre = GenreFor(p.song.bpm, rng);
    p.song.rootPitchClass = rng.Range(0, 11);
    p.song.seed = SeedOf(0x7E4B1ull, static_cast<uint64_t>(i));
    p.song.targetSeconds = static_cast<float>(60.0 + 10.0 * rng.Uniform());
    if (i % 3 == 2) p.introSeconds = 4.0 + 5.0 * rng.Uniform();
    plans.push_back(p);
  }
  return plans;
}

// A slowly swelling chord without any onset: nothing in it marks a beat.
StereoBuffer Drone(double seconds, int rootPitchClass) {
  // Zero seconds gives an empty buffer and skips the loop, so the division by the length below is
  // never reached.
  StereoBuffer drone;
  drone.Resize(static_cast<size_t>(seconds * kSampleRate));
  const double root = 110.0 * std::pow(2.0, rootPitchClass / 12.0);
  for (size_t i = 0; i < drone.Frames(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Half a cosine period: 0 at the start, 0.5 midway, 1 at the end.
    const double swell = 0.5 - 0.5 * std::cos(kPi * std::min(1.0, t / seconds));
    const double v = 0.08 * swell *
                     (std::sin(2 * kPi * root * t) + 0.7 * std::sin(2 * kPi * root * 1.5 * t + 0.3 * std::sin(t)) +
                      0.5 * std::sin(2 * kPi * root * 2.0 * t));
    drone.left[i] = static_cast<float>(v);
    drone.right[i] = static_cast<float>(v * (0.9 + 0.1 * std::sin(0.7 * t)));
  }
  return drone;
}

bool WriteWav(const std::filesystem::path& path, const StereoBuffer& audio, std::string& error) {
  std::vector<int16_t> pcm(2 * audio.Frames());
  for (size_t i = 0; i < audio.Frames(); ++i) {
    // Clamping before scaling keeps the result within ±32767, which fits 16 bits.
    pcm[2 * i] = static_cast<int16_t>(std::lround(std::clamp(audio.left[i], -1.0f, 1.0f) * 32767.0f));
    pcm[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(audio.right[i], -1.0f, 1.0f) * 32767.0f));
  }
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
  // samples.
  u32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(out, 16);
  u16(out, 1);
  u16(out, 2);
  u32(out, kSampleRate);
  u32(out, kSampleRate * 4);
  u16(out, 4);
  u16(out, 16);
  out.write("data", 4);
  u32(out, dataBytes);
  out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(dataBytes));
  // Closing flushes the buffer, so a late write error still shows in the stream state tested next.
  out.close();
  if (!out) error = "cannot write " + path.string();
  return static_cast<bool>(out);
}

}  // namespace

int WriteTempoSet(const TempoSetOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  if (ec) {
    std::fprintf(stderr, "make-demo-packs: cannot create %s: %s\n", options.outDir.c_str(), ec.message().c_str());
    return 1;
  }
  const std::vector<Plan> plans = Plans(options.count);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex reportMutex;
  auto worker = [&] {
    // The atomic increment hands each index to exactly one thread.
    for (size_t i = next++; i < plans.size(); i = next++) {
      char name[32];
      std::snprintf(name, sizeof name, "%02zu.wav", i);
      StereoBuffer track = SongArranger(plans[i].song).Render();
      StereoBuffer audio = Drone(plans[i].introSeconds, plans[i].song.rootPitchClass);
      const size_t intro = audio.Frames();
      // The vectors' own resize keeps the drone and appends silence; StereoBuffer::Resize would
      // zero it.
      audio.left.resize(intro + track.Frames(), 0.0f);
      audio.right.resize(intro + track.Frames(), 0.0f);
      audio.AddAt(track, intro, 1.0f, 1.0f);
      std::string error;
      if (!WriteWav(options.outDir / name, audio, error)) {
        std::lock_guard lock(reportMutex);
        std::fprintf(stderr, "make-demo-packs: %s\n", error.c_str());
        failed = true;
      }
    }
  };
  // hardware_concurrency may return 0, hence the minimum of one.
  const int threads =
      std::max(1, options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread runs a worker too.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  if (failed) return 1;

  std::ofstream truth(options.outDir / "truth.tsv", std::ios::trunc);
  truth << "file\tbpm\tfirstBeat\tgenre\n";
  for (size_t i = 0; i < plans.size(); ++i) {
    char line[96];
    // The file name pattern must stay the same as the one used in the worker.
    std::snprintf(line, sizeof line, "%02zu.wav\t%.1f\t%.6f\t%d\n", i, plans[i].song.bpm, plans[i].introSeconds,
                  static_cast<int>(plans[i].song.genre));
    truth << line;
  }
  truth.close();
  if (!truth) {
    std::fprintf(stderr, "make-demo-packs: cannot write the truth table\n");
    return 1;
  }
  std::printf("make-demo-packs: wrote %zu tracks at known tempi into %s\n", plans.size(), options.outDir.c_str());
  return 0;
}

}  // namespace demo_packs
