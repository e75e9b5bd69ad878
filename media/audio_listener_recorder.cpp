/*
 * Records the mixed audio output into a large reserved float buffer and turns it into a stereo
 * clip. The audio side only copies blocks in Capture, while the main thread reserves and populates
 * memory, tracks time and starts or stops the take. A journal, when a folder accepts one, writes
 * the samples to a file that then backs the clip; otherwise the buffer itself becomes the clip.
 * The two sides meet in atomics, so capture must be switched off and unsubscribed before the
 * buffer is released.
 */
#include "media/audio_listener_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/audio/audio_graph.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/store/settings_store.h"
#include "media/recorded_takes.h"
#include "media/save_wav.h"

namespace media {
namespace {

// A day of recording at most, whatever maxRecTime says (address space only).
constexpr double kMaxReserveSeconds = 24 * 3600;
// Where the system will not promise that much address space.
constexpr double kFallbackReserveSeconds = 3600;

}  // namespace

AudioListenerRecorder::AudioListenerRecorder() = default;

// The tap's callback holds a pointer to this object, so it must be gone before the members are.
// Unsubscribe does nothing when OnDestroy has already run it.
AudioListenerRecorder::~AudioListenerRecorder() {
  capturing_.store(false);
  Unsubscribe();
}

void AudioListenerRecorder::Awake() {
  // Taken once and then used for the buffer size, the journal and the clip, so all of them agree
  // on one rate.
  outputRate = engine::AudioListener::outputSampleRate();
  engine::SettingsStore::SetInt("hasRec", 0);
}

void AudioListenerRecorder::OnDestroy() {
  if (recOutput) engine::AudioListener::SetOutputRecorded(false);
  recOutput = false;
  capturing_.store(false);
  Unsubscribe();
  // The rest goes to the journal, which stays on disk for the next start to recover.
  if (journal_) {
    // Samples of two channels alternate, so the count is rounded down to whole pairs: 1001 becomes
    // 1000.
    journal_->Finish(capturedSamples() / 2 * 2);
    journal_.reset();
  }
}

void AudioListenerRecorder::StartRecording() {
  capturing_.store(false);
  Unsubscribe();
  // A recording started over: what it had journalled goes with what it had captured.
  if (journal_) {
    journal_->Finish(0);
    // TakeFile passes the descriptor to this code, which therefore has to close it before the file
    // is unlinked.
    if (const int fd = journal_->TakeFile(); fd >= 0) ::close(fd);
    ::unlink(journal_->path().c_str());
    journal_.reset();
  }
  ReleaseBuffer();
  // The automatic stop comes only when the timer can pass maxRecTime; else the button ends it.
  const double wanted = duration > maxRecTime ? std::clamp(maxRecTime, 0.0, kMaxReserveSeconds) : kMaxReserveSeconds;
  // A refused reservation is tried once more with at most an hour. At 48000 Hz a day takes 86400 *
  // 48000 * 2 floats, about 33 GB of address space before the margin; an hour takes about 1.4 GB.
  for (const double seconds : {wanted, std::min(wanted, kFallbackReserveSeconds)}) {
    try {
      buffer_ = engine::SampleBuffer<float>::Reserved(size_t((seconds + kMarginSeconds) * outputRate) * 2);
      break;
    } catch (const std::bad_alloc&) {
      engine::Log::Error("The mix recorder could not reserve room for " + std::to_string(int(seconds)) +
                         " seconds of recording");
    }
  }
  // If both attempts failed, this is null with capacity 0: no journal is opened, and Capture
  // counts incoming samples as dropped.
  data_ = buffer_.data();
  capacity_ = buffer_.size();
  OpenJournal();
  dropped_.store(0);
  droppedReported_ = 0;
  if (!recOutput) engine::AudioListener::SetOutputRecorded(true);
  recOutput = true;
  timer = 0;
  recFlagStored_ = false;
  // Copied before capture begins, so a recording started while paused stays silent from its first
  // block.
  capturePaused_.store(paused);
  Prepare();
  // The release store publishes data_, capacity_ and the populated memory set up above; Capture's
  // acquire load pairs with it. Setting the flag earlier could expose a half-prepared buffer.
  capturing_.store(true, std::memory_order_release);
  if (engine::AudioGraph* graph = engine::AudioGraph::Current()) {
    tapId_ = engine::AudioListener::SubscribeOutput(
        [this](std::span<const float> block, int channels) { Capture(block, channels); });
    // A tap id means something only within its own graph, so the graph's id is kept for the check
    // in Unsubscribe.
    tapGraph_ = graph->id();
    if (tapId_ == 0) engine::Log::Error("The mix recorder found no free slot on the output tap; it records silence");
  }
  if (journal_) journal_->Start(buffer_, written_);
}

void AudioListenerRecorder::OpenJournal() {
  journal_.reset();
  if (journalFolders.empty() || !buffer_.data()) return;
  const std::string name = SaveWav::FileName("rec_", std::time(nullptr));
  // Folders are tried in order and the first that opens the file wins; each refusal is only a
  // warning, because the recording can still live in memory.
  for (const std::string& folder : journalFolders) {
    auto journal = std::make_unique<RecordingJournal>();
    if (journal->Open((std::filesystem::path(folder) / name).string(), outputRate, 2)) {
      engine::Log::Info("Recording to " + journal->path());
      journal_ = std::move(journal);
      return;
    }
    engine::Log::Warning("The recording cannot be written to " + folder + ": " + journal->error());
  }
  engine::Log::Error("The recording is kept in memory only: no folder takes its file");
}

// The journal's file becomes the clip: its samples are read from disk when touched.
engine::SoundClipPtr AudioListenerRecorder::FinishJournal(size_t total) {
  const bool complete = journal_->Finish(total);
  // With 10000 samples captured and 9001 journalled, 9000 are usable and 1000 are reported as
  // lost.
  const size_t onDisk = std::min(total, journal_->journalled() / 2 * 2);
  if (!complete) {
    engine::Log::Error("The recording could not all be written to " + journal_->path() + ": " + journal_->error() +
                       "; " + std::to_string(total - onDisk) + " samples are lost");
    dropped_.fetch_add(total - onDisk);
  }
  const std::string path = journal_->path();
  // The descriptor is taken out before the journal is destroyed, because the mapping below needs
  // it.
  const int fd = journal_->TakeFile();
  journal_.reset();
  try {
    engine::SoundClipPtr clip = engine::SoundClip::CreatePcm16(
        "recorded", engine::SampleBuffer<int16_t>::MapFile(fd, SaveWav::headerSize, onDisk), 2, outputRate);
    RecordedTakes::Add(clip, path, fd);
    return clip;
  } catch (const std::bad_alloc&) {
    engine::Log::Error("The recording in " + path + " could not be opened; the next start recovers it");
    ::close(fd);
    // An empty clip, so StopRecording carries on with a valid object.
    return engine::SoundClip::Create("recorded", 0, 2, outputRate);
  }
}

void AudioListenerRecorder::StopRecording() {
  // The timer keeps its value after an automatic stop, so Update calls this again on later frames;
  // those calls end here.
  if (!recOutput) return;
  recOutput = false;
  engine::AudioListener::SetOutputRecorded(false);
  capturing_.store(false);
  Unsubscribe();

  engine::SoundClipPtr clip;
  if (journal_) {
    clip = FinishJournal(capturedSamples() / 2 * 2);
    ReleaseBuffer();
  } else {
    // The capture's own buffer becomes the clip: trimmed to what it holds, never copied.
    engine::SampleBuffer<float> data = std::move(buffer_);
    // The sample count must be read before ReleaseBuffer sets it back to zero.
    data.Shrink(capturedSamples() / 2 * 2);
    ReleaseBuffer();
    clip = engine::SoundClip::CreateFloat("recorded", std::move(data), 2, outputRate);
  }
  recorded_ = clip;

  engine::Node* root = engine::Node::Find("UI Root");
  auto* voice = root ? root->GetComponent<engine::AudioVoice>() : nullptr;
  if (voice)
    voice->SetClip(clip);
  else
    engine::Log::Warning("The mix recorder found no voice on \"UI Root\" to hold the recording");
  // Dropped before the unload below, so this local reference is not what keeps the clip in use.
  clip.reset();
  engine::SettingsStore::SetInt("hasRec", 1);
  engine::Resources::UnloadUnusedAssets();
  engine::Log::Info("stoprec");
}

void AudioListenerRecorder::pause() {
  paused = true;
  // Capture reads this atomic copy instead of the plain member. Update mirrors it every frame as
  // well, which picks up code that sets paused directly.
  capturePaused_.store(true);
}

void AudioListenerRecorder::unpause() {
  paused = false;
  capturePaused_.store(false);
}

void AudioListenerRecorder::Update() {
  capturePaused_.store(paused);
  if (recOutput) {
    // The timer halts at the first value that reaches duration. With duration 300 and maxRecTime
    // 120 it passes 120 and the recording stops itself; with duration 60 it stays near 60 and the
    // recording waits for StopRecording.
    if (!paused && timer < duration) timer += engine::Time::deltaTime;
    // Nothing reads "rec" but it is 0 from the first frame the ceiling is reached; one write does.
    if (timer >= duration && !recFlagStored_) {
      engine::SettingsStore::SetInt("rec", 0);
      recFlagStored_ = true;
    }
    Prepare();
    // Reports only the growth since the last warning: totals of 500 and then 800 log 500 and 300.
    if (const uint64_t dropped = droppedSamples(); dropped > droppedReported_) {
      engine::Log::Warning("The mix recorder fell behind and lost " + std::to_string(dropped - droppedReported_) +
                           " samples");
      droppedReported_ = dropped;
    }
  }
  if (timer > maxRecTime) StopRecording();
}

// Keeps memory ready ahead of the capture, so the audio side does not have to wait for it. With
// 100000 samples captured, 96000 ahead and 150000 populated, it populates 150000 to 196000. The
// target is capped at the buffer's size.
void AudioListenerRecorder::Prepare() {
  const size_t ahead = size_t(kHeadroomSeconds * outputRate) * 2;
  const size_t target = std::min(capturedSamples() + ahead, buffer_.size());
  if (target <= populated_) return;
  buffer_.Populate(populated_, target);
  populated_ = target;
}

void AudioListenerRecorder::Unsubscribe() {
  if (tapId_ == 0) return;
  engine::AudioGraph* graph = engine::AudioGraph::Current();
  // When the graph has been replaced, the old id could belong to someone else's tap in the new
  // one, so it is only forgotten.
  if (graph && graph->id() == tapGraph_) engine::AudioListener::UnsubscribeOutput(tapId_);
  tapId_ = 0;
}

// Only while the capture is off and unsubscribed: the main thread then owns the audio side too.
void AudioListenerRecorder::ReleaseBuffer() {
  buffer_ = {};
  populated_ = 0;
  data_ = nullptr;
  capacity_ = 0;
  written_.store(0);
}

// Runs on the audio side and neither locks nor allocates. With 1000 samples of room, 900 written
// and a block of 256, it copies 100 and counts 156 as dropped. Paused blocks are skipped without
// being counted.
void AudioListenerRecorder::Capture(std::span<const float> block, int) noexcept {
  if (!capturing_.load(std::memory_order_acquire) || capturePaused_.load(std::memory_order_relaxed)) return;
  const size_t written = written_.load(std::memory_order_relaxed);
  const size_t n = std::min(block.size(), capacity_ - written);
  if (n > 0) std::memcpy(data_ + written, block.data(), n * sizeof(float));
  if (n < block.size()) dropped_.fetch_add(block.size() - n, std::memory_order_relaxed);
  // Stored with release after the copy, so a reader that loads the count with acquire also sees
  // the samples it covers.
  written_.store(written + n, std::memory_order_release);
}

}  // namespace media
