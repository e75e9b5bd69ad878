/*
 * Drives a voice through transport calls, clip changes, volume and pitch, renders blocks of audio
 * offline and checks both the reported position and the samples. Most tests use clips whose right
 * output is known by arithmetic: a ramp whose value gives its frame, constant levels, or a sine of
 * known frequency. Rendered blocks are interleaved stereo, so frame n lies at 2n and 2n + 1.
 * Playback moves on by the frames rendered, which makes the order and size of the renders part of
 * what is checked. Where a fade, glide or filter has to settle, a block is rendered first and the
 * next one measured.
 */
#include "engine/audio/audio_voice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/audio_signal.h"
#include "support/audio_world.h"

using namespace engine;
using testing_support::AudioWorld;

namespace {

constexpr size_t kClipFrames = 4410;  // 0.1 s

// One action, then `render` frames, then what the voice reports.
struct Step {
  std::function<void(AudioVoice&)> action;
  // Zero renders nothing, so the step checks what the voice reports straight after the call,
  // before a block has been processed.
  size_t render;
  bool playing;
  // Counted in clip frames from the clip's start, not from the previous step.
  int64_t timeSamples;
};

// The steps run in order on one voice, so a step's expected position builds on those before it.
struct Case {
  const char* name;
  std::vector<Step> steps;
};

void Play(AudioVoice& v) { v.Play(); }
void Pause(AudioVoice& v) { v.Pause(); }
void UnPause(AudioVoice& v) { v.UnPause(); }
void Stop(AudioVoice& v) { v.Stop(); }
void Nothing(AudioVoice&) {}
// The position is captured by value, because the returned function runs long after this call is
// over.
std::function<void(AudioVoice&)> SeekTo(int64_t frames) {
  return [frames](AudioVoice& v) { v.SetTimeSamples(frames); };
}
std::function<void(AudioVoice&)> Loop(bool on) {
  return [on](AudioVoice& v) { v.SetLoop(on); };
}

// At pitch 1 a rendered frame moves the position by one clip frame, so the expected positions are
// plain sums. Started at 4000, 1000 frames reach 5000, past the end at 4410: a looping voice wraps
// to 590, a voice without loop stops and reads 0.
TEST(AudioVoiceTest, TransportFollowsTheVoiceRules) {
  const std::vector<Case> cases = {
      {"play advances sample by sample", {{Play, 0, true, 0}, {Nothing, 1000, true, 1000}}},
      {"pause holds the position", {{Play, 500, true, 500}, {Pause, 700, false, 500}}},
      {"unpause and play resume",
       {{Play, 500, true, 500},
        {Pause, 100, false, 500},
        {UnPause, 100, true, 600},
        {Pause, 0, false, 600},
        {Play, 100, true, 700}}},
      {"play while playing does not restart", {{Play, 800, true, 800}, {Play, 100, true, 900}}},
      {"stop rewinds at once", {{Play, 800, true, 800}, {Stop, 0, false, 0}, {Nothing, 300, false, 0}}},
      {"a seek reads back at once", {{SeekTo(3000), 0, false, 3000}, {Play, 0, true, 3000}, {Nothing, 10, true, 3010}}},
      {"a seek while playing jumps",
       {{Play, 100, true, 100}, {SeekTo(2000), 0, true, 2000}, {Nothing, 50, true, 2050}}},
      {"the clip's end stops and rewinds", {{SeekTo(4000), 0, false, 4000}, {Play, 1000, false, 0}}},
      {"looping wraps", {{Loop(true), 0, false, 0}, {SeekTo(4000), 0, false, 4000}, {Play, 1000, true, 590}}},
      {"a seek past the end is held at the end", {{SeekTo(999999), 0, false, int64_t(kClipFrames)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps position, loop flag and playing state from leaking into the
    // next one.
    AudioWorld w;
    AudioVoice& voice = w.AddVoice();
    voice.SetClip(testing_support::RampClip(kClipFrames));
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& s = c.steps[i];
      s.action(voice);
      if (s.render) w.Render(s.render);
      EXPECT_EQ(voice.isPlaying(), s.playing);
      EXPECT_EQ(voice.timeSamples(), s.timeSamples);
    }
  }
}

// The ramp makes a sample name its own frame: frame f holds (f + 1) / 4410. Starting at 4000,
// output frame 409 is the clip's last at 1.0 and frame 410 is its first at 1 / 4410, so a frame
// skipped or doubled at the seam shows at once.
TEST(AudioVoiceTest, PlaysTheClipSampleExactlyAndLoopsSeamlessly) {
  AudioWorld w;
  AudioVoice& voice = w.AddVoice();
  voice.SetClip(testing_support::RampClip(kClipFrames));
  voice.SetLoop(true);
  voice.SetTime(4000.0 / 44100.0);
  EXPECT_DOUBLE_EQ(voice.time(), 4000.0 / 44100.0);
  voice.Play();
  const auto out = w.Render(1000);
  for (size_t i = 0; i < 1000; ++i) {
    const size_t frame = (4000 + i) % kClipFrames;
    ASSERT_FLOAT_EQ(out[2 * i], float(frame + 1) / float(kClipFrames)) << "frame " << i;
    ASSERT_FLOAT_EQ(out[2 * i + 1], out[2 * i]);
  }
}

TEST(AudioVoiceTest, LoopsWithoutDropoutsAtPitchesAwayFromOne) {
  // A short constant clip, different per channel: the resampled path must read straight across
  // every loop seam.
  constexpr size_t kFrames = 1000;
  constexpr float kLeft = 0.5f, kRight = 0.3f;
  std::vector<float> data(kFrames * 2);
  for (size_t i = 0; i < kFrames; ++i) data[2 * i] = kLeft, data[2 * i + 1] = kRight;
  const auto clip = SoundClip::CreateFloat("constant pair", std::move(data), 2, 44100);
  for (float pitch : {1.5f, 0.7f}) {
    SCOPED_TRACE("pitch " + std::to_string(pitch));
    AudioWorld w;
    AudioVoice& voice = w.AddVoice();
    voice.SetClip(clip);
    voice.SetLoop(true);
    voice.SetPitch(pitch);
    voice.Play();
    w.Render(4096);                                           // the pitch glide and the filters settle
    // The clip is used up at the pitch, so 12 * 1000 / 1.5 = 8000 output frames pass twelve seams,
    // and 0.7 needs 17142 for about as many.
    const auto out = w.Render(size_t(12 * kFrames / pitch));  // a dozen seams
    for (size_t i = 0; i < out.size() / 2; ++i) {
      ASSERT_NEAR(out[2 * i], kLeft, 0.01f) << "frame " << i;
      ASSERT_NEAR(out[2 * i + 1], kRight, 0.01f) << "frame " << i;
    }
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_GE(voice.timeSamples(), 0);
    EXPECT_LT(voice.timeSamples(), int64_t(kFrames)) << "the position wraps with the audio";
  }
}

// One-shots add to the voice's own playback: 0.25 + 0.1 * 1.0 + 0.1 * 0.5 = 0.4 while both sound.
// They leave the voice's playing state alone, but Stop ends them along with it.
TEST(AudioVoiceTest, OneShotsOverlapAndStopEndsThem) {
  AudioWorld w;
  AudioVoice& voice = w.AddVoice();
  voice.SetClip(testing_support::ConstantClip(0.25f, 44100));
  const auto shot = testing_support::ConstantClip(0.1f, 2000);
  voice.Play();
  voice.PlayOneShot(shot, 1.0f);
  voice.PlayOneShot(shot, 0.5f);
  auto out = w.Render(1000);
  EXPECT_NEAR(out[0], 0.4f, 1e-6);
  EXPECT_NEAR(out[1999], 0.4f, 1e-6);
  // The one-shots have 1000 frames left, so frame 900 of this block still carries them and frame
  // 1100 has the voice alone.
  out = w.Render(1500);  // the one-shots end after 2000 frames; the voice plays on
  EXPECT_NEAR(out[2 * 900], 0.4f, 1e-6);
  EXPECT_NEAR(out[2 * 1100], 0.25f, 1e-6);
  EXPECT_TRUE(voice.isPlaying());

  voice.PlayOneShot(shot, 1.0f);
  voice.Stop();
  w.Render(256);  // the voice's own playback fades out within a few milliseconds
  out = w.Render(256);
  EXPECT_EQ(testing_support::PeakAbs(out), 0.0) << "stop silences the voice and its one-shots";
  // One-shots on a stopped voice play by themselves, each at its own scale.
  voice.PlayOneShot(shot, 0.0f);
  voice.PlayOneShot(shot, 0.5f);
  voice.PlayOneShot(shot, 1.0f);
  // The three scales add up: 0.1 * (0 + 0.5 + 1) = 0.15. A shot at scale 0 is silent and does not
  // disturb the others.
  out = w.Render(256);
  EXPECT_NEAR(out[100], 0.15f, 1e-6);
  EXPECT_FALSE(voice.isPlaying());
}

// Left 0.09 and right 0.12, the levels at which a cut was heard: a pause or stop that cuts
// either channel in one sample, or a resume that jumps back in, shows as a step far above the
// ramp's; the voice's position stays exact meanwhile.
TEST(AudioVoiceTest, PauseStopAndResumeRampInsteadOfClicking) {
  constexpr size_t kFrames = 44100;
  std::vector<float> stereo(2 * kFrames);
  for (size_t i = 0; i < kFrames; ++i) stereo[2 * i] = 0.09f, stereo[2 * i + 1] = 0.12f;
  struct Halt {
    const char* name;
    std::function<void(AudioVoice&)> halt, resume;
    // The position expected after the halt: the 300 frames played for a pause, 0 for a stop. It
    // also chooses below between a resume that fades in and a start that is sample-exact.
    int64_t heldAt;
  };
  const Halt halts[] = {{"pause", Pause, UnPause, 300}, {"pause, play", Pause, Play, 300}, {"stop", Stop, Play, 0}};
  for (const Halt& h : halts) {
    SCOPED_TRACE(h.name);
    AudioWorld w;
    AudioVoice& voice = w.AddVoice();
    voice.SetClip(SoundClip::CreateFloat("levels", stereo, 2, 44100));
    voice.Play();
    std::vector<float> out = w.Render(300);
    h.halt(voice);
    // The fade-out is heard while the position already stands still, so these 512 frames must not
    // count towards it.
    const std::vector<float> fade = w.Render(512);
    EXPECT_EQ(voice.timeSamples(), h.heldAt);
    // The fade is joined to the playback before it, so that the step between the two blocks is
    // measured too.
    out.insert(out.end(), fade.begin(), fade.end());
    const std::vector<float> left = testing_support::Channel(out, 0), right = testing_support::Channel(out, 1);
    // A cut in one sample would be a step of the full 0.09. The limit is a hundredth of that,
    // which a linear ramp passes when it lasts longer than 100 frames.
    EXPECT_LT(testing_support::MaxStep(left), 0.09 / 100);
    EXPECT_LT(testing_support::MaxStep(right), 0.12 / 100);
    EXPECT_NEAR(left[300], 0.09f, 0.001f) << "the fade starts where playback was";
    // The index counts interleaved samples, so this looks at the fade from frame 300 on.
    EXPECT_EQ(testing_support::PeakAbs(std::span(fade).subspan(2 * 300)), 0.0) << "silent after a few ms";

    h.resume(voice);
    const std::vector<float> back = w.Render(512);
    const std::vector<float> backRight = testing_support::Channel(back, 1);
    if (h.heldAt > 0) {
      EXPECT_LT(testing_support::MaxStep(backRight), 0.12 / 100) << "a resume fades in";
    } else {
      EXPECT_FLOAT_EQ(backRight[0], 0.12f) << "a start from a stopped voice is sample-exact";
    }
    EXPECT_FLOAT_EQ(backRight.back(), 0.12f);
    // Playback goes on from the held position: 300 + 512 = 812 after a pause, 512 after a stop.
    // The fade-in does not delay it.
    EXPECT_EQ(voice.timeSamples(), h.heldAt + 512);
  }
}

// A track switch on a sounding deck: the old clip (left 0.224, right -0.1) fades out while the
// new one (left -0.15, right 0.3) fades in, instead of jumping between them in one sample. On a
// stopped voice the new clip starts sample-exact as before.
TEST(AudioVoiceTest, AClipReplacedWhileItPlaysCrossfadesInsteadOfClicking) {
  auto levels = [](const char* name, float left, float right) {
    std::vector<float> stereo(2 * 44100);
    for (size_t i = 0; i < stereo.size(); i += 2) stereo[i] = left, stereo[i + 1] = right;
    return SoundClip::CreateFloat(name, stereo, 2, 44100);
  };
  for (const bool sounding : {true, false}) {
    SCOPED_TRACE(sounding ? "switched while playing" : "switched while stopped");
    AudioWorld w;
    AudioVoice& voice = w.AddVoice();
    voice.SetClip(levels("old", 0.224f, -0.1f));
    // Left stopped, the voice has nothing sounding to fade from, so the block rendered next is
    // only there to match the other case.
    if (sounding) voice.Play();
    std::vector<float> out = w.Render(300);
    voice.SetClip(levels("new", -0.15f, 0.3f));
    voice.Play();
    const std::vector<float> after = w.Render(1024);
    // The new clip counts from its own start in both cases: the 300 frames of the old clip are
    // dropped and the crossfade takes no time off.
    EXPECT_EQ(voice.timeSamples(), 1024);
    const std::vector<float> left = testing_support::Channel(after, 0), right = testing_support::Channel(after, 1);
    EXPECT_FLOAT_EQ(left.back(), -0.15f);
    EXPECT_FLOAT_EQ(right.back(), 0.3f);
    if (sounding) {
      // The old clip's last frames go in front, because the jump to look for lies between the two
      // blocks. The stopped case leaves them out, as its start at full level is meant to be a
      // step.
      out.insert(out.end(), after.begin(), after.end());
      // A linear 5 ms crossfade moves at most (0.224 + 0.15) / 220 per sample.
      EXPECT_LT(testing_support::MaxStep(testing_support::Channel(out, 0)), 0.374 / 150);
      // The right channel travels from -0.1 to 0.3, a distance of 0.4. Dividing by 150 instead of
      // the fade's 220 frames leaves some margin, while a jump in one sample would be far over the
      // limit.
      EXPECT_LT(testing_support::MaxStep(testing_support::Channel(out, 1)), 0.4 / 150);
    } else {
      EXPECT_FLOAT_EQ(left[0], -0.15f);
      EXPECT_FLOAT_EQ(right[0], 0.3f);
    }
  }
}

// Volume is a plain factor, 0.8 * 0.5 = 0.4, present from the first frame when it is set before
// Play. Later changes glide, so the block after a mute or unmute is rendered but not measured.
TEST(AudioVoiceTest, VolumeScalesAndMuteSilencesWhileTimeRunsOn) {
  AudioWorld w;
  AudioVoice& voice = w.AddVoice();
  voice.SetClip(testing_support::ConstantClip(0.8f, 44100));
  voice.SetVolume(0.5f);
  voice.Play();
  auto out = w.Render(512);
  EXPECT_NEAR(out[0], 0.4f, 1e-6) << "a voice starts at its volume";
  EXPECT_NEAR(out[1023], 0.4f, 1e-6);

  voice.SetMute(true);
  w.Render(256);  // the mute glides down within one block
  out = w.Render(256);
  EXPECT_EQ(testing_support::PeakAbs(out), 0.0);
  // The muted blocks count as well: 512 + 256 + 256 = 1024.
  EXPECT_EQ(voice.timeSamples(), 1024) << "muting does not hold playback";
  voice.SetMute(false);
  w.Render(256);
  out = w.Render(256);
  EXPECT_NEAR(out[0], 0.4f, 1e-6);

  voice.SetVolume(7.0f);
  EXPECT_EQ(voice.volume(), 1.0f) << "volume is clamped to 0 … 1";
}

// Voice and group pitch multiply into one rate, so 1000 Hz at 0.5 and 1.5 sounds at 750 Hz. The
// level is checked as well, since a change of pitch must leave the sine's amplitude as it was.
// Even at rate 4 the clip's 4 seconds outlast both renders, so no end of clip gets into the
// measurement.
TEST(AudioVoiceTest, PitchScalesFrequencyWithGroupPitch) {
  struct PitchCase {
    float voicePitch;
    float groupPitch;
    double expectedHz;
  };
  const PitchCase cases[] = {{0.5f, 1.0f, 500.0}, {1.0f, 2.0f, 2000.0}, {0.5f, 1.5f, 750.0}, {2.0f, 2.0f, 4000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.voicePitch) + " x " + std::to_string(c.groupPitch));
    AudioWorld w;
    AudioVoice& voice = w.AddVoice();
    voice.SetClip(testing_support::SineClip(1000, 4.0));
    voice.SetOutputGroup("Right");
    voice.SetPitch(c.voicePitch);
    ASSERT_TRUE(voice.outputGroup().SetFloat("Pitch", c.groupPitch));
    voice.Play();
    w.Render(4096);  // past the pitch glide
    const auto left = testing_support::Channel(w.Render(22050), 0);
    EXPECT_NEAR(testing_support::ZeroCrossingHz(left), c.expectedHz, c.expectedHz * 0.002);
    EXPECT_NEAR(testing_support::ToneAmplitude(left, c.expectedHz), 0.5, 0.02);
  }
}

// A group pitch of zero is not a pause: the voice still reports that it plays, but the position
// stops and the output falls silent instead of holding its last sample as a constant level.
TEST(AudioVoiceTest, GroupPitchZeroStandsStillInSilence) {
  AudioWorld w;
  AudioVoice& voice = w.AddVoice();
  voice.SetClip(testing_support::SineClip(440, 2.0));
  voice.SetOutputGroup("Left");
  voice.Play();
  w.Render(4410);
  voice.outputGroup().SetFloat("Pitch", 0.0f);
  w.Render(8820);  // the glide to a standstill
  // Read after the glide, because the position still creeps forward while the pitch is on its way
  // to zero.
  const int64_t held = voice.timeSamples();
  const auto out = w.Render(4410);
  EXPECT_EQ(voice.timeSamples(), held);
  EXPECT_LT(testing_support::PeakAbs(out), 1e-4);
  EXPECT_TRUE(voice.isPlaying());
}

}  // namespace

namespace {

// Scratching plays at 1.5 and 0.2: bright material must not fold back (1.5) or mirror (0.2)
// into the audible band as a buzz.
TEST(AudioVoiceTest, ScratchRatesKeepAliasesAndImagesDown) {
  // The wanted tone is the source times the rate. One above 22050 Hz cannot be put out and is not
  // measured, and an unwantedHz of 0 means there is no stray tone to look for.
  struct RateCase {
    float rate;
    double sourceHz;
    double wantedHz;
    double unwantedHz;  // where a fold-back or an interpolation image would land
    double maxUnwantedDb;
  };
  const RateCase cases[] = {
      {1.5f, 18000, 27000, 44100 - 27000, -30},         // above the output's Nyquist: folds to 17.1 kHz
      {1.5f, 10000, 15000, 0, 0},                       // inside the band: passes
      {0.2f, 10000, 2000, (44100 - 10000) * 0.2, -40},  // image of the source's mirror at 6.8 kHz
      {0.2f, 1000, 200, (44100 - 1000) * 0.2, -60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " x " + std::to_string(c.sourceHz) + " Hz");
    AudioWorld w;
    AudioVoice& voice = w.AddVoice();
    voice.SetClip(testing_support::SineClip(c.sourceHz, 6.0));
    voice.SetPitch(c.rate);
    voice.Play();
    w.Render(4096);
    const auto left = testing_support::Channel(w.Render(32768), 0);
    // Dividing by the source's amplitude of 0.5 makes 0 dB mean that the tone came through at its
    // own level.
    if (c.wantedHz < 22050)
      EXPECT_NEAR(testing_support::Db(testing_support::ToneAmplitude(left, c.wantedHz) / 0.5), 0, 1.0);
    if (c.unwantedHz > 0)
      EXPECT_LT(testing_support::Db(testing_support::ToneAmplitude(left, c.unwantedHz) / 0.5), c.maxUnwantedDb);
  }
}

}  // namespace
