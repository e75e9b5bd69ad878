#pragma once
// Records the master output (every deck, pad and effect after the mixer) while recording is on
// and, when it stops, leaves it as the clip "recorded" (2 channels at the output rate) on the voice
// of the node "UI Root". Put it on the node that carries the scene's audio listener.
//
// Threads: the output tap calls Capture on the audio thread; everything else is main thread.
// The audio thread never allocates: StartRecording reserves address space for the longest
// recording (maxRecTime plus a margin) in one buffer, and every frame the main thread makes the
// next kHeadroomSeconds of it resident ahead of the capture, so a main thread that stalls for
// seconds costs nothing (past the headroom the kernel supplies pages as they are written). Only
// samples beyond the reservation are dropped, counted and reported.
// At stop the buffer becomes the clip as it is (trimmed to what it holds, never copied), so a
// recording's memory is its float size plus the headroom.
// With `journalFolders` set, the recording is also written to a journal file as it is made
// (RecordingJournal) and the buffer lets go of what is on disk, so memory stays bounded and a
// crash loses at most the last seconds; the clip then reads its 16-bit samples from that file
// and is a take the writer saves by moving the file (RecordedTakes).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/sample_buffer.h"
#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "media/recording_journal.h"

namespace media {

class AudioListenerRecorder : public engine::Component {
 public:
  static constexpr double kHeadroomSeconds = 3;
  // Room past maxRecTime: the automatic stop comes at the first frame after it.
  static constexpr double kMarginSeconds = 10;

  bool recOutput = false;    // recording is on
  bool paused = false;       // capture and timer stand still while recording stays on
  int outputRate = 44100;    // the engine's output rate, read on creation
  double duration = 0;       // seconds; `timer` advances up to it (set with the scene)
  double timer = 0;          // seconds recorded
  double maxRecTime = 3600;  // seconds; passing it stops the recording
  // Folders tried in order for the recording's journal; empty (or none takes it): in memory only.
  std::vector<std::string> journalFolders;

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
  // Samples the capture had no prepared room for, or that never reached the journal.
  uint64_t droppedSamples() const { return dropped_.load(std::memory_order_relaxed); }
  // The running recording's journal, or null.
  const RecordingJournal* journal() const { return journal_.get(); }
  // Samples of the running recording not yet on disk (all of them without a journal).
  size_t unjournalledSamples() const { return capturedSamples() - (journal_ ? journal_->journalled() : 0); }
  // Bytes of the capture buffer made resident so far.
  size_t bufferBytes() const { return populated_ * sizeof(float); }
  // Samples the capture buffer has room for in this recording.
  size_t capacitySamples() const { return buffer_.size(); }

  // audio thread: one output block (taken as interleaved stereo whatever `channels` says).
  void Capture(std::span<const float> block, int channels) noexcept;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Prepare();
  void Unsubscribe();
  void ReleaseBuffer();
  void OpenJournal();
  engine::SoundClipPtr FinishJournal(size_t total);

  // Written by the audio thread while capturing; the main thread only populates ahead of it
  // and takes it over once the capture is unsubscribed.
  engine::SampleBuffer<float> buffer_;
  size_t populated_ = 0;  // main thread: samples made resident
  int tapId_ = 0;
  uint64_t tapGraph_ = 0;
  bool recFlagStored_ = false;
  uint64_t droppedReported_ = 0;
  std::weak_ptr<engine::SoundClip> recorded_;
  std::unique_ptr<RecordingJournal> journal_;

  // audio thread while subscribed
  float* data_ = nullptr;
  size_t capacity_ = 0;
  std::atomic<size_t> written_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<bool> capturing_{false};
  std::atomic<bool> capturePaused_{false};
};

}  // namespace media
