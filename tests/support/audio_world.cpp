/*
 * Builds a world whose engine takes over the audio system while audio_ keeps a plain pointer to
 * it, then loads an empty scene for AddVoice to put nodes in.
 */
#include "support/audio_world.h"

#include "engine/core/node.h"

namespace testing_support {

AudioWorld::AudioWorld(engine::AudioDeviceMode mode, std::string outPath) {
  world_ = std::make_unique<World>();
  engine::AudioSystemOptions options;
  options.mode = mode;
  options.outPath = std::move(outPath);
  audio_ = &world_->engine().AddSystem(std::make_unique<engine::AudioSystem>(options));
  world_->Load([] {});
}

AudioWorld::~AudioWorld() { world_.reset(); }

engine::AudioVoice& AudioWorld::AddVoice(const std::string& name) {
  return engine::Node::Create(name).AddComponent<engine::AudioVoice>();
}

std::vector<float> AudioWorld::Render(size_t frames) {
  // Two floats per frame, left and right: 256 frames make 512 values.
  std::vector<float> out(frames * 2);
  audio_->RenderOffline(out.data(), frames);
  return out;
}

}  // namespace testing_support
