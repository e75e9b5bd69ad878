#include <gtest/gtest.h>

#include "engine/audio/audio_voice.h"
#include "support/audio_signal.h"
#include "support/audio_world.h"

namespace {

// The tempo multiplies the pitch into the playback rate, the gain multiplies the volume: each
// control keeps its own value while the other changes.
TEST(AudioVoiceFactorsTest, TempoMultipliesPitchAndGainMultipliesVolume) {
  testing_support::AudioWorld w;
  engine::AudioVoice& voice = w.AddVoice();
  voice.SetClip(testing_support::SineClip(440, 2.0, 0.2f));
  voice.SetPitch(0.8f);
  voice.SetTempo(1.5f);
  voice.SetVolume(0.5f);
  voice.Play();
  const auto quiet = w.Render(4410);
  EXPECT_NEAR(voice.time() * 44100, 4410 * 1.2, 0.05);
  EXPECT_NEAR(testing_support::ZeroCrossingHz(testing_support::Channel(quiet, 0)), 440 * 1.2, 2.0);
  voice.SetGain(2.0f);
  w.Render(4410);  // the gain glides in
  const auto loud = w.Render(4410);
  EXPECT_NEAR(testing_support::Rms(testing_support::Channel(loud, 1)),
              2.0 * testing_support::Rms(testing_support::Channel(quiet, 1)), 0.002);
  EXPECT_FLOAT_EQ(voice.pitch(), 0.8f);
  EXPECT_FLOAT_EQ(voice.volume(), 0.5f);
}

}  // namespace
