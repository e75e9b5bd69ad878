// The whole app, run as a person would run it without a screen: the real program with a script
// of taps and drags, tiny generated sound packs, and the master output written to a WAV file.
// The right deck's first song must be heard from the tap on its play button, and the
// crossfader pulled to the left deck must silence it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app_run_support.h"
#include "engine/audio/audio_decoder.h"

namespace {

namespace fs = std::filesystem;

struct Mono {
  std::vector<float> samples;
  int rate = 0;
};

Mono Decode(const std::string& path, engine::AudioType type) {
  const std::string bytes = app_tests::ReadFile(path);
  const auto decoded =
      engine::DecodeAudio(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), type, "clip");
  Mono out;
  if (!decoded.clip) {
    ADD_FAILURE() << path << ": " << decoded.error;
    return out;
  }
  const auto& clip = *decoded.clip;
  const int channels = clip.channels();
  std::vector<float> interleaved(clip.samples() * channels);
  clip.GetData(interleaved.data(), clip.samples(), 0);
  out.rate = clip.frequency();
  out.samples.resize(clip.samples());
  for (size_t i = 0; i < clip.samples(); ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
    out.samples[i] = sum / channels;
  }
  return out;
}

double Correlation(const std::vector<float>& a, size_t aFrom, const std::vector<float>& b, size_t bFrom, size_t n,
                   size_t step = 1) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; i += step) {
    const double x = a[aFrom + i], y = b[bFrom + i];
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

float Peak(const std::vector<float>& x, size_t from, size_t to) {
  float peak = 0;
  for (size_t i = from; i < std::min(to, x.size()); ++i) peak = std::max(peak, std::abs(x[i]));
  return peak;
}

double Rms(const std::vector<float>& x, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, x.size());
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

TEST(ConsoleEndToEnd, PlayScratchAndCrossfadeThroughTheRealProgram) {
  app_tests::TempFolder folder;
  const std::string data = folder / "data";
  ASSERT_EQ(app_tests::MakeTinyPacks(data, folder / "packs.log", folder / "packs.err"), 0)
      << app_tests::ReadFile(folder / "packs.err");
  // 0.3 s: play the right deck (its first song: song 0 of the first preset). 1.5 s: scratch
  // forward (on the right platter, a press left of its centre line moving up). 2.2 s: the
  // crossfader all the way to the left deck. No artwork and a small window keep drawing cheap;
  // the layout scales with the window.
  app_tests::WriteFile(folder / "script.txt",
                       "at 0.3 tap \"UI Root/RightDeck/RightTransport/PlayBtn\"\n"
                       "at 1.5 drag RightDisk 0 30 0.3\n"
                       "at 2.2 drag CrossFade -200 0 0.2\n"
                       "at 2.8 quit\n");
  const std::string out = folder / "out.wav";
  ASSERT_EQ(app_tests::RunTwinDeck({.script = folder / "script.txt",
                                    .audioOut = out,
                                    .data = data,
                                    .persistent = folder / "persistent",
                                    .log = folder / "app.log",
                                    .err = folder / "app.err"}),
            0)
      << app_tests::ReadFile(folder / "app.err");

  std::vector<fs::path> songs;
  for (const auto& entry : fs::directory_iterator(fs::path(data) / "Snd" / "preset4")) songs.push_back(entry.path());
  ASSERT_FALSE(songs.empty());
  std::sort(songs.begin(), songs.end());
  const Mono song = Decode(songs.front().string(), engine::AudioType::Mpeg);
  const Mono mix = Decode(out, engine::AudioType::Wav);
  ASSERT_GT(song.rate, 0);
  ASSERT_EQ(mix.rate, song.rate);
  const size_t rate = mix.rate;
  ASSERT_GT(mix.samples.size(), rate * 27 / 10) << "the output covers the whole run";

  // Nothing sounds before the tap.
  EXPECT_LT(Peak(mix.samples, 0, rate / 4), 1e-4f);

  // Where the song's stretch from 0.2 s to 1.0 s lies in the output: coarse search on every 4th sample,
  // then sample by sample around the best lag.
  const size_t from = rate / 5, length = rate * 4 / 5;
  ASSERT_GT(song.samples.size(), from + length);
  auto score = [&](size_t lag, size_t step) {
    return Correlation(song.samples, from, mix.samples, lag + from, length, step);
  };
  size_t bestLag = 0;
  double best = -1;
  for (size_t lag = rate / 5; lag < rate * 6 / 10; lag += 4) {
    if (const double c = score(lag, 4); c > best) best = c, bestLag = lag;
  }
  const size_t coarse = bestLag;
  for (size_t lag = coarse - 4; lag <= coarse + 4; ++lag) {
    if (const double c = score(lag, 1); c > best) best = c, bestLag = lag;
  }
  EXPECT_GT(score(bestLag, 1), 0.95) << "the right deck's first song, from the tap on its play button";
  EXPECT_NEAR(double(bestLag) / rate, 0.31, 0.05);

  // The deck still sounds after the scratch, and the crossfader at the left deck silences it.
  EXPECT_GT(Rms(mix.samples, rate * 195 / 100, rate * 215 / 100), 0.01);
  EXPECT_LT(Peak(mix.samples, rate * 255 / 100, rate * 278 / 100), 1e-3f);
}

}  // namespace
