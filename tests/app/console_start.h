#pragma once
// The console as the scene tests open it: an audio system the test renders itself, and the console
// at its place after the launch scene, where the back key's last action is to quit.
#include <memory>

#include "app/scenes/console_scene.h"
#include "engine/audio/audio_system.h"
#include "shell/back_button.h"
#include "support/world.h"

namespace testing_support {

inline void StartConsole(World& world) {
  engine::AudioSystemOptions audio;
  audio.mode = engine::AudioDeviceMode::Manual;
  world.engine().AddSystem(std::make_unique<engine::AudioSystem>(audio));
  world.LoadList({{"Start", [] {}}, {"Launch", [] {}}, {"Console", app::BuildConsoleScene}},
                 shell::BackButton::menuScene);
}

}  // namespace testing_support
