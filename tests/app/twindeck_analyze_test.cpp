// twindeck-analyze: one JSON line per file, the console's cache in the persistent folder, and the
// exit status saying whether every file could be analysed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_files.h"
#include "engine/analysis/analysis_cache.h"
#include "support/audio_signal.h"
#include "support/beat_signal.h"

namespace {

// Writes the clip as 16-bit PCM behind a 44-byte header. The numbers go out in the machine's own
// byte order, which has to be little-endian for WAV.
void WriteWav16(const std::string& path, const engine::SoundClip& clip) {
  std::vector<float> samples(clip.samples() * size_t(clip.channels()));
  clip.GetData(samples.data(), clip.samples(), 0);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = uint32_t(samples.size() * 2);
  // 36 is the header without its first 8 bytes, since the RIFF size does not count the tag and the
  // size field themselves.
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(uint16_t(clip.channels()));
  // Bytes per second, then bytes per frame: a mono clip at 44100 Hz gives 88200 and 2.
  u32(uint32_t(clip.frequency())), u32(uint32_t(clip.frequency() * clip.channels() * 2)),
      u16(uint16_t(clip.channels() * 2));
  u16(16), out.write("data", 4), u32(bytes);
  for (float s : samples) {
    // Clamping comes first because a sample of 1.2 would become 39320, beyond the 32767 a 16-bit
    // value holds.
    const int16_t v = int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    out.write(reinterpret_cast<const char*>(&v), 2);
  }
}

// A line that is not JSON, even a blank one, makes parse throw and so fails the test.
std::vector<nlohmann::json> Lines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(AnalyzeToolTest, OneLinePerFileAndTheCacheInThePersistentFolder) {
  app_tests::TempFolder folder;
  const std::string beat = folder / "beat.wav", silence = folder / "silence.wav", junk = folder / "junk.mp3";
  WriteWav16(beat, *testing_support::BeatClip({128.0, 10.0, 0.2, 44100}));
  WriteWav16(silence, *testing_support::ConstantClip(0.0f, 44100 * 8));
  app_tests::WriteFile(junk, "this is not audio at all, not even close");
  const std::string persistent = folder / "persistent";
  const std::string tool = app_tests::BuiltProgram("twindeck-analyze");

  // The junk file alone cannot be decoded as audio. It makes the status 1, yet the files before it
  // still get their lines.
  ASSERT_EQ(app_tests::RunProgram({tool, "--persistent", persistent, beat, silence, junk}, folder / "out.txt",
                                  folder / "err.txt"),
            1)
      << app_tests::ReadFile(folder / "err.txt");
  const auto lines = Lines(app_tests::ReadFile(folder / "out.txt"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["path"], beat);
  EXPECT_NEAR(lines[0]["bpm"].get<double>(), 128.0, 0.05);
  // A beat lasts 60 / 128 = 0.46875 s, and the tool may name any beat of the grid as the first. An
  // answer of 0.66875 is one whole beat after 0.2, so the remainder is 0 and it passes.
  EXPECT_NEAR(std::remainder(lines[0]["firstBeat"].get<double>() - 0.2, 60.0 / 128.0), 0.0, 0.01);
  EXPECT_LT(lines[0]["lufs"].get<double>(), 0.0);
  // Silence has no tempo or loudness, and null keeps that apart from a measured 0.
  EXPECT_TRUE(lines[1]["bpm"].is_null());
  EXPECT_TRUE(lines[1]["lufs"].is_null());
  EXPECT_EQ(lines[1]["reason"], "silence");
  // Asked with contains because the parsed lines are const, and indexing a const object by a
  // missing key is not allowed.
  EXPECT_TRUE(lines[2].contains("error"));
  EXPECT_FALSE(lines[2].contains("bpm"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(persistent) / engine::AnalysisCache::kFileName));

  // Every file analysed: status 0, the same answer (now from the cache).
  ASSERT_EQ(app_tests::RunProgram({tool, "--persistent", persistent, beat}, folder / "again.txt", folder / "err.txt"),
            0);
  // Compares the whole object, so the numbers have to come back exactly, not just nearly.
  EXPECT_EQ(Lines(app_tests::ReadFile(folder / "again.txt"))[0], lines[0]);
}

}  // namespace
