/*
 * Keeps the main thread's view of a voice and mirrors it into a slot of the running audio graph.
 * Levels and switches are stored straight into the slot's atomics, while clip, transport and
 * loop-region changes are queued as commands. Until the audio thread has applied those commands
 * the fields here answer queries; afterwards the slot's atomics do. The slot is taken on first
 * need, and again once the graph has been replaced, when the stored state is replayed into the new
 * one.
 */
#include "engine/audio/audio_voice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_graph.h"
#include "engine/audio/frequency_analyzer.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Built on first use, so a voice constructed during static initialisation still finds the vector
// ready.
std::vector<AudioVoice*>& Registry() {
  static std::vector<AudioVoice*> voices;
  return voices;
}

// Shared by the voices and not reset, so a full graph is logged once per run.
bool g_warnedFull = false;

}  // namespace

AudioVoice::AudioVoice() { Registry().push_back(this); }

AudioVoice::~AudioVoice() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  AudioGraph* current = AudioGraph::Current();
  // The id has to match: in a replaced graph the same slot number may belong to another voice.
  if (slot_ >= 0 && current && current->id() == graphId_) current->ReleaseVoice(slot_);
}

// Returns a copy, so voices made or destroyed inside a caller's loop do not disturb the vector
// being walked; a pointer in it still dangles once its voice is gone.
std::vector<AudioVoice*> AudioVoice::All() { return Registry(); }

AudioGraph* AudioVoice::Graph() {
  AudioGraph* current = AudioGraph::Current();
  if (!current) return nullptr;
  // Ids are compared because a new graph may sit at the old one's address. A slot left at -1 by a
  // failed attempt fails this test too, so the next call tries again.
  if (current->id() == graphId_ && slot_ >= 0) return current;
  // First use, or the audio system was replaced: take a slot in the running graph.
  graph_ = current;
  graphId_ = current->id();
  slot_ = current->AcquireVoice();
  if (slot_ < 0) {
    if (!g_warnedFull) Log::Warning("Every audio voice slot is in use; further voices stay silent");
    g_warnedFull = true;
    return nullptr;
  }
  // Whatever the slot's last owner left is cleared by commands already queued.
  pendingUntil_ = current->sentCount();
  PushSettings();
  return current;
}

void AudioVoice::PushSettings() {
  VoiceControl& c = graph_->voice(slot_);
  c.volume.store(volume_);
  c.pitch.store(pitch_);
  c.tempo.store(tempo_);
  // The stretcher has to exist before the flag switches key lock on.
  if (keyLock_) graph_->PrepareKeyLock(slot_);
  c.keyLock.store(keyLock_);
  c.gain.store(gain_);
  c.loop.store(loop_);
  c.mute.store(mute_);
  c.group.store(group_.index());
  if (clip_ || playing_ || paused_) {
    // A replaced graph starts the voice again from where this side last knew it.
    graph_->Send(audio_command::SetClip{slot_, clip_});
    if (position_ > 0) graph_->Send(audio_command::Seek{slot_, position_});
    // A paused voice is replayed as Play then Pause, which leaves it held at its position instead
    // of stopped.
    if (playing_ || paused_) graph_->Send(audio_command::Play{slot_});
    if (paused_) graph_->Send(audio_command::Pause{slot_});
    pendingUntil_ = graph_->sentCount();
  }
}

bool AudioVoice::Pending() const {
  AudioGraph* current = AudioGraph::Current();
  if (!current || current->id() != graphId_ || slot_ < 0) return true;  // only this side knows
  // If our last accepted command brought the sent count to 12, the fields here rule while 11 are
  // applied and the slot's atomics from 12 on.
  return current->appliedCount() < pendingUntil_;
}

// Transport changes call this before they touch the fields, because their own command makes the
// fields authoritative again. Without it, a pause at frame 48000 would report the position of some
// earlier sync until the command is applied.
void AudioVoice::SyncFromAudio() {
  if (Pending()) return;
  const VoiceControl& c = graph_->voice(slot_);
  const bool playing = c.playing.load(std::memory_order_relaxed);
  if (!playing && playing_) paused_ = false;  // it ran to the end of the clip
  playing_ = playing;
  position_ = c.position.load(std::memory_order_relaxed);
}

// Callers update the fields first, since Graph() may take a new slot here and replay them through
// PushSettings. The -1 they pass as the voice is overwritten, as the slot is known only after
// Graph().
void AudioVoice::Send(auto command) {
  AudioGraph* graph = Graph();
  if (!graph) return;
  command.voice = slot_;
  if (graph->Send(std::move(command))) pendingUntil_ = graph->sentCount();
}

void AudioVoice::SetClip(SoundClipPtr clip) {
  SyncFromAudio();
  clip_ = std::move(clip);
  playing_ = paused_ = false;
  position_ = 0;
  Send(audio_command::SetClip{-1, clip_});
}

void AudioVoice::Play() {
  if (!clip_) return;
  SyncFromAudio();
  playing_ = true;
  paused_ = false;
  Send(audio_command::Play{-1});
}

void AudioVoice::Pause() {
  SyncFromAudio();
  if (playing_) {
    playing_ = false;
    paused_ = true;
  }
  Send(audio_command::Pause{-1});
}

void AudioVoice::UnPause() {
  SyncFromAudio();
  if (paused_) {
    paused_ = false;
    playing_ = true;
  }
  Send(audio_command::UnPause{-1});
}

void AudioVoice::Stop() {
  SyncFromAudio();
  playing_ = paused_ = false;
  position_ = 0;
  Send(audio_command::Stop{-1});
}

void AudioVoice::PlayOneShot(SoundClipPtr clip, float volumeScale) {
  if (!clip) return;
  // With 0 as the first argument, max turns a NaN scale into 0 as well as a negative one.
  Send(audio_command::OneShot{-1, std::move(clip), std::max(0.0f, volumeScale)});
}

bool AudioVoice::isPlaying() const {
  if (Pending()) return playing_;
  return graph_->voice(slot_).playing.load(std::memory_order_relaxed);
}

double AudioVoice::PositionFrames() const {
  if (Pending()) return position_;
  return graph_->voice(slot_).position.load(std::memory_order_relaxed);
}

double AudioVoice::time() const {
  if (!clip_) return 0;
  return PositionFrames() / clip_->frequency();
}

void AudioVoice::SetTime(double seconds) {
  // Only NaN differs from itself, and clamp would let it through.
  if (!clip_ || !(seconds == seconds)) return;
  SyncFromAudio();
  // At 48000 Hz, 2.5 s becomes frame 120000; a time past the end lands on the clip's length.
  position_ = std::clamp(seconds * clip_->frequency(), 0.0, double(clip_->samples()));
  clip_->Prefetch(size_t(position_));
  Send(audio_command::Seek{-1, position_});
}

int64_t AudioVoice::timeSamples() const {
  if (!clip_) return 0;
  return static_cast<int64_t>(std::floor(PositionFrames()));
}

void AudioVoice::SetTimeSamples(int64_t frames) {
  if (!clip_) return;
  SyncFromAudio();
  position_ = double(std::clamp<int64_t>(frames, 0, int64_t(clip_->samples())));
  clip_->Prefetch(size_t(position_));
  Send(audio_command::Seek{-1, position_});
}

void AudioVoice::SetTempo(float tempo) {
  if (!(tempo == tempo)) return;
  tempo_ = std::clamp(tempo, kMinTempo, kMaxTempo);
  if (AudioGraph* g = Graph()) g->voice(slot_).tempo.store(tempo_, std::memory_order_relaxed);
}

void AudioVoice::SetKeyLock(bool on) {
  keyLock_ = on;
  AudioGraph* g = Graph();
  if (!g) return;
  if (on) g->PrepareKeyLock(slot_);
  g->voice(slot_).keyLock.store(on, std::memory_order_relaxed);
}

void AudioVoice::PrepareKeyLock() {
  if (AudioGraph* g = Graph()) g->PrepareKeyLock(slot_);
}

void AudioVoice::SetGain(float gain) {
  if (!(gain == gain)) return;
  gain_ = std::clamp(gain, 0.0f, kMaxGain);
  if (AudioGraph* g = Graph()) g->voice(slot_).gain.store(gain_, std::memory_order_relaxed);
}

void AudioVoice::SetLoopRegion(double startSeconds, double endSeconds) {
  const double rate = clip_ ? double(clip_->frequency()) : 0.0;
  // Written as negated comparisons so that NaN also ends the region.
  if (!(rate > 0.0) || !(endSeconds > startSeconds) || !(startSeconds >= 0.0)) {
    Send(audio_command::SetLoopRegion{-1, 0.0, 0.0});
    return;
  }
  const double length = double(clip_->samples());
  // At 44100 Hz, 1 s to 2 s becomes frames 44100 to 88200, with the end cut to 60000 in a clip
  // that long.
  Send(audio_command::SetLoopRegion{-1, std::min(startSeconds * rate, length), std::min(endSeconds * rate, length)});
}

void AudioVoice::SetPitch(float pitch) {
  if (!(pitch == pitch)) return;
  pitch_ = std::clamp(pitch, 0.0f, 4.0f);
  if (AudioGraph* g = Graph()) g->voice(slot_).pitch.store(pitch_, std::memory_order_relaxed);
}

void AudioVoice::SetVolume(float volume) {
  if (!(volume == volume)) return;
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (AudioGraph* g = Graph()) g->voice(slot_).volume.store(volume_, std::memory_order_relaxed);
}

void AudioVoice::SetLoop(bool loop) {
  loop_ = loop;
  if (AudioGraph* g = Graph()) g->voice(slot_).loop.store(loop_, std::memory_order_relaxed);
}

void AudioVoice::SetMute(bool mute) {
  mute_ = mute;
  if (AudioGraph* g = Graph()) g->voice(slot_).mute.store(mute_, std::memory_order_relaxed);
}

void AudioVoice::SetOutputGroup(MixerGroup group) {
  group_ = std::move(group);
  if (AudioGraph* g = Graph()) g->voice(slot_).group.store(group_.index(), std::memory_order_relaxed);
}

void AudioVoice::GetSpectrumData(std::span<float> out, int channel) const {
  AudioGraph* current = AudioGraph::Current();
  // This query does not take a slot, so a voice without one in the running graph reads as silence.
  if (!current || current->id() != graphId_ || slot_ < 0) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  VoiceControl& c = current->voice(slot_);
  c.spectrumWanted.store(true, std::memory_order_relaxed);
  FrequencyAnalyzer::Compute(c.spectrum, channel, out);
}

void AudioVoice::Start() {
  if (playOnAwake && clip_) Play();
}

void AudioVoice::OnDisable() {
  // Without the check, Stop() would reach Graph() and take a slot for a voice that has none.
  if (slot_ >= 0) Stop();
}

}  // namespace engine
