/*
 * Keeps a deck's tempo in step with the clip on its voice. Update spots a clip change, drops the
 * old result and asks the worker for a new one, then polls the worker and shows the tempo at the
 * current playback rate. Awake has to run first, since Update does nothing without a worker.
 */
#include "console/deck_tempo.h"

#include <cstdio>
#include <filesystem>

#include "engine/analysis/analysis_cache.h"
#include "engine/analysis/analysis_worker.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"

namespace console {

namespace {
std::string& CacheFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

void DeckTempo::SetCacheFolder(std::string folder) { CacheFolder() = std::move(folder); }

// Defined here, where AnalysisWorker is a complete type, because the header only declares it and
// the unique_ptr member needs it whole to delete it.
DeckTempo::DeckTempo() = default;
DeckTempo::~DeckTempo() = default;

std::string DeckTempo::TempoText(const engine::TrackAnalysis& analysis, double rate) {
  if (!analysis.hasTempo()) return kNoTempo;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f BPM", analysis.bpm * rate);
  return text;
}

double DeckTempo::PlaybackRate() const {
  const auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
  if (!voice) return 1.0;
  float group = 1.0f;
  if (!voice->outputGroup().GetFloat("Pitch", group)) group = 1.0f;
  return double(voice->tempo()) * group;
}

void DeckTempo::Awake() {
  const std::string& folder = CacheFolder();
  const std::string cache =
      folder.empty() ? std::string() : (std::filesystem::path(folder) / engine::AnalysisCache::kFileName).string();
  worker_ = std::make_unique<engine::AnalysisWorker>(cache);
}

void DeckTempo::OnDestroy() { worker_.reset(); }

void DeckTempo::Show(const std::string& text) {
  if (bpmText && bpmText->text != text) bpmText->text = text;
}

void DeckTempo::Update() {
  if (!worker_) return;
  const auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
  const engine::SoundClipPtr clip = voice ? voice->clip() : nullptr;
  // With no clip, hadClip_ decides: clip_ is weak, and an expired one looks the same as one never
  // set.
  const bool changed = clip ? (clip_.expired() || clip_.lock() != clip) : hadClip_;
  if (changed) {
    hadClip_ = clip != nullptr;
    clip_ = clip;
    // Cleared before the new request, so that analysis() returns null instead of the previous
    // track's result.
    known_ = false;
    analysis_ = {};
    analysing_ = clip != nullptr;
    if (clip) {
      worker_->Request(clip);
      Show(kAnalysing);
    } else {
      worker_->Cancel();
      Show("");
    }
  }
  if (auto result = worker_->Poll()) {
    analysing_ = false;
    known_ = true;
    analysis_ = std::move(result->analysis);
    if (!analysis_.hasTempo()) engine::Log::Info(nodeName() + ": no tempo for the track (" + analysis_.error + ")");
    if (const engine::SoundClipPtr analysedClip = clip_.lock()) analysed.Raise(analysedClip, analysis_);
  }
  // Formatted again each frame because the rate can move: 128 BPM at a rate of 1.05 reads "134.4
  // BPM".
  if (known_) Show(TempoText(analysis_, PlaybackRate()));
}

}  // namespace console
