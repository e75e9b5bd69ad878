/*
 * Builds one node holding a voice and a small component that drives it. On start the component
 * writes the effect values to the right deck's mixer group, loads the demo folder's clips, then
 * routes the voice to that group and plays the first clip.
 */
#include "app/scenes/audio_demo_scene.h"

#include "engine/audio/audio_voice.h"
#include "engine/audio/clip_folder_load.h"
#include "engine/audio/mixer_params.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace app {
namespace {

constexpr const char* kDemoFolder = "Snd/preset4";

// Sets the deck chain once the mixer runs (the audio system starts before the first frame).
class AudioDemo : public engine::Component {
 public:
  void Start() override {
    const char* deck = engine::MixerParams::kRightGroup;
    const struct {
      const char* parameter;
      float value;
    } settings[] = {{"Pitch", 1.0f}, {"Flange", 0.4f}, {"Echo", 0.35f}, {"Distor", 0.15f},
                    {"Low", 1.4f},   {"Mid", 0.8f},    {"High", 1.2f}};
    // Set before Play, so the clip's first samples already meet these values.
    for (const auto& s : settings) engine::MixerParams::SetFloat(deck, s.parameter, s.value);

    auto clips = engine::LoadAllClips(kDemoFolder);
    // A null first entry counts as an empty folder, even if later entries hold clips.
    if (clips.empty() || !clips.front()) {
      engine::Log::Warning(std::string("Audio demo: no clips in \"") + kDemoFolder + "\"");
      return;
    }
    auto* voice = GetComponent<engine::AudioVoice>();
    voice->SetOutputGroup(deck);
    voice->SetClip(clips.front());
    voice->Play();
    engine::Log::Info("Audio demo: playing \"" + clips.front()->name() + "\" through the right deck's effects");
  }
};

}  // namespace

void BuildAudioDemoScene() {
  engine::Node& node = engine::Node::Create("AudioDemo");
  // Start uses this voice without a null check, so both components must share the node.
  node.AddComponent<engine::AudioVoice>();
  node.AddComponent<AudioDemo>();
}

}  // namespace app
