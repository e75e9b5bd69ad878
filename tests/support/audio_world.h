#pragma once
// A test world with an audio system that renders only when asked (offline), and a voice node.
#include <memory>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "support/world.h"

namespace testing_support {

class AudioWorld {
 public:
  explicit AudioWorld(engine::AudioDeviceMode mode = engine::AudioDeviceMode::Manual, std::string outPath = {});
  ~AudioWorld();

  engine::AudioSystem& audio() { return *audio_; }
  World& world() { return *world_; }
  // A new node in the test scene carrying a voice.
  engine::AudioVoice& AddVoice(const std::string& name = "Voice");
  // Renders `frames` interleaved stereo frames on this thread.
  std::vector<float> Render(size_t frames);

 private:
  std::unique_ptr<World> world_;
  engine::AudioSystem* audio_ = nullptr;
};

}  // namespace testing_support
