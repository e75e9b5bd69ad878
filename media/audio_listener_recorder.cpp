#include "media/audio_listener_recorder.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/audio_graph.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/store/settings_store.h"

namespace media {

AudioListenerRecorder::AudioListenerRecorder() = default;

AudioListenerRecorder::~AudioListenerRecorder() {
  capturing_.store(false);
  Unsubscribe();
}

void AudioListenerRecorder::Awake() {
  outputRate = engine::AudioListener::outputSampleRate();
  engine::SettingsStore::SetInt("hasRec", 0);
}

void AudioListenerRecorder::OnDestroy() {
  capturing_.store(false);
  Unsubscribe();
}

void AudioListenerRecorder::StartRecording() {
  capturing_.store(false);
  Unsubscribe();
  ReleaseChunks();
  dropped_.store(0);
  droppedReported_ = 0;
  recOutput = true;
  timer = 0;
  recFlagStored_ = false;
  capturePaused_.store(paused);
  Prepare();
  capturing_.store(true, std::memory_order_release);
  if (engine::AudioGraph* graph = engine::AudioGraph::Current()) {
    tapId_ = engine::AudioListener::SubscribeOutput(
        [this](std::span<const float> block, int channels) { Capture(block, channels); });
    tapGraph_ = graph->id();
    if (tapId_ == 0) engine::Log::Error("The mix recorder found no free slot on the output tap; it records silence");
  }
}

void AudioListenerRecorder::StopRecording() {
  if (!recOutput) return;
  recOutput = false;
  capturing_.store(false);
  Unsubscribe();

  // Copy chunk by chunk, freeing each as it goes, so the recording is never held twice.
  const size_t samples = capturedSamples() / 2 * 2;
  std::vector<float> data;
  data.reserve(samples);
  size_t left = samples;
  for (auto& chunk : chunks_) {
    const size_t n = std::min(left, kChunkSamples);
    data.insert(data.end(), chunk.get(), chunk.get() + n);
    left -= n;
    chunk.reset();
  }
  ReleaseChunks();
  engine::SoundClipPtr clip = engine::SoundClip::CreateFloat("recorded", std::move(data), 2, outputRate);
  recorded_ = clip;

  engine::Node* root = engine::Node::Find("UI Root");
  auto* voice = root ? root->GetComponent<engine::AudioVoice>() : nullptr;
  if (voice)
    voice->SetClip(clip);
  else
    engine::Log::Warning("The mix recorder found no voice on \"UI Root\" to hold the recording");
  clip.reset();
  engine::SettingsStore::SetInt("hasRec", 1);
  engine::Resources::UnloadUnusedAssets();
  engine::Log::Info("stoprec");
}

void AudioListenerRecorder::pause() {
  paused = true;
  capturePaused_.store(true);
}

void AudioListenerRecorder::unpause() {
  paused = false;
  capturePaused_.store(false);
}

void AudioListenerRecorder::Update() {
  capturePaused_.store(paused);
  if (recOutput) {
    if (!paused && timer < duration) timer += engine::Time::deltaTime;
    // Nothing reads "rec" but it is 0 from the first frame the ceiling is reached; one write does.
    if (timer >= duration && !recFlagStored_) {
      engine::SettingsStore::SetInt("rec", 0);
      recFlagStored_ = true;
    }
    Prepare();
    if (const uint64_t dropped = droppedSamples(); dropped > droppedReported_) {
      engine::Log::Warning("The mix recorder fell behind and lost " + std::to_string(dropped - droppedReported_) +
                           " samples");
      droppedReported_ = dropped;
    }
  }
  if (timer > maxRecTime) StopRecording();
}

void AudioListenerRecorder::Prepare() {
  while (free_.Size() < kSpareChunks) {
    // Value-initialised, so the pages are touched here and not first on the audio thread.
    auto chunk = std::make_unique<float[]>(kChunkSamples);
    float* p = chunk.get();
    if (!free_.Push(std::move(p))) break;
    chunks_.push_back(std::move(chunk));
  }
}

void AudioListenerRecorder::Unsubscribe() {
  if (tapId_ == 0) return;
  engine::AudioGraph* graph = engine::AudioGraph::Current();
  if (graph && graph->id() == tapGraph_) engine::AudioListener::UnsubscribeOutput(tapId_);
  tapId_ = 0;
}

// Only while the capture is off and unsubscribed: the main thread then owns the audio side too.
void AudioListenerRecorder::ReleaseChunks() {
  float* unused = nullptr;
  while (free_.Pop(unused)) {
  }
  chunks_.clear();
  current_ = nullptr;
  currentFill_ = kChunkSamples;
  written_.store(0);
}

void AudioListenerRecorder::Capture(std::span<const float> block, int) noexcept {
  if (!capturing_.load(std::memory_order_acquire) || capturePaused_.load(std::memory_order_relaxed)) return;
  const float* src = block.data();
  size_t left = block.size();
  size_t written = written_.load(std::memory_order_relaxed);
  while (left > 0) {
    if (currentFill_ == kChunkSamples) {
      float* next = nullptr;
      if (!free_.Pop(next)) {
        dropped_.fetch_add(left, std::memory_order_relaxed);
        break;
      }
      current_ = next;
      currentFill_ = 0;
    }
    const size_t n = std::min(left, kChunkSamples - currentFill_);
    std::memcpy(current_ + currentFill_, src, n * sizeof(float));
    currentFill_ += n;
    src += n;
    left -= n;
    written += n;
  }
  written_.store(written, std::memory_order_release);
}

}  // namespace media
