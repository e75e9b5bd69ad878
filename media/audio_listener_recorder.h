#pragma once
// Records the master output (every deck, pad and effect after the mixer) while recording is on
// and, when it stops, leaves it as the clip "recorded" (2 channels at the output rate) on the voice
// of the node "UI Root". Put it on the node that carries the scene's audio listener.
//
// Threads: the output tap calls Capture on the audio thread; everything else is main thread.
// The audio thread never allocates: samples go into fixed chunks (kChunkFrames stereo frames)
// that the main thread prepares ahead of need, keeping kSpareChunks unused ones queued (about half
// a second). If the main thread stalls for longer than that, samples are dropped and counted.
// Memory while recording: 8 bytes per frame plus at most kSpareChunks + 1 chunks.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/audio/spsc_queue.h"
#include "engine/core/component.h"

namespace media {

class AudioListenerRecorder : public engine::Component {
 public:
  static constexpr size_t kChunkFrames = 8192;
  static constexpr size_t kChunkSamples = kChunkFrames * 2;
  static constexpr size_t kSpareChunks = 3;

  bool recOutput = false;    // recording is on
  bool paused = false;       // capture and timer stand still while recording stays on
  int outputRate = 44100;    // the engine's output rate, read on creation
  double duration = 0;       // seconds; `timer` advances up to it (set with the scene)
  double timer = 0;          // seconds recorded
  double maxRecTime = 3600;  // seconds; passing it stops the recording

  AudioListenerRecorder();
  ~AudioListenerRecorder() override;

  // A new, empty recording (what was captured so far is discarded).
  void StartRecording();
  // Builds the clip and puts it on "UI Root"'s voice; nothing when not recording.
  void StopRecording();
  void pause();
  void unpause();

  // The last clip this recorder made while something still holds it (the voice of "UI Root").
  engine::SoundClipPtr recorded() const { return recorded_.lock(); }
  // Samples captured in this recording so far (interleaved left/right).
  size_t capturedSamples() const { return written_.load(std::memory_order_acquire); }
  // Samples the capture had no prepared room for.
  uint64_t droppedSamples() const { return dropped_.load(std::memory_order_relaxed); }
  // Bytes held by the capture chunks.
  size_t bufferBytes() const { return chunks_.size() * kChunkSamples * sizeof(float); }

  // audio thread: one output block (taken as interleaved stereo whatever `channels` says).
  void Capture(std::span<const float> block, int channels) noexcept;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Prepare();
  void Unsubscribe();
  void ReleaseChunks();

  // main thread: every chunk handed to the capture, in the order it fills them.
  std::vector<std::unique_ptr<float[]>> chunks_;
  engine::SpscQueue<float*, 64> free_;
  int tapId_ = 0;
  uint64_t tapGraph_ = 0;
  bool recFlagStored_ = false;
  uint64_t droppedReported_ = 0;
  std::weak_ptr<engine::SoundClip> recorded_;

  // audio thread while subscribed
  float* current_ = nullptr;
  size_t currentFill_ = kChunkSamples;
  std::atomic<size_t> written_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<bool> capturing_{false};
  std::atomic<bool> capturePaused_{false};
};

}  // namespace media
