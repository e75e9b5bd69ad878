#pragma once
// The voice graph: every voice slot, the one-shots, the mixer groups with their deck chains, the
// master sum and its safety limiter, the output tap and the spectrum rings. One graph exists per audio system; it
// renders on exactly one thread at a time (the device callback, or the main thread for the null
// device and offline rendering).
//
// Threads:
//  - main thread: slots, commands, groups, taps, pause, DrainRetired.
//  - render thread: Render (marked "audio thread"); it never blocks, allocates, logs, does I/O
//    or drops the last reference to a clip.
//  - Commands travel in a single-producer single-consumer queue; clips the render thread lets
//    go travel back in a second one and are released in DrainRetired.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/analysis_ring.h"
#include "engine/audio/audio_command.h"
#include "engine/audio/cue_bus.h"
#include "engine/audio/deck_chain.h"
#include "engine/audio/key_lock.h"
#include "engine/audio/master_limiter.h"
#include "engine/audio/output_tap.h"
#include "engine/audio/sample_fifo.h"
#include "engine/audio/spsc_queue.h"
#include "engine/audio/voice_control.h"
#include "engine/audio/voice_fade.h"
#include "engine/audio/voice_resampler.h"

namespace engine {

class AudioGraph {
 public:
  static constexpr int kMaxVoices = 256;
  static constexpr int kMaxOneShots = 64;
  static constexpr int kMaxGroups = 8;
  static constexpr int kBlockFrames = 256;
  static constexpr int kChannels = 2;

  // main thread. The deck groups "Right" and "Left" exist from the start.
  explicit AudioGraph(int sampleRate = 44100);
  ~AudioGraph();
  AudioGraph(const AudioGraph&) = delete;
  AudioGraph& operator=(const AudioGraph&) = delete;

  // The graph the audio facades (voices, mixer, listener) use: the newest one alive, or null.
  static AudioGraph* Current();
  // Distinguishes graph instances (a voice notices its graph was replaced).
  uint64_t id() const { return id_; }

  int sampleRate() const { return sampleRate_; }
  // main thread, before rendering starts (the device may grant another rate than asked).
  void SetSampleRate(int sampleRate);

  // audio thread: renders `frames` interleaved stereo frames.
  void Render(float* interleaved, size_t frames) noexcept;
  // audio thread: the same, and the headphones' signal into `cueInterleaved` (stereo too).
  void Render(float* interleaved, size_t frames, float* cueInterleaved) noexcept;

  // ---- main thread ----
  // A free voice slot (its settings at their defaults), or -1 when all are taken.
  int AcquireVoice();
  // Gives the slot back; the render thread drops its clip and one-shots.
  void ReleaseVoice(int slot);
  VoiceControl& voice(int slot) { return controls_[slot]; }
  // Makes the slot's key lock (once; it allocates), before its `keyLock` control is switched on.
  void PrepareKeyLock(int slot);
  // False when the queue is full (the command is dropped and logged).
  bool Send(AudioCommand command);
  // Commands sent so far, and how many of them the render thread has applied (published after
  // the block that applied them, together with the voices' positions).
  uint64_t sentCount() const { return sent_; }
  uint64_t appliedCount() const { return applied_.load(std::memory_order_acquire); }
  // Releases the clips the render thread handed back.
  void DrainRetired();

  // Mixer groups by name ("Right", "Left", and any added); -1 when unknown.
  int FindGroup(std::string_view name) const;
  // Adds a group with a fresh deck chain; returns its index, or the existing one, or -1 when full.
  int AddGroup(std::string name);
  int groupCount() const { return int(groupNames_.size()); }
  const std::string& groupName(int index) const { return groupNames_[index]; }
  DeckChain& group(int index) { return *groups_[index]; }

  OutputTap& tap() { return tap_; }
  // The headphone cue: which groups are cued, its mix, volume and output mode.
  CueBus& cue() { return cue_; }
  // The master's safety limiter (its gain reads 1 while nothing is limited).
  const MasterLimiter& limiter() const { return limiter_; }
  const AnalysisRing& masterSpectrum() const { return masterSpectrum_; }

  // Global pause: no voice advances and the output is silent until lifted.
  void SetPaused(bool paused) { paused_.store(paused, std::memory_order_relaxed); }
  bool paused() const { return paused_.load(std::memory_order_relaxed); }
  // Silence for the device only, after the tap and the output file have had the block.
  void SetDeviceMuted(bool muted) { deviceMuted_.store(muted, std::memory_order_relaxed); }
  bool deviceMuted() const { return deviceMuted_.load(std::memory_order_relaxed); }

  // The WAV writer's hand-over: the render thread appends every output block (null: none).
  // Main thread; the fifo must outlive the graph's use of it (detach before destroying it).
  void SetOutputFifo(SampleFifo* fifo) { outputFifo_.store(fifo, std::memory_order_release); }
  // The same for the headphones' signal (--cue-out); it never reaches the master or its tap.
  void SetCueFifo(SampleFifo* fifo) { cueFifo_.store(fifo, std::memory_order_release); }
  // Output samples the fifo had no room for.
  uint64_t droppedOutputSamples() const { return droppedOutput_.load(std::memory_order_relaxed); }
  uint64_t droppedCueSamples() const { return droppedCue_.load(std::memory_order_relaxed); }
  // Frames rendered so far.
  uint64_t renderedFrames() const { return renderedFrames_.load(std::memory_order_relaxed); }

 private:
  enum class PlayState { Stopped, Playing, Paused };
  struct VoiceSlot {  // render thread only
    SoundClipPtr clip;
    SoundClipPtr tailClip;  // the replaced clip while its fade-out tail plays; else the tail plays `clip`
    int shots = 0;          // one-shots sounding for this voice
    PlayState state = PlayState::Stopped;
    VoiceResampler reader;
    VoiceFade fade;
    SmoothedValue pitch;
    float gain = 0;              // gain applied at the end of the last block
    float preGain = 0;           // the same without the voice's volume, for the cue bus
    bool sounding = false;       // rendered something in the last block
    bool heard = false;          // the reader has rendered since it was last placed or resumed
    KeyLock* keyLock = nullptr;  // while engaged the reader runs ahead of what sounds
    int silentFrames = AnalysisRing::kFrames;
    double loopStart = 0, loopEnd = 0;  // source frames; a region only while loopEnd > loopStart
  };
  struct OneShotSlot {  // render thread only; its owner is in shotOwner_
    bool paused = false;
    float volumeScale = 1;
    SoundClipPtr clip;
    VoiceResampler reader;
  };

  void RenderBlock(float* interleaved, int frames, float* cueInterleaved) noexcept;
  void ApplyCommands() noexcept;
  // One function per command; a clip left in the command afterwards goes back to the main thread.
  void Apply(AudioCommand& command) noexcept;
  void ApplyCommand(std::monostate&) noexcept {}
  void ApplyCommand(audio_command::SetClip& c) noexcept;
  void ApplyCommand(audio_command::Play& c) noexcept;
  void ApplyCommand(audio_command::Pause& c) noexcept;
  void ApplyCommand(audio_command::UnPause& c) noexcept;
  void ApplyCommand(audio_command::Stop& c) noexcept;
  void ApplyCommand(audio_command::Seek& c) noexcept;
  void ApplyCommand(audio_command::OneShot& c) noexcept;
  void ApplyCommand(audio_command::SetLoopRegion& c) noexcept;
  void ApplyCommand(audio_command::Release& c) noexcept;
  VoiceSlot* SlotOf(int voice) noexcept;
  void Restart(VoiceSlot& slot, double frame) noexcept;
  // preL/preR: the group's pre-fader bus while it is cued, else null.
  void RenderVoice(int slot, float* busL, float* busR, float* preL, float* preR, int frames,
                   SmoothedValue::Ramp groupPitch) noexcept;
  // RenderVoice in pieces that end where the voice's loop region does (a voice without one in
  // one piece).
  void RenderVoiceInRegion(int slot, float* busL, float* busR, float* preL, float* preR, int frames,
                           SmoothedValue::Ramp groupPitch) noexcept;
  void StopOneShots(int voice) noexcept;
  void SetOneShotsPaused(int voice, bool paused) noexcept;
  void EndOneShot(int shot) noexcept;
  bool Retire(SoundClipPtr& clip) noexcept;
  void BeginFadeOut(VoiceSlot& slot) noexcept;
  // Engages or disengages the voice's key lock for the coming block, as its control asks.
  void SteerKeyLock(int slot, int frames, SmoothedValue::Ramp groupPitch) noexcept;
  // Before a command moves or halts the reader: the key lock lets go, the reader goes back to what
  // sounds and the stretched output fades out (a staging key lock just stops). True when the key
  // lock was engaged.
  bool ReleaseKeyLock(VoiceSlot& slot) noexcept;
  double HeardPosition(const VoiceSlot& slot) const noexcept;
  // A paused voice resumes: its playback fades in (with key lock, the stretched output).
  void FadeInResumed(VoiceSlot& slot) noexcept;
  void Publish() noexcept;
  void PrepareGroups();

  const uint64_t id_;
  int sampleRate_;

  std::unique_ptr<VoiceControl[]> controls_;
  std::unique_ptr<VoiceSlot[]> slots_;
  std::unique_ptr<OneShotSlot[]> oneShots_;
  std::unique_ptr<KeyLock> keyLocks_[kMaxVoices];  // made on the main thread, kept with the graph
  // Compact render-thread bookkeeping, scanned every block.
  bool inUse_[kMaxVoices] = {};
  int16_t shotOwner_[kMaxOneShots];  // voice slot of each one-shot, -1 when free
  int shotsInUse_ = 0;               // one past the highest one-shot slot taken
  std::vector<int> freeSlots_;       // main thread

  SpscQueue<AudioCommand, 4096> commands_;
  SpscQueue<SoundClipPtr, 4096> retired_;
  uint64_t sent_ = 0;          // main thread
  uint64_t appliedLocal_ = 0;  // render thread
  std::atomic<uint64_t> applied_{0};

  std::vector<std::string> groupNames_;  // main thread
  std::unique_ptr<DeckChain> groups_[kMaxGroups];
  std::atomic<int> activeGroups_{0};

  OutputTap tap_;
  MasterLimiter limiter_;  // render thread
  AnalysisRing masterSpectrum_;
  std::atomic<bool> paused_{false};
  std::atomic<bool> deviceMuted_{false};
  std::atomic<SampleFifo*> outputFifo_{nullptr};
  CueBus cue_;
  std::atomic<SampleFifo*> cueFifo_{nullptr};
  std::atomic<uint64_t> droppedCue_{0};
  std::atomic<uint64_t> droppedOutput_{0};
  std::atomic<uint64_t> renderedFrames_{0};

  // render-thread scratch
  struct Scratch {
    float voiceL[kBlockFrames], voiceR[kBlockFrames];
    float shotL[kBlockFrames], shotR[kBlockFrames];
    float groupL[kMaxGroups][kBlockFrames], groupR[kMaxGroups][kBlockFrames];
    float masterL[kBlockFrames], masterR[kBlockFrames];
    float preL[kMaxGroups][kBlockFrames], preR[kMaxGroups][kBlockFrames];
    bool cued[kMaxGroups];
    float cueL[kBlockFrames], cueR[kBlockFrames];
    float phones[kBlockFrames * kChannels];
    SmoothedValue::Ramp groupPitch[kMaxGroups];
    VoiceResampler::Workspace reader;
  };
  std::unique_ptr<Scratch> scratch_;
};

}  // namespace engine
