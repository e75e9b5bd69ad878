/*
 * Shifts the pitch of a voice's own audio by 1/tempo with a Rubber Band stretcher, so that tempo
 * changes leave the key alone. Begin clears the counters, Stage runs ahead of the voice until
 * ready() holds, and Engage gives the voice the reader that ran ahead. From then on Process takes
 * each block through Feed, the stretcher, Drain and the output queue. fed_ and played_ count
 * output frames since Begin: their difference is the lookahead, and heardPosition looks played_ up
 * in the spans that Feed recorded.
 */
#include "engine/audio/key_lock.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

using RubberBand::RubberBandStretcher;

// Real time, the faster (R2) engine, a pitch that may change every block without steps, one
// thread, and the two channels analysed together so the stereo image holds.
constexpr RubberBandStretcher::Options kOptions =
    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster |
    RubberBandStretcher::OptionPitchHighConsistency | RubberBandStretcher::OptionThreadingNever |
    RubberBandStretcher::OptionChannelsTogether;

// The tempo factors a voice accepts (AudioVoice::kMinTempo … kMaxTempo).
constexpr float kMinTempo = 0.25f, kMaxTempo = 2.0f;

}  // namespace

KeyLock::KeyLock(int sampleRate)
    : sampleRate_(sampleRate),
      fadeFrames_(std::min(kMaxFade, VoiceFade::Frames(sampleRate))),
      stretcher_(std::make_unique<RubberBandStretcher>(size_t(sampleRate), 2, kOptions, 1.0, 1.0)),
      queueLeft_(std::make_unique<float[]>(kQueue)),
      queueRight_(std::make_unique<float[]>(kQueue)) {
  stretcher_->setMaxProcessSize(kFeedFrames);
  // The stretcher sizes some of its buffers by the pitch it meets first: it meets both ends of
  // the range here, on the main thread, so that nothing grows later on the audio thread.
  float* in[2] = {inLeft_, inRight_};
  float* out[2] = {pullLeft_, pullRight_};
  for (const float tempo : {kMinTempo, kMaxTempo, 1.0f}) {
    stretcher_->setPitchScale(1.0 / tempo);
    for (int k = 0; k < 64; ++k) {
      stretcher_->process(in, kFeedFrames, false);
      for (int n = stretcher_->available(); n > 0; n = stretcher_->available())
        stretcher_->retrieve(out, std::min<size_t>(size_t(n), std::size(pullLeft_)));
    }
  }
  stretcher_->reset();
}

KeyLock::~KeyLock() = default;

void KeyLock::SetTempo(float tempo) noexcept {
  // A tempo of 1.25 gives a scale of 0.8; the clamp keeps the scale within 0.5 to 4, the range the
  // constructor ran through.
  const float scale = 1.0f / std::clamp(tempo, kMinTempo, kMaxTempo);
  if (scale == pitchScale_) return;
  pitchScale_ = scale;
  stretcher_->setPitchScale(scale);
}

void KeyLock::Reset() noexcept {
  engaged_ = staging_ = waiting_ = false;
  fade_.Cancel();
  tailLeft_ = 0;
}

void KeyLock::Begin(const SoundClip& clip, const VoiceResampler& reader, float rate, bool loop, float tempo,
                    bool fromSilence) noexcept {
  stretcher_->reset();
  // No clamped tempo yields 0, so the SetTempo that follows cannot return early and hands its
  // scale to the stretcher.
  pitchScale_ = 0;
  SetTempo(tempo);
  inCount_ = 0;
  queueRead_ = queueWrite_ = 0;
  fed_ = played_ = 0;
  spanCount_ = 0;
  jumpUntil_ = 0;
  fade_.Cancel();
  // The stretcher's own start: it first hears what came before (silence before the clip's
  // start), and its delay is dropped from the output, so that output frame n is input frame n.
  padLeft_ = int(stretcher_->getPreferredStartPad());
  // With the reader at 1000, a pad of 2048 and rate 1, padFrom is -1048: 1048 silent frames, then
  // 1000 read from the clip's start, so the pad ends where the reader stands. The floor under the
  // rate below avoids a division by zero.
  const double padFrom = reader.position() - double(padLeft_) * rate;
  padSilent_ = std::clamp(int(std::ceil(-padFrom / std::max(rate, 1e-3f))), 0, padLeft_);
  feeder_.Start(clip, std::max(0.0, padFrom + double(padSilent_) * rate), loop);
  skip_ = int64_t(stretcher_->getStartDelay());
  staging_ = true;
  waiting_ = fromSilence;
}

void KeyLock::Stage(const SoundClip& clip, int frames, float rate, bool loop, float tempo, double limit,
                    VoiceResampler::Workspace& work) noexcept {
  SetTempo(tempo);
  float* in[2] = {inLeft_, inRight_};
  // Three blocks' worth of reading per block: the lookahead fills in about a tenth of a second.
  int budget = 3 * frames;
  for (; padLeft_ > 0 && budget > 0;) {
    const int n = std::min({padLeft_, budget, kFeedFrames});
    const int silent = std::min(padSilent_, n);
    std::fill_n(inLeft_, silent, 0.0f);
    std::fill_n(inRight_, silent, 0.0f);
    if (silent < n) feeder_.Render(clip, inLeft_ + silent, inRight_ + silent, n - silent, rate, rate, loop, work);
    // Padding bypasses Feed, so neither fed_ nor the spans count it. It can borrow inLeft_ and
    // inRight_ because Feed first runs once padLeft_ is 0.
    stretcher_->process(in, size_t(n), false);
    padSilent_ -= silent;
    padLeft_ -= n;
    budget -= n;
  }
  Drain();
  // The voice plays these frames itself, so their stretched copies must go, or the queue would lag
  // behind what sounds at Engage. A waiting voice stands still and drops nothing.
  if (!waiting_) {
    played_ += frames;
    Discard(frames);
  }
  // With 512-frame blocks and the padding done, the budget is 1536: a playing voice gains 1024
  // frames a block and has the 4608 in the fifth, a waiting one gains 1536 and has them in the
  // third.
  for (int64_t wanted = played_ + kLookahead - fed_; wanted > 0 && budget > 0;) {
    const int n = int(std::min<int64_t>({wanted, budget, VoiceResampler::kMaxFrames}));
    const double from = feeder_.position();
    feeder_.Render(clip, fadeLeft_, fadeRight_, n, rate, rate, loop, work);
    Feed(fadeLeft_, fadeRight_, n, from, feeder_.position());
    wanted -= n;
    budget -= n;
  }
  if (feeder_.position() >= limit) staging_ = false;
}

void KeyLock::Discard(int64_t frames) noexcept {
  const int64_t queued = std::min(frames, queueWrite_ - queueRead_);
  queueRead_ += queued;
  // Frames not made yet are owed: with 200 queued and 512 to discard, skip_ grows by 312 and Drain
  // drops those as they arrive.
  skip_ += frames - queued;
}

void KeyLock::Engage(VoiceResampler& reader, float rate, bool crossfade) noexcept {
  fade_.Cancel();
  if (crossfade) {
    // Must come before reader is overwritten: the fading tail goes on from the voice's own reader.
    fade_.BeginOut(reader, sampleRate_);
    directRate_ = rate;
  }
  reader = feeder_;
  staging_ = waiting_ = false;
  engaged_ = true;
  fade_.BeginIn(sampleRate_);
}

void KeyLock::Hold() noexcept {
  const int64_t queued = queueWrite_ - queueRead_;
  tailFrames_ = int(std::min<int64_t>(fadeFrames_, queued));
  // Copied without moving queueRead_, so after Resume the queue goes on from the same frame.
  for (int k = 0; k < tailFrames_; ++k) {
    const int64_t at = (queueRead_ + k) & (kQueue - 1);
    tailLeftCh_[k] = queueLeft_[at];
    tailRightCh_[k] = queueRight_[at];
  }
  tailLeft_ = tailFrames_;
  fade_.Cancel();
}

void KeyLock::Resume() noexcept { fade_.BeginIn(sampleRate_); }

double KeyLock::Disengage() noexcept {
  const double heard = heardPosition();
  Hold();
  engaged_ = false;
  return heard;
}

void KeyLock::Feed(const float* left, const float* right, int frames, double from, double to) noexcept {
  fed_ += frames;
  // Recorded even while some of the frames still wait in inLeft_ for a full feed. The ring of 256
  // spans covers the 4608 frames of lookahead while calls average at least 18 frames.
  spans_[spanCount_++ % kSpans] = Span{fed_, frames, from, to};
  float* in[2] = {inLeft_, inRight_};
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, kFeedFrames - inCount_);
    std::copy_n(left + done, n, inLeft_ + inCount_);
    std::copy_n(right + done, n, inRight_ + inCount_);
    inCount_ += n;
    done += n;
    if (inCount_ == kFeedFrames) {
      stretcher_->process(in, kFeedFrames, false);
      inCount_ = 0;
      Drain();
    }
  }
}

void KeyLock::Drain() noexcept {
  float* out[2] = {pullLeft_, pullRight_};
  for (int available = stretcher_->available(); available > 0; available = stretcher_->available()) {
    const int got = int(stretcher_->retrieve(out, std::min<size_t>(size_t(available), std::size(pullLeft_))));
    if (got <= 0) break;
    const int dropped = int(std::min<int64_t>(skip_, got));
    skip_ -= dropped;
    for (int k = dropped; k < got && queueWrite_ - queueRead_ < kQueue; ++k, ++queueWrite_) {
      queueLeft_[queueWrite_ & (kQueue - 1)] = pullLeft_[k];
      queueRight_[queueWrite_ & (kQueue - 1)] = pullRight_[k];
    }
  }
}

void KeyLock::Process(float* left, float* right, int frames, double from, double to, float tempo) noexcept {
  SetTempo(tempo);
  // The input must be taken before left and right are overwritten with output. fed_ and played_
  // both grow by frames in this call, which keeps the lookahead constant.
  Feed(left, right, frames, from, to);
  const int ready = int(std::min<int64_t>(frames, queueWrite_ - queueRead_));
  for (int k = 0; k < ready; ++k, ++queueRead_) {
    left[k] = queueLeft_[queueRead_ & (kQueue - 1)];
    right[k] = queueRight_[queueRead_ & (kQueue - 1)];
  }
  // The lookahead leaves room for the stretcher's jitter; were it ever late, that frame is silence.
  std::fill(left + ready, left + frames, 0.0f);
  std::fill(right + ready, right + frames, 0.0f);
  played_ += frames;
  fade_.ScaleIn(left, right, frames, sampleRate_);
}

bool KeyLock::AddFades(float* left, float* right, int frames, const SoundClip* clip, bool loop,
                       VoiceResampler::Workspace& work) noexcept {
  if (fade_.tailLeft > 0 && clip) {
    fade_.tail.Render(*clip, fadeLeft_, fadeRight_, frames, directRate_, directRate_, loop, work);
    fade_.ScaleTail(fadeLeft_, fadeRight_, frames, sampleRate_);
    for (int k = 0; k < frames; ++k) {
      left[k] += fadeLeft_[k];
      right[k] += fadeRight_[k];
    }
  } else if (!clip) {
    fade_.tailLeft = 0;
  }
  if (tailLeft_ > 0) {
    const int start = tailFrames_ - tailLeft_;
    for (int k = 0; k < frames && k < tailLeft_; ++k) {
      // Linear down to exactly 0 on the last frame: a tail of 4 frames gets 0.75, 0.5, 0.25, 0.
      // start carries the ramp on across blocks.
      const float g = float(tailLeft_ - k - 1) / float(tailFrames_);
      left[k] += g * tailLeftCh_[start + k];
      right[k] += g * tailRightCh_[start + k];
    }
    tailLeft_ = std::max(0, tailLeft_ - frames);
  }
  return fading();
}

double KeyLock::ahead() const noexcept {
  if (spanCount_ == 0) return 0.0;
  const Span& newest = spans_[(spanCount_ - 1) % kSpans];
  // Takes the newest span's speed for the whole lookahead: 768 source frames over 512 output
  // frames, with 4608 ahead, gives 6912.
  return std::max(0.0, (newest.to - newest.from) / double(newest.frames)) * double(fed_ - played_);
}

void KeyLock::JumpHeard(double target) noexcept {
  jumpRate_ = fed_ > played_ ? ahead() / double(fed_ - played_) : 1.0;
  jumpTarget_ = target;
  jumpFrom_ = played_;
  // Input fed so far precedes the jump, so the jump sounds once played_ reaches this count.
  jumpUntil_ = fed_;
}

double KeyLock::heardPosition() const noexcept {
  if (played_ < jumpUntil_) return jumpTarget_ + jumpRate_ * double(played_ - jumpFrom_);
  if (spanCount_ == 0) return 0.0;
  const int64_t oldest = std::max<int64_t>(0, spanCount_ - kSpans);
  for (int64_t i = spanCount_ - 1; i >= oldest; --i) {
    const Span& s = spans_[i % kSpans];
    const int64_t start = s.end - s.frames;
    // Spans adjoin and the search starts at the newest, so on a border the newer span's from wins;
    // this line answers only when played_ has reached the end of the input.
    if (played_ >= s.end) return s.to;
    if (played_ >= start) return s.from + (s.to - s.from) * double(played_ - start) / double(s.frames);
  }
  // Reached only when the span holding played_ has been overwritten in the ring.
  return spans_[oldest % kSpans].from;
}

}  // namespace engine
