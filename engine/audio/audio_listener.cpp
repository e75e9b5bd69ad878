/*
 * Passes static calls on to the current AudioGraph, looked up anew on each call, so no pointer to
 * a graph is held here. With no graph, setters do nothing and getters return a fixed value. The
 * count of recorders is the exception: it lives in this file and changes whether or not a graph
 * exists.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>

#include "engine/audio/audio_graph.h"
#include "engine/audio/frequency_analyzer.h"

namespace engine {

bool AudioListener::pause() {
  AudioGraph* g = AudioGraph::Current();
  return g && g->paused();
}

void AudioListener::SetPause(bool paused) {
  if (AudioGraph* g = AudioGraph::Current()) g->SetPaused(paused);
}

namespace {
int g_recorders = 0;  // main thread
}  // namespace

bool AudioListener::deviceMuted() {
  AudioGraph* g = AudioGraph::Current();
  return g && g->deviceMuted();
}

void AudioListener::SetDeviceMuted(bool muted) {
  if (AudioGraph* g = AudioGraph::Current()) g->SetDeviceMuted(muted);
}

// Two starts and one stop leave 1, so the output still counts as recorded. A stop at 0 stays at 0,
// so the next start gives 1.
void AudioListener::SetOutputRecorded(bool recorded) { g_recorders = std::max(0, g_recorders + (recorded ? 1 : -1)); }

bool AudioListener::outputRecorded() { return g_recorders > 0; }

void AudioListener::GetSpectrumData(std::span<float> out, int channel) {
  AudioGraph* g = AudioGraph::Current();
  if (!g) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  FrequencyAnalyzer::Compute(g->masterSpectrum(), channel, out);
}

int AudioListener::SubscribeOutput(OutputTapCallback callback) {
  AudioGraph* g = AudioGraph::Current();
  return g ? g->tap().Subscribe(std::move(callback)) : 0;
}

void AudioListener::UnsubscribeOutput(int id) {
  if (AudioGraph* g = AudioGraph::Current()) g->tap().Unsubscribe(id);
}

int AudioListener::outputSampleRate() {
  AudioGraph* g = AudioGraph::Current();
  return g ? g->sampleRate() : 44100;
}

}  // namespace engine
