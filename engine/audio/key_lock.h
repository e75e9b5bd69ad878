#pragma once
// A voice's key lock: a Rubber Band stretcher in real-time mode (its faster engine) that takes the
// voice's own playback, read at its full rate (pitch × tempo × the group's "Pitch"), and shifts its
// pitch back by the tempo factor alone. The tempo fader then changes the tempo and keeps the key,
// while scratching and the pitch effect still bend the pitch.
//
// The stretcher needs to hear ahead: while engaged, the voice's reader runs kLookahead output
// frames ahead of what sounds, and heardPosition() gives the source position that sounds now.
// Switching on first stages: for a few blocks the voice plays on as before while a reader of the
// key lock's own feeds the stretcher from a little behind the voice to that lookahead, a few
// blocks' worth at a time so no block costs much more than usual; then the key lock takes over
// the reader and crossfades from the voice's own output to the stretched one. Letting go
// crossfades back. Made on the main thread (it allocates); everything else runs on the audio
// thread and neither allocates nor blocks.
#include <cstdint>
#include <memory>

#include "engine/audio/voice_fade.h"
#include "engine/audio/voice_resampler.h"

namespace RubberBand {
class RubberBandStretcher;
}

namespace engine {

class KeyLock {
 public:
  static constexpr int kFeedFrames = 128;  // frames per stretcher call
  // Frames between what the reader has read and what sounds: the stretcher's own delay, one feed
  // block, one output block and the fade-out tail, with room for the stretcher's jitter.
  static constexpr int kLookahead = 4608;

  explicit KeyLock(int sampleRate);
  ~KeyLock();
  KeyLock(const KeyLock&) = delete;
  KeyLock& operator=(const KeyLock&) = delete;

  int sampleRate() const { return sampleRate_; }

  // ---- audio thread ----
  bool engaged() const noexcept { return engaged_; }
  bool staging() const noexcept { return staging_; }
  // Staging for a start from silence: the voice waits, silent and in place, rather than sound at
  // the wrong pitch until the key lock takes over.
  bool waiting() const noexcept { return waiting_; }
  // Something still sounds from an engage or disengage crossfade.
  bool fading() const noexcept { return fade_.tailLeft > 0 || tailLeft_ > 0; }

  // Starts staging from the reader's position, read at `rate` (source frames per output frame);
  // `fromSilence` when the voice has not been sounding.
  void Begin(const SoundClip& clip, const VoiceResampler& reader, float rate, bool loop, float tempo,
             bool fromSilence) noexcept;
  // While staging, before a block of `frames` that the voice still plays itself: feeds the
  // stretcher a few blocks' worth. A region that repeats at source position `limit` stops the
  // staging when the lookahead would cross it (it begins again later, after the voice's wrap).
  void Stage(const SoundClip& clip, int frames, float rate, bool loop, float tempo, double limit,
             VoiceResampler::Workspace& work) noexcept;
  // The lookahead is read: Engage may take over.
  bool ready() const noexcept { return staging_ && fed_ >= played_ + kLookahead; }
  // Takes over: `reader` becomes the key lock's reader, ahead by the lookahead. With `crossfade`
  // the voice's own output, as it would have gone on, fades out while the stretched one fades in.
  void Engage(VoiceResampler& reader, float rate, bool crossfade) noexcept;
  // Ends: returns the source position that sounds now (for the reader to go back to); the
  // stretched output already made fades out through AddFades.
  double Disengage() noexcept;
  // The voice pauses: the stretched output already made fades out through AddFades, and the
  // stretcher keeps its lookahead. Resume fades what follows in, from where it paused.
  void Hold() noexcept;
  void Resume() noexcept;
  // Forgets everything, silently.
  void Reset() noexcept;

  // Replaces `frames` frames of the voice's own block (its reader went from source position
  // `from` to `to` over them) with the stretched output, `frames` ≤ VoiceResampler::kMaxFrames.
  void Process(float* left, float* right, int frames, double from, double to, float tempo) noexcept;
  // Adds the crossfade's fading parts; false when none is left.
  bool AddFades(float* left, float* right, int frames, const SoundClip* clip, bool loop,
                VoiceResampler::Workspace& work) noexcept;

  // The source position that sounds at the end of the last block.
  double heardPosition() const noexcept;
  // How far the reader is ahead of what sounds, in source frames.
  double ahead() const noexcept;
  // The reader jumps (in its lookahead) to where `target` will be by the time the jump sounds;
  // until then heardPosition goes on from `target`.
  void JumpHeard(double target) noexcept;

 private:
  struct Span {  // one Process call: input frames [end - frames, end), source positions from … to
    int64_t end = 0;
    int frames = 0;
    double from = 0, to = 0;
  };
  static constexpr int kSpans = 256;
  static constexpr int kQueue = 16384;  // output queue, frames per channel (a power of two)

  void Feed(const float* left, const float* right, int frames, double from, double to) noexcept;
  void Discard(int64_t frames) noexcept;  // output frames that the voice plays itself
  void Drain() noexcept;
  void SetTempo(float tempo) noexcept;

  const int sampleRate_;
  const int fadeFrames_;
  std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
  bool engaged_ = false;
  bool staging_ = false;
  bool waiting_ = false;
  VoiceResampler feeder_;  // while staging: what the stretcher reads
  int padLeft_ = 0;        // frames still to feed before the counted input, silence first
  int padSilent_ = 0;
  float pitchScale_ = 1.0f;

  // input waiting for a whole feed block
  float inLeft_[kFeedFrames] = {}, inRight_[kFeedFrames] = {};
  int inCount_ = 0;
  int64_t skip_ = 0;  // stretcher output still to drop (its start delay)
  // stretched output not yet played
  std::unique_ptr<float[]> queueLeft_, queueRight_;
  int64_t queueRead_ = 0, queueWrite_ = 0;
  float pullLeft_[1024] = {}, pullRight_[1024] = {};

  // input and output counted from the last Begin, and what the input was
  int64_t fed_ = 0, played_ = 0;
  Span spans_[kSpans];
  int64_t spanCount_ = 0;
  // after JumpHeard, until the jump sounds: what heardPosition reports
  double jumpTarget_ = 0, jumpRate_ = 1;
  int64_t jumpFrom_ = 0, jumpUntil_ = 0;

  // The crossfades: after an engage the voice's own reader going on as fade_'s tail (read at
  // directRate_) while the stretched output takes fade_'s fade-in; after a disengage the
  // stretched output already made, as tailLeftCh_ and tailRightCh_.
  VoiceFade fade_;
  float directRate_ = 1;
  static constexpr int kMaxFade = 1024;  // VoiceFade's frames at rates up to 192 kHz
  float tailLeftCh_[kMaxFade] = {}, tailRightCh_[kMaxFade] = {};
  int tailFrames_ = 0, tailLeft_ = 0;
  float fadeLeft_[VoiceResampler::kMaxFrames] = {}, fadeRight_[VoiceResampler::kMaxFrames] = {};
};

}  // namespace engine
