#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_voice.h"
#include "engine/audio/clip_stream.h"
#include "engine/core/node.h"
#include "media/wave_renderer.h"
#include "support/audio_signal.h"
#include "support/encoded_audio.h"
#include "support/temp_folder.h"
#include "support/world.h"

using media::WaveRenderer;

namespace {

constexpr engine::Rgba8 kClear{};

// A deck voice holding `clip`, and a renderer drawing it.
struct WaveScene {
  testing_support::World world;
  engine::AudioVoice* voice = nullptr;
  WaveRenderer* renderer = nullptr;

  explicit WaveScene(engine::SoundClipPtr clip, int bufL = 0) {
    world.Load([&] {
      auto& deck = engine::Node::Create("RightDisk");
      voice = &deck.AddComponent<engine::AudioVoice>();
      voice->SetClip(std::move(clip));
      renderer = &engine::Node::Create("Wave").AddComponent<WaveRenderer>();
      renderer->_audio = &deck;
      renderer->bufL = bufL;
    });
    world.Step();
  }
  engine::Rgba8 At(int column, int offset) const {
    return renderer->texture()->GetPixel(column, renderer->RowOf(offset));
  }
};

TEST(WaveformTest, ShortEnvelopesBecomeTwoThousandValues) {
  const std::vector<std::pair<int, int>> cases = {{0, 2000},    {-5, 2000},   {2500, 2000},
                                                  {2999, 2000}, {3000, 3000}, {4410, 4410}};
  for (auto [given, used] : cases) {
    WaveScene s(testing_support::ConstantClip(0.1f, 44100), given);
    EXPECT_EQ(s.renderer->bufL, used) << given;
    EXPECT_EQ(s.renderer->a.size(), size_t(used)) << given;
    EXPECT_EQ(s.renderer->texture()->textureWidth(), 2000);
    EXPECT_EQ(s.renderer->texture()->textureHeight(), 200);
  }
}

TEST(WaveformTest, ASilentClipDrawsTheMiddleLineInBothParts) {
  WaveScene s(testing_support::ConstantClip(0.0f, 44100));
  s.renderer->ReDraw(1000);
  for (int column : {0, 500, 1000, 1001, 1999}) {
    const bool played = column <= 1000;
    SCOPED_TRACE(column);
    EXPECT_EQ(s.At(column, 0), played ? WaveRenderer::kPlayedInside : WaveRenderer::kFuture);
    for (int offset : {-100, -1, 1, 99})
      EXPECT_EQ(s.At(column, offset), played ? WaveRenderer::kPlayedOutside : kClear);
  }
  // The colours as given: 0, 136, 238 ahead; 0, 0.25, 0.25 and 0, 1, 1 behind.
  EXPECT_EQ(WaveRenderer::kFuture, engine::Rgba8::FromColor({0, 0.53333336f, 0.93333334f, 1}));
  EXPECT_EQ(WaveRenderer::kPlayedInside, engine::Rgba8::FromColor({0, 0.25f, 0.25f, 1}));
  EXPECT_EQ(WaveRenderer::kPlayedOutside, engine::Rgba8::FromColor({0, 1, 1, 1}));
}

TEST(WaveformTest, EnvelopeIsTheMeanLevelTimesTheHeightUpToHalfOfIt) {
  // First half at 0.25, then 0.8 (clamped at 100 pixels) with every other sample silent.
  std::vector<float> data(2 * 44100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = i < data.size() / 2 ? -0.25f : (i % 2 ? 0.8f : 0.0f);
  WaveScene s(engine::SoundClip::CreateFloat("steps", data, 2, 44100));
  EXPECT_NEAR(s.renderer->a[0], 50.0f, 1e-3f);
  EXPECT_NEAR(s.renderer->a[999], 50.0f, 1e-3f);
  EXPECT_NEAR(s.renderer->a[1010], 80.0f, 1e-3f);  // mean of |0.8| and 0 is 0.4
  s.renderer->ReDraw(-1);
  EXPECT_EQ(s.At(10, 50), WaveRenderer::kFuture);
  EXPECT_EQ(s.At(10, -50), WaveRenderer::kFuture);
  EXPECT_EQ(s.At(10, 51), kClear);
  EXPECT_EQ(s.At(10, -51), kClear);
  EXPECT_EQ(s.At(1500, 80), WaveRenderer::kFuture);
  EXPECT_EQ(s.At(1500, 81), kClear);
}

TEST(WaveformTest, LoudClipsFillHalfTheHeightAndTinyOnesDrawNothing) {
  {
    WaveScene full(testing_support::ConstantClip(-0.9f, 4410));
    EXPECT_EQ(full.renderer->a[7], 100.0f);
  }
  // Fewer samples than envelope values: a window of 0 and an all-zero envelope.
  WaveScene tiny(testing_support::ConstantClip(0.9f, 100));
  for (float v : tiny.renderer->a) ASSERT_EQ(v, 0.0f);
}

TEST(WaveformTest, PlayingRepaintsTheLastTenthOfASecondAndASeekRedrawsAll) {
  WaveScene s(testing_support::ConstantClip(0.0f, 2 * 44100));  // 2 s: 101 columns per tenth
  s.voice->SetTime(0.5);
  s.renderer->UpdateDraw();  // column 500
  EXPECT_EQ(s.At(398, 0), WaveRenderer::kFuture);
  EXPECT_EQ(s.At(399, 0), WaveRenderer::kPlayedInside);
  EXPECT_EQ(s.At(399, 50), WaveRenderer::kPlayedOutside);
  EXPECT_EQ(s.At(499, 0), WaveRenderer::kPlayedInside);
  EXPECT_EQ(s.At(500, 0), WaveRenderer::kFuture);
  EXPECT_EQ(s.At(200, 50), kClear);

  s.voice->SetTime(1.0);
  const auto before = s.renderer->texture()->version();
  s.renderer->SlidedDraw();  // column 1000, everything before it played
  EXPECT_GT(s.renderer->texture()->version(), before);
  EXPECT_EQ(s.At(200, 50), WaveRenderer::kPlayedOutside);
  EXPECT_EQ(s.At(1000, 0), WaveRenderer::kPlayedInside);
  EXPECT_EQ(s.At(1001, 0), WaveRenderer::kFuture);
}

}  // namespace

namespace {

// A long clip's envelope comes from a worker: the first frames show the middle line, then the
// envelope as a shorter clip gives it, drawn at the play position.
TEST(WaveformTest, ALongClipsEnvelopeArrivesFromAWorkerAndIsDrawnAtThePlayPosition) {
  const size_t frames = WaveRenderer::kInlineSamples;  // twice the inline limit in samples
  std::vector<float> data(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    data[2 * i] = i < frames / 2 ? 0.1f : -0.4f;
    data[2 * i + 1] = 0.3f;
  }
  auto clip = engine::SoundClip::CreateFloat("long", std::move(data), 2, 44100);
  WaveScene s(clip);
  s.voice->SetTime(clip->length() / 4);  // column 500
  s.renderer->WaitForEnvelope();
  ASSERT_TRUE(s.renderer->envelopeReady());
  // A fast worker may have been joined by the first frame's Update, before the time was set.
  s.renderer->SlidedDraw();
  EXPECT_NEAR(s.renderer->a[10], (0.1f + 0.3f) / 2 * 200, 1e-2f);
  EXPECT_NEAR(s.renderer->a[1990], (0.4f + 0.3f) / 2 * 200, 1e-2f);
  EXPECT_EQ(s.At(499, 30), WaveRenderer::kPlayedInside);
  EXPECT_EQ(s.At(499, 60), WaveRenderer::kPlayedOutside);
  EXPECT_EQ(s.At(501, 30), WaveRenderer::kFuture);
  EXPECT_EQ(s.At(1990, 60), WaveRenderer::kFuture);

  // A renderer that goes away before its envelope arrives stops the worker.
  WaveScene gone(clip);
  engine::Node::Destroy(&gone.renderer->node());
  gone.world.Step();
}

// A streamed clip holds none of its samples: its envelope is read from the file on the worker,
// and it is the envelope of the same audio held in memory.
TEST(WaveformTest, AStreamedClipsEnvelopeIsTheDecodedClipsOne) {
  testing_support::TempFolder folder;
  const std::string path = folder / "long.flac";
  const std::vector<float> signal = testing_support::StereoTestSignal(WaveRenderer::kInlineSamples, 44100);
  ASSERT_TRUE(testing_support::WriteEncodedAudio(path, engine::AudioType::Flac, signal, 44100));
  std::string error;
  auto stream = engine::ClipStream::Open(path, engine::AudioType::Flac, error);
  ASSERT_TRUE(stream) << error;

  // One scene at a time: a second world replaces the first one's.
  auto envelope = [](engine::SoundClipPtr clip) {
    WaveScene s(std::move(clip));
    s.renderer->WaitForEnvelope();
    return s.renderer->envelopeReady() ? s.renderer->a : std::vector<float>{};
  };
  const std::vector<float> streamed = envelope(engine::SoundClip::CreateStreamed("long", std::move(stream)));
  ASSERT_EQ(streamed.size(), 2000u);
  EXPECT_EQ(streamed, envelope(engine::SoundClip::CreateFloat("long", signal, 2, 44100)));
  EXPECT_GT(streamed[1000], 10.0f);
}

}  // namespace
