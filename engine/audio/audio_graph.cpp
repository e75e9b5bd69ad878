#include "engine/audio/audio_graph.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/dsp_target.h"
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/core/background_releaser.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Living graphs in order of creation; Current takes the last, so destroying the newest graph makes
// the one before it current again.
std::vector<AudioGraph*>& LiveGraphs() {
  static std::vector<AudioGraph*> graphs;
  return graphs;
}
uint64_t g_nextId = 1;

// Below this playback-rate factor a voice fades out: a platter held at a standstill is silent,
// not a frozen sample value.
constexpr float kStandStillRate = 0.05f;
constexpr float kVoicePitchGlideSeconds = 0.005f;
constexpr float kMaxVoicePitch = 4.0f;
// Room kept in the retire queue before applying a command: one clip plus every one-shot.
constexpr size_t kRetireReserve = AudioGraph::kMaxOneShots + 3;

// Full level from a rate of 0.05 upwards, then linear down to silence: 0.025 gives 0.5 and 0 gives
// 0.
float StandStillGain(float rate) { return std::min(1.0f, rate / kStandStillRate); }

// bus += gain × source, the gain gliding linearly from `from` to `to` over the block.
void AddScaled(const float* l, const float* r, float* busL, float* busR, int frames, float from, float to) {
  const float step = (to - from) / float(frames);
  float g = from;
  for (int k = 0; k < frames; ++k) {
    g += step;
    busL[k] += g * l[k];
    busR[k] += g * r[k];
  }
}

// Flush-to-zero and denormals-are-zero for the rendering thread while it renders; the previous
// mode comes back afterwards (the main thread renders offline too).
class DenormalsAsZero {
 public:
#if defined(__SSE__)
  // 0x8000 flushes denormal results and 0x0040 reads denormal inputs as zero; or-ing them in keeps
  // the rounding and exception bits as they were.
  DenormalsAsZero() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }
  ~DenormalsAsZero() { _mm_setcsr(saved_); }

 private:
  unsigned saved_;
#endif
};

}  // namespace

static_assert(CueBus::kMaxGroups == AudioGraph::kMaxGroups);

AudioGraph::AudioGraph(int sampleRate) : id_(g_nextId++), sampleRate_(sampleRate > 0 ? sampleRate : 44100) {
  limiter_.Prepare(sampleRate_);
  controls_ = std::make_unique<VoiceControl[]>(kMaxVoices);
  slots_ = std::make_unique<VoiceSlot[]>(kMaxVoices);
  oneShots_ = std::make_unique<OneShotSlot[]>(kMaxOneShots);
  // An owner of -1 marks a free one-shot slot.
  std::fill_n(shotOwner_, kMaxOneShots, int16_t(-1));
  scratch_ = std::make_unique<Scratch>();
  freeSlots_.reserve(kMaxVoices);
  // Filled from the top down because AcquireVoice takes from the back, so voice 0 is handed out
  // first.
  for (int i = kMaxVoices - 1; i >= 0; --i) freeSlots_.push_back(i);
  // Every possible group gets its chain now, so AddGroup has only a name and a count to add while
  // rendering may be running.
  for (auto& g : groups_) g = std::make_unique<DeckChain>();
  PrepareGroups();
  AddGroup("Right");
  AddGroup("Left");
  LiveGraphs().push_back(this);
}

AudioGraph::~AudioGraph() {
  auto& graphs = LiveGraphs();
  graphs.erase(std::remove(graphs.begin(), graphs.end(), this), graphs.end());
}

AudioGraph* AudioGraph::Current() {
  auto& graphs = LiveGraphs();
  return graphs.empty() ? nullptr : graphs.back();
}

void AudioGraph::PrepareGroups() {
  for (auto& g : groups_) g->Prepare(float(sampleRate_));
  cue_.Prepare(float(sampleRate_));
}

void AudioGraph::SetSampleRate(int sampleRate) {
  if (sampleRate <= 0 || sampleRate == sampleRate_) return;
  sampleRate_ = sampleRate;
  limiter_.Prepare(sampleRate);
  PrepareGroups();
  for (int slot = 0; slot < kMaxVoices; ++slot)
    if (keyLocks_[slot]) {
      keyLocks_[slot].reset();
      controls_[slot].keyLockUnit.store(nullptr, std::memory_order_release);
      PrepareKeyLock(slot);
    }
}

void AudioGraph::PrepareKeyLock(int slot) {
  if (slot < 0 || slot >= kMaxVoices || keyLocks_[slot]) return;
  keyLocks_[slot] = std::make_unique<KeyLock>(sampleRate_);
  controls_[slot].keyLockUnit.store(keyLocks_[slot].get(), std::memory_order_release);
}

// ---- main thread ----

int AudioGraph::AcquireVoice() {
  if (freeSlots_.empty()) return -1;
  const int slot = freeSlots_.back();
  freeSlots_.pop_back();
  VoiceControl& c = controls_[slot];
  c.volume.store(1.0f);
  c.pitch.store(1.0f);
  c.tempo.store(1.0f);
  c.gain.store(1.0f);
  c.loop.store(false);
  c.mute.store(false);
  c.keyLock.store(false);
  c.group.store(-1);
  c.spectrumWanted.store(false);
  return slot;
}

void AudioGraph::ReleaseVoice(int slot) {
  if (slot < 0 || slot >= kMaxVoices) return;
  // The clip and one-shots are still in the render thread's hands; it gives them up when it
  // applies this command.
  Send(audio_command::Release{slot});
  // Safe to hand out again at once: the next owner's commands queue behind this release.
  freeSlots_.push_back(slot);
}

bool AudioGraph::Send(AudioCommand command) {
  if (!commands_.Push(std::move(command))) {
    Log::Warning("Audio command queue is full; a voice command was dropped");
    return false;
  }
  // Counts queued commands only. ApplyCommands counts each one it applies, so the two totals agree
  // once the queue has been worked off.
  ++sent_;
  return true;
}

void AudioGraph::DrainRetired() {
  SoundClipPtr clip;
  // The audio thread may have held the last reference of a long clip: freeing it here would
  // stall the frame.
  while (retired_.Pop(clip)) BackgroundReleaser::Shared().Release(std::move(clip));
}

int AudioGraph::FindGroup(std::string_view name) const {
  for (size_t i = 0; i < groupNames_.size(); ++i)
    if (groupNames_[i] == name) return int(i);
  return -1;
}

int AudioGraph::AddGroup(std::string name) {
  // Adding a name twice gives the same index; -1 means all groups are taken.
  if (const int existing = FindGroup(name); existing >= 0) return existing;
  if (groupNames_.size() >= size_t(kMaxGroups)) return -1;
  groupNames_.push_back(std::move(name));
  // Pairs with the acquire load in RenderBlock, which uses group indices below this count only.
  activeGroups_.store(int(groupNames_.size()), std::memory_order_release);
  return int(groupNames_.size()) - 1;
}

// ---- render thread ----

bool AudioGraph::Retire(SoundClipPtr& clip) noexcept {
  // Nothing to hand back counts as success, so callers need no null check of their own.
  if (!clip) return true;
  return retired_.Push(std::move(clip));
}

// Frees the slot and pulls shotsInUse_ back to one past the highest slot taken: with slots 0 and 3
// in use it is 4, and ending 3 makes it 1. The clip must have been retired before.
void AudioGraph::EndOneShot(int shot) noexcept {
  slots_[shotOwner_[shot]].shots--;
  shotOwner_[shot] = -1;
  while (shotsInUse_ > 0 && shotOwner_[shotsInUse_ - 1] < 0) --shotsInUse_;
}

void AudioGraph::StopOneShots(int voice) noexcept {
  if (slots_[voice].shots == 0) return;
  // Counting down stays valid while EndOneShot lowers shotsInUse_, since the slots it cuts off are
  // already free.
  for (int i = shotsInUse_ - 1; i >= 0; --i) {
    if (shotOwner_[i] != voice) continue;
    Retire(oneShots_[i].clip);
    EndOneShot(i);
  }
}

void AudioGraph::SetOneShotsPaused(int voice, bool paused) noexcept {
  if (slots_[voice].shots == 0) return;
  for (int i = 0; i < shotsInUse_; ++i)
    if (shotOwner_[i] == voice) oneShots_[i].paused = paused;
}

AudioGraph::VoiceSlot* AudioGraph::SlotOf(int voice) noexcept {
  return voice >= 0 && voice < kMaxVoices ? &slots_[voice] : nullptr;
}

void AudioGraph::Restart(VoiceSlot& slot, double frame) noexcept {
  const int voice = int(&slot - slots_.get());
  slot.heard = false;
  if (slot.clip) slot.reader.Start(*slot.clip, frame, controls_[voice].loop.load(std::memory_order_relaxed));
}

// The voice's playback halts: its reader plays on from here as the fading tail of its own clip.
void AudioGraph::BeginFadeOut(VoiceSlot& s) noexcept {
  Retire(s.tailClip);
  s.fade.BeginOut(s.reader, sampleRate_);
}

bool AudioGraph::ReleaseKeyLock(VoiceSlot& s) noexcept {
  if (s.keyLock && s.keyLock->staging()) s.keyLock->Reset();
  if (!s.keyLock || !s.keyLock->engaged()) return false;
  const double heard = s.keyLock->Disengage();
  // A seam's tail in the reader's lookahead was never heard.
  s.fade.Cancel();
  Retire(s.tailClip);
  Restart(s, heard);
  if (s.state == PlayState::Playing)
    s.fade.BeginIn(sampleRate_);  // under the stretched tail
  else
    s.keyLock->Reset();  // a paused voice's tail has sounded when it paused
  return true;
}

void AudioGraph::FadeInResumed(VoiceSlot& s) noexcept {
  // The reader of an engaged key lock feeds its lookahead: a fade there would sound later as a dip.
  if (s.keyLock && s.keyLock->engaged())
    s.keyLock->Resume();
  else
    s.fade.BeginIn(sampleRate_);
}

double AudioGraph::HeardPosition(const VoiceSlot& s) const noexcept {
  return s.keyLock && s.keyLock->engaged() ? s.keyLock->heardPosition() : s.reader.position();
}

// Engaging waits for a fade of the voice's own to end, since that fade belongs to what sounds
// now and the stretcher would play it a lookahead late. Staging reads at the rate of the moment.
// Disengaging goes back to what sounds and fades the reader in under the stretched tail.
void AudioGraph::SteerKeyLock(int index, int frames, SmoothedValue::Ramp groupPitch) noexcept {
  VoiceSlot& s = slots_[index];
  VoiceControl& c = controls_[index];
  s.keyLock = c.keyLockUnit.load(std::memory_order_acquire);
  KeyLock* lock = s.keyLock;
  if (!lock) return;
  // A paused voice keeps an engaged key lock, to resume from its lookahead.
  const bool running = s.state == PlayState::Playing || (s.state == PlayState::Paused && lock->engaged());
  const bool wanted =
      c.keyLock.load(std::memory_order_relaxed) && running && s.clip && lock->sampleRate() == sampleRate_;
  if (!wanted) {
    if (lock->staging()) lock->Reset();
    ReleaseKeyLock(s);
    return;
  }
  if (lock->engaged()) return;
  const float ratio = float(s.clip->frequency()) / float(sampleRate_);
  const float pitch = std::clamp(c.pitch.load(std::memory_order_relaxed) * c.tempo.load(std::memory_order_relaxed),
                                 0.0f, kMaxVoicePitch);
  const float rate = (s.sounding ? s.pitch.current() : pitch) * groupPitch.from * ratio;
  const bool loop = c.loop.load(std::memory_order_relaxed);
  const float tempo = c.tempo.load(std::memory_order_relaxed);
  if (!lock->staging()) lock->Begin(*s.clip, s.reader, rate, loop, tempo, !s.sounding);
  if (lock->ready() && s.fade.tailLeft == 0) {
    s.fade.inLeft = 0;  // the stretched output fades in instead
    lock->Engage(s.reader, rate, s.heard);
  } else {
    const double limit = s.loopEnd > s.loopStart ? s.loopEnd : HUGE_VAL;
    lock->Stage(*s.clip, frames, rate, loop, tempo, limit, scratch_->reader);
  }
}

void AudioGraph::Apply(AudioCommand& command) noexcept {
  std::visit([this](auto& c) { ApplyCommand(c); }, command);
}

void AudioGraph::ApplyCommand(audio_command::SetClip& c) noexcept {
  VoiceSlot* s = SlotOf(c.voice);
  if (!s) return;
  inUse_[c.voice] = true;
  // A clip replaced while it sounds fades out beside the new one, which fades in when played.
  const bool released = ReleaseKeyLock(*s);
  if (s->state == PlayState::Playing) {
    if (!released) BeginFadeOut(*s);
    s->fade.BeginIn(sampleRate_);
  } else {
    s->fade.inLeft = 0;
  }
  if (s->fade.tailLeft > 0 && !s->tailClip) s->tailClip = std::move(s->clip);
  Retire(s->clip);
  s->clip = std::move(c.clip);
  s->state = PlayState::Stopped;
  s->loopStart = s->loopEnd = 0.0;
  Restart(*s, 0);
}

void AudioGraph::ApplyCommand(audio_command::Play& c) noexcept {
  VoiceSlot* s = SlotOf(c.voice);
  if (!s || !s->clip) return;
  inUse_[c.voice] = true;
  if (s->state == PlayState::Stopped && s->reader.ended()) Restart(*s, 0);
  if (s->state == PlayState::Paused) FadeInResumed(*s);
  if (s->state != PlayState::Playing) s->heard = false;
  s->state = PlayState::Playing;
  SetOneShotsPaused(c.voice, false);
}

void AudioGraph::ApplyCommand(audio_command::Pause& c) noexcept {
  VoiceSlot* s = SlotOf(c.voice);
  if (!s) return;
  if (s->state == PlayState::Playing) {
    if (s->keyLock && s->keyLock->engaged())
      s->keyLock->Hold();  // it resumes from its lookahead
    else
      BeginFadeOut(*s);
    s->state = PlayState::Paused;
  }
  SetOneShotsPaused(c.voice, true);
}

void AudioGraph::ApplyCommand(audio_command::UnPause& c) noexcept {
  VoiceSlot* s = SlotOf(c.voice);
  if (!s) return;
  if (s->state == PlayState::Paused) {
    FadeInResumed(*s);
    s->state = PlayState::Playing;
    s->heard = false;
  }
  SetOneShotsPaused(c.voice, false);
}

void AudioGraph::ApplyCommand(audio_command::Stop& c) noexcept {
  VoiceSlot* s = SlotOf(c.voice);
  if (!s) return;
  if (!ReleaseKeyLock(*s) && s->state == PlayState::Playing) BeginFadeOut(*s);
  s->state = PlayState::Stopped;
  Restart(*s, 0);
  StopOneShots(c.voice);
}

// A jump in audible playback crossfades, as a loop seam does: the old position plays on as the
// fading tail while the new one, placed exactly, fades in. The gains sum to one (equal gain):
// the jumps are whole beats or a small phase correction of the same music, so the two sides are
// mostly in step, and equal power would swell them by up to 3 dB for the few milliseconds. A
// reader not yet heard (just placed, started or resumed) simply moves: its own fade, or its
// sample-exact start, holds.
void AudioGraph::ApplyCommand(audio_command::Seek& c) noexcept {
  VoiceSlot* s = SlotOf(c.voice);
  if (!s || !s->clip) return;
  const double samples = double(s->clip->samples());
  // With key lock the jump is made, and crossfaded, in the reader's lookahead: it sounds a
  // lookahead later, exactly where it would have been by then, and the position reads the new
  // place at once.
  if (s->keyLock && s->keyLock->engaged()) {
    const double target = std::clamp(c.frame, 0.0, samples);
    const double ahead = s->keyLock->ahead();
    BeginFadeOut(*s);
    s->fade.BeginIn(sampleRate_);
    s->keyLock->JumpHeard(target);
    Restart(*s, std::clamp(target + ahead, 0.0, samples));
    return;
  }
  ReleaseKeyLock(*s);  // a staging key lock starts again from the new place
  if (s->state == PlayState::Playing && s->heard) {
    BeginFadeOut(*s);
    s->fade.BeginIn(sampleRate_);
  }
  Restart(*s, std::clamp(c.frame, 0.0, samples));
}

void AudioGraph::ApplyCommand(audio_command::OneShot& c) noexcept {
  if (!SlotOf(c.voice) || !c.clip || c.clip->samples() <= 0) return;  // the clip goes back unused
  int freeShot = -1;
  for (int i = 0; i < kMaxOneShots && freeShot < 0; ++i)
    if (shotOwner_[i] < 0) freeShot = i;
  inUse_[c.voice] = true;
  if (freeShot < 0) return;  // every one-shot slot is sounding: this one is skipped
  OneShotSlot& shot = oneShots_[freeShot];
  shotOwner_[freeShot] = int16_t(c.voice);
  slots_[c.voice].shots++;
  shotsInUse_ = std::max(shotsInUse_, freeShot + 1);
  shot.paused = false;
  shot.volumeScale = c.volumeScale;
  shot.clip = std::move(c.clip);
  shot.reader.Start(*shot.clip, 0, false);
}

void AudioGraph::ApplyCommand(audio_command::SetLoopRegion& c) noexcept {
  VoiceSlot* s = SlotOf(c.voice);
  if (!s) return;
  const bool region = c.end > c.start && c.start >= 0.0;
  // The reader, ahead of what sounds, may already be past the new end: it reads ahead afresh.
  if (!region || !s->keyLock || !s->keyLock->engaged() || s->reader.position() >= c.end) ReleaseKeyLock(*s);
  s->loopStart = region ? c.start : 0.0;
  s->loopEnd = region ? c.end : 0.0;
}

void AudioGraph::ApplyCommand(audio_command::Release& c) noexcept {
  VoiceSlot* s = SlotOf(c.voice);
  if (!s) return;
  Retire(s->clip);
  Retire(s->tailClip);
  StopOneShots(c.voice);
  s->fade.Cancel();
  if (s->keyLock) s->keyLock->Reset();
  s->state = PlayState::Stopped;
  s->loopStart = s->loopEnd = 0.0;
  inUse_[c.voice] = false;
  s->gain = 0;
  s->sounding = false;
  s->silentFrames = 0;
  controls_[c.voice].position.store(0.0, std::memory_order_relaxed);
  controls_[c.voice].playing.store(false, std::memory_order_relaxed);
}

void AudioGraph::ApplyCommands() noexcept {
  AudioCommand command;
  // One command can retire many clips, so room is checked before each. Commands left over keep
  // their order and wait for a later block.
  while (retired_.FreeSpace() >= kRetireReserve && commands_.Pop(command)) {
    Apply(command);
    // A clip the command still holds (its voice was gone) goes back too, never freed here.
    std::visit(
        [this](auto& c) {
          // Picks the command types that carry a clip; one that Apply has moved out is null by now
          // and costs nothing.
          if constexpr (requires { c.clip; }) Retire(c.clip);
        },
        command);
    command = std::monostate{};
    ++appliedLocal_;
  }
}

// The wrap lands on the frame it is due: each piece ends at the latest where the fastest rate the
// piece may reach would cross the region's end, the position then goes back by exactly the
// region's length, and the jump is crossfaded over 5 ms as a clip replaced while it sounds is.
void AudioGraph::RenderVoiceInRegion(int index, float* busL, float* busR, float* preL, float* preR, int frames,
                                     SmoothedValue::Ramp groupPitch) noexcept {
  VoiceSlot& s = slots_[index];
  const double length = s.loopEnd - s.loopStart;
  if (!(length > 0.0) || !s.clip || s.state != PlayState::Playing) {
    RenderVoice(index, busL, busR, preL, preR, frames, groupPitch);
    return;
  }
  const VoiceControl& c = controls_[index];
  const float ratio = float(s.clip->frequency()) / float(sampleRate_);
  auto wrap = [&] {
    double position = s.reader.position();
    if (position < s.loopEnd) return position;
    position -= length * std::ceil((position - s.loopEnd) / length + 1e-12);
    if (position >= s.loopEnd) position -= length;
    position = std::max(0.0, position);
    Retire(s.tailClip);
    s.fade.BeginOut(s.reader, sampleRate_);
    s.reader.Start(*s.clip, position, c.loop.load(std::memory_order_relaxed));
    s.fade.BeginIn(sampleRate_);
    s.heard = false;
    return position;
  };
  int done = 0;
  while (done < frames) {
    const double position = wrap();
    const float pitchTarget = std::clamp(
        c.pitch.load(std::memory_order_relaxed) * c.tempo.load(std::memory_order_relaxed), 0.0f, kMaxVoicePitch);
    const float fastest = std::max(pitchTarget, s.pitch.current()) * std::max(groupPitch.from, groupPitch.to) * ratio;
    int piece = frames - done;
    if (fastest > 0.0f) piece = std::clamp(int(std::floor((s.loopEnd - position) / fastest)), 1, frames - done);
    const SmoothedValue::Ramp part{groupPitch.At(done - 1, frames), groupPitch.At(done + piece - 1, frames)};
    RenderVoice(index, busL + done, busR + done, preL ? preL + done : nullptr, preR ? preR + done : nullptr, piece,
                part);
    done += piece;
  }
  // The published position never shows the region's end: it is its start.
  if (s.state == PlayState::Playing) wrap();
}

AUDIO_DSP_CLONES void AudioGraph::RenderVoice(int index, float* busL, float* busR, float* preL, float* preR, int frames,
                                              SmoothedValue::Ramp groupPitch) noexcept {
  VoiceSlot& s = slots_[index];
  VoiceControl& c = controls_[index];
  float* vl = scratch_->voiceL;
  float* vr = scratch_->voiceR;
  const float pitchTarget = std::clamp(
      c.pitch.load(std::memory_order_relaxed) * c.tempo.load(std::memory_order_relaxed), 0.0f, kMaxVoicePitch);
  if (!s.sounding) s.pitch.Reset(pitchTarget);  // a pitch set before playing applies from the first frame
  const auto pitch = s.pitch.Advance(pitchTarget, frames, float(sampleRate_), kVoicePitchGlideSeconds);
  const float factorFrom = pitch.from * groupPitch.from;
  const float factorTo = pitch.to * groupPitch.to;

  bool sounding = false;
  float bufferScale = 1.0f;
  const double readFrom = s.reader.position();
  KeyLock* lock = s.keyLock && (s.keyLock->engaged() || s.keyLock->fading()) ? s.keyLock : nullptr;
  if (s.state == PlayState::Playing && s.clip && !(s.keyLock && s.keyLock->waiting())) {
    const float ratio = float(s.clip->frequency()) / float(sampleRate_);
    s.reader.Render(*s.clip, vl, vr, frames, factorFrom * ratio, factorTo * ratio,
                    c.loop.load(std::memory_order_relaxed), scratch_->reader);
    s.fade.ScaleIn(vl, vr, frames, sampleRate_);
    s.heard = true;
    // An engaged key lock plays on until what sounds reaches the end.
    if (s.reader.ended() && !(lock && lock->engaged())) {
      s.state = PlayState::Stopped;
      s.reader.Start(*s.clip, 0, false);
    }
    sounding = true;
  }
  if (s.tailClip && s.fade.tailLeft == 0) Retire(s.tailClip);
  if (const SoundClip* tailSource = s.tailClip ? s.tailClip.get() : s.clip.get(); s.fade.tailLeft > 0 && tailSource) {
    const float ratio = float(tailSource->frequency()) / float(sampleRate_);
    float* tl = sounding ? scratch_->shotL : vl;
    float* tr = sounding ? scratch_->shotR : vr;
    s.fade.tail.Render(*tailSource, tl, tr, frames, factorFrom * ratio, factorTo * ratio,
                       c.loop.load(std::memory_order_relaxed), scratch_->reader);
    s.fade.ScaleTail(tl, tr, frames, sampleRate_);
    if (sounding)
      for (int k = 0; k < frames; ++k) vl[k] += tl[k], vr[k] += tr[k];
    sounding = true;
  }
  if (lock) {
    if (lock->engaged() && s.state == PlayState::Playing) {
      lock->Process(vl, vr, frames, readFrom, s.reader.position(), c.tempo.load(std::memory_order_relaxed));
      if (s.reader.ended() && lock->heardPosition() >= double(s.clip->samples())) {
        lock->Reset();
        s.state = PlayState::Stopped;
        s.reader.Start(*s.clip, 0, false);
      }
    }
    if (lock->fading()) {
      if (!sounding) {
        std::fill_n(vl, frames, 0.0f);
        std::fill_n(vr, frames, 0.0f);
      }
      lock->AddFades(vl, vr, frames, s.clip.get(), c.loop.load(std::memory_order_relaxed), scratch_->reader);
      sounding = true;
    }
  }
  for (int i = 0; i < shotsInUse_ && s.shots > 0; ++i) {
    if (shotOwner_[i] != index) continue;
    OneShotSlot& o = oneShots_[i];
    if (o.paused) continue;
    if (!o.reader.ended()) {
      // The first source of the block renders straight into the voice's buffer.
      const float ratio = float(o.clip->frequency()) / float(sampleRate_);
      float* sl = sounding ? scratch_->shotL : vl;
      float* sr = sounding ? scratch_->shotR : vr;
      o.reader.Render(*o.clip, sl, sr, frames, factorFrom * ratio, factorTo * ratio, false, scratch_->reader);
      // The buffer holds its sources scaled by 1 / bufferScale; the voice's gain applies the rest,
      // so a lone one-shot needs no pass of its own for its volume scale.
      if (!sounding) {
        if (o.volumeScale > 0.0f) {
          bufferScale = o.volumeScale;
        } else {
          std::fill_n(vl, frames, 0.0f);
          std::fill_n(vr, frames, 0.0f);
        }
      } else {
        const float scale = o.volumeScale / bufferScale;
        for (int k = 0; k < frames; ++k) {
          vl[k] += scale * sl[k];
          vr[k] += scale * sr[k];
        }
      }
      sounding = true;
    }
    if (o.reader.ended() && Retire(o.clip)) EndOneShot(i);
  }

  // The auto-gain trim comes before the fader, so the cue hears it; the volume (fader and
  // crossfader) only the master.
  const float volume = std::clamp(c.volume.load(std::memory_order_relaxed), 0.0f, 1.0f);
  const float trim = std::clamp(c.gain.load(std::memory_order_relaxed), 0.0f, VoiceControl::kMaxGain);
  const float unmuted = c.mute.load(std::memory_order_relaxed) ? 0.0f : 1.0f;
  float preGainTo = unmuted * trim * StandStillGain(factorTo);
  float gainTo = preGainTo * volume;
  // A voice that starts sounding starts at its level: playback is sample-accurate from the first
  // frame; only changes while sounding glide.
  float gainFrom = s.sounding ? s.gain : gainTo;
  float preGainFrom = s.sounding ? s.preGain : preGainTo;
  s.gain = gainTo;
  s.preGain = preGainTo;
  s.sounding = sounding;
  const bool analysed = c.spectrumWanted.load(std::memory_order_relaxed);
  if (!sounding) {
    if (analysed && s.silentFrames < AnalysisRing::kFrames) {
      c.spectrum.WriteSilence(frames);
      s.silentFrames += frames;
    }
    return;
  }
  s.silentFrames = 0;
  if (analysed) {  // vl, vr hold this block only when sounding
    if (bufferScale != 1.0f)
      for (int k = 0; k < frames; ++k) vl[k] *= bufferScale, vr[k] *= bufferScale;
    c.spectrum.Write(vl, vr, frames);
    bufferScale = 1.0f;
  }
  if (preL) AddScaled(vl, vr, preL, preR, frames, preGainFrom * bufferScale, preGainTo * bufferScale);
  gainFrom *= bufferScale;
  gainTo *= bufferScale;
  if (gainFrom == gainTo) {
    if (gainTo == 0.0f) return;
    for (int k = 0; k < frames; ++k) {
      busL[k] += gainTo * vl[k];
      busR[k] += gainTo * vr[k];
    }
  } else {
    const float step = (gainTo - gainFrom) / float(frames);
    float g = gainFrom;
    for (int k = 0; k < frames; ++k) {
      g += step;
      busL[k] += g * vl[k];
      busR[k] += g * vr[k];
    }
  }
}

void AudioGraph::Publish() noexcept {
  for (int i = 0; i < kMaxVoices; ++i) {
    if (!inUse_[i]) continue;
    const VoiceSlot& s = slots_[i];
    VoiceControl& c = controls_[i];
    c.position.store(s.clip ? HeardPosition(s) : 0.0, std::memory_order_relaxed);
    c.playing.store(s.state == PlayState::Playing, std::memory_order_relaxed);
  }
  applied_.store(appliedLocal_, std::memory_order_release);
}

void AudioGraph::RenderBlock(float* out, int frames, float* cueOut) noexcept {
  ApplyCommands();
  Scratch& x = *scratch_;
  if (paused_.load(std::memory_order_relaxed)) {
    std::fill_n(out, size_t(frames) * kChannels, 0.0f);
    masterSpectrum_.WriteSilence(frames);
  } else {
    const int groups = activeGroups_.load(std::memory_order_acquire);
    for (int g = 0; g < groups; ++g) {
      x.groupPitch[g] = groups_[g]->AdvancePitch(frames);
      std::fill_n(x.groupL[g], frames, 0.0f);
      std::fill_n(x.groupR[g], frames, 0.0f);
      x.cued[g] = cue_.BeginGroup(g, *groups_[g]);
      if (x.cued[g]) {
        std::fill_n(x.preL[g], frames, 0.0f);
        std::fill_n(x.preR[g], frames, 0.0f);
      }
    }
    std::fill_n(x.cueL, frames, 0.0f);
    std::fill_n(x.cueR, frames, 0.0f);
    std::fill_n(x.masterL, frames, 0.0f);
    std::fill_n(x.masterR, frames, 0.0f);
    for (int i = 0; i < kMaxVoices; ++i) {
      if (!inUse_[i]) continue;
      const int g = controls_[i].group.load(std::memory_order_relaxed);
      SteerKeyLock(i, frames, g >= 0 && g < groups ? x.groupPitch[g] : SmoothedValue::Ramp{1.0f, 1.0f});
      if (g >= 0 && g < groups)
        RenderVoiceInRegion(i, x.groupL[g], x.groupR[g], x.cued[g] ? x.preL[g] : nullptr,
                            x.cued[g] ? x.preR[g] : nullptr, frames, x.groupPitch[g]);
      else
        RenderVoiceInRegion(i, x.masterL, x.masterR, nullptr, nullptr, frames, SmoothedValue::Ramp{1.0f, 1.0f});
    }
    for (int g = 0; g < groups; ++g) {
      groups_[g]->Process(x.groupL[g], x.groupR[g], frames);
      for (int k = 0; k < frames; ++k) {
        x.masterL[k] += x.groupL[g][k];
        x.masterR[k] += x.groupR[g][k];
      }
      if (!x.cued[g]) continue;
      cue_.AddGroup(g, x.preL[g], x.preR[g], frames);
      for (int k = 0; k < frames; ++k) {
        x.cueL[k] += x.preL[g][k];
        x.cueR[k] += x.preR[g][k];
      }
    }
    limiter_.Process(x.masterL, x.masterR, frames);
    for (int k = 0; k < frames; ++k) {
      out[2 * k] = x.masterL[k];
      out[2 * k + 1] = x.masterR[k];
    }
    masterSpectrum_.Write(x.masterL, x.masterR, frames);
    cue_.MixHeadphones(x.cueL, x.cueR, x.masterL, x.masterR, frames);
  }
  tap_.Dispatch(out, size_t(frames), kChannels);
  if (SampleFifo* fifo = outputFifo_.load(std::memory_order_acquire))
    if (!fifo->Write(out, size_t(frames) * kChannels))
      droppedOutput_.fetch_add(uint64_t(frames) * kChannels, std::memory_order_relaxed);
  if (paused_.load(std::memory_order_relaxed)) {
    std::fill_n(x.cueL, frames, 0.0f);
    std::fill_n(x.cueR, frames, 0.0f);
  }
  SampleFifo* cueFifo = cueFifo_.load(std::memory_order_acquire);
  if (cueFifo || cueOut) {
    float* phones = cueOut ? cueOut : x.phones;
    for (int k = 0; k < frames; ++k) {
      phones[2 * k] = x.cueL[k];
      phones[2 * k + 1] = x.cueR[k];
    }
    if (cueFifo && !cueFifo->Write(phones, size_t(frames) * kChannels))
      droppedCue_.fetch_add(uint64_t(frames) * kChannels, std::memory_order_relaxed);
  }
  // Only the device hears the split: the tap and the output file above took the master.
  if (!paused_.load(std::memory_order_relaxed)) cue_.ShapeDevice(out, x.masterL, x.masterR, x.cueL, x.cueR, frames);
  if (deviceMuted_.load(std::memory_order_relaxed)) std::fill_n(out, size_t(frames) * kChannels, 0.0f);
  renderedFrames_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
  Publish();
}

void AudioGraph::Render(float* interleaved, size_t frames) noexcept { Render(interleaved, frames, nullptr); }

void AudioGraph::Render(float* interleaved, size_t frames, float* cueInterleaved) noexcept {
  // Decaying tails (echo, filter states after silence) would otherwise sink into denormal
  // numbers, which cost the processor a hundred times more per operation.
  const DenormalsAsZero flushed;
  while (frames > 0) {
    const int n = int(std::min<size_t>(frames, kBlockFrames));
    RenderBlock(interleaved, n, cueInterleaved);
    interleaved += size_t(n) * kChannels;
    if (cueInterleaved) cueInterleaved += size_t(n) * kChannels;
    frames -= size_t(n);
  }
}

}  // namespace engine
