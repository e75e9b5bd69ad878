// The headphones' drift resampler between two device clocks, driven from the test: each side's
// callbacks come at the times its own rate sets, for a minute of simulated time.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "engine/audio/drift_resampler.h"

namespace {

using engine::DriftResampler;

// Left and right differ, so a swap or a channel lost shows.
float Signal(int channel, double frame) {
  const double hz = channel == 0 ? 50.0 : 83.0;
  return float((channel == 0 ? 0.8 : -0.6) * std::sin(2 * std::numbers::pi * hz * frame / 44100.0 + channel));
}

struct Clocks {
  double writerRate, readerRate;
  size_t writerBlock, readerBlock;
};

class AudioDriftResamplerTest : public ::testing::TestWithParam<Clocks> {};

TEST_P(AudioDriftResamplerTest, AMinuteOfDriftNeitherOverrunsNorUnderrunsAndKeepsEverySample) {
  const Clocks c = GetParam();
  DriftResampler drift(44100, 44100, 2 * (c.writerBlock + c.readerBlock));
  std::vector<float> in(c.writerBlock * 2), out(c.readerBlock * 2);
  uint64_t written = 0;
  double writerAt = 0, readerAt = 0;
  double worst = 0;
  int checked = 0;
  // Over the last half minute, input frames taken per frame given out: the writer's clock.
  uint64_t takenAtHalf = 0, outSinceHalf = 0;
  while (writerAt < 60.0 || readerAt < 60.0) {
    if (writerAt <= readerAt) {
      for (size_t k = 0; k < c.writerBlock; ++k)
        for (int ch = 0; ch < 2; ++ch) in[2 * k + ch] = Signal(ch, double(written + k));
      drift.Push(in.data(), c.writerBlock);
      written += c.writerBlock;
      writerAt += double(c.writerBlock) / c.writerRate;
    } else {
      const double at = drift.readPosition();
      const double step = drift.ratio();
      drift.Pull(out.data(), c.readerBlock);
      // Once running, every frame stands where the reader says its input is.
      if (at >= 0 && drift.underruns() == 0) {
        for (size_t k = 0; k < c.readerBlock; k += 17)
          for (int ch = 0; ch < 2; ++ch)
            worst = std::max(worst, double(std::fabs(out[2 * k + ch] - Signal(ch, at + double(k) * step))));
        ++checked;
      }
      readerAt += double(c.readerBlock) / c.readerRate;
      if (readerAt < 30.0)
        takenAtHalf = drift.framesTaken();
      else
        outSinceHalf += c.readerBlock;
    }
  }
  EXPECT_EQ(drift.overruns(), 0u);
  EXPECT_EQ(drift.underruns(), 0u);
  EXPECT_EQ(drift.framesIn(), written) << "every block the writer gave was queued";
  EXPECT_EQ(drift.framesIn(), drift.framesTaken() + drift.queuedFrames()) << "no frame dropped";
  EXPECT_GT(checked, int(55 * c.readerRate / double(c.readerBlock)));
  EXPECT_LT(worst, 2e-3) << "the output follows the input sample by sample";
  // The reader really follows the writer's clock, not the nominal ratio of 1.
  EXPECT_NEAR(double(drift.framesTaken() - takenAtHalf) / double(outSinceHalf), c.writerRate / c.readerRate, 5e-5);
}

INSTANTIATE_TEST_SUITE_P(Clocks, AudioDriftResamplerTest,
                         ::testing::Values(Clocks{44100, 44120, 128, 128},  // headphones fast
                                           Clocks{44100, 44080, 128, 128},  // headphones slow
                                           Clocks{44100.0 * 1.004, 44100, 256, 64}, Clocks{44100, 44110, 64, 441}));

TEST(AudioDriftResamplerThreadTest, AReaderThreadGetsTheWritersFramesInOrder) {
  DriftResampler drift(44100, 44100, 512);
  constexpr size_t kBlocks = 400, kBlock = 128;
  std::thread writer([&] {
    std::vector<float> in(kBlock * 2);
    for (size_t b = 0; b < kBlocks; ++b) {
      for (size_t k = 0; k < kBlock; ++k)
        for (int ch = 0; ch < 2; ++ch) in[2 * k + ch] = Signal(ch, double(b * kBlock + k));
      while (drift.queuedFrames() > 2048) std::this_thread::yield();
      drift.Push(in.data(), kBlock);
    }
  });
  std::vector<float> out(kBlock * 2);
  double worst = 0;
  while (drift.framesTaken() + 600 < kBlocks * kBlock) {
    const double at = drift.readPosition();
    const uint64_t underrunsBefore = drift.underruns();
    drift.Pull(out.data(), kBlock);
    if (at >= 0 && drift.underruns() == underrunsBefore)
      for (int ch = 0; ch < 2; ++ch) worst = std::max(worst, double(std::fabs(out[ch] - Signal(ch, at))));
    if (drift.queuedFrames() < 600) std::this_thread::yield();
  }
  writer.join();
  EXPECT_EQ(drift.overruns(), 0u);
  EXPECT_EQ(drift.framesIn(), kBlocks * kBlock);
  EXPECT_LT(worst, 2e-3);
}

}  // namespace
