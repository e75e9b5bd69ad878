#pragma once
// A world for the shell's pop-ups: scene 0 a boot scene, 1 the launch scene, the menu scene
// (with a BackButton, so the stack holds the quit action) at BackButton::menuScene, whose
// builder the test adds to; a "UI Root" there; the log's lines collected.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/ui_root.h"
#include "shell/back_button.h"
#include "support/ui_world.h"

namespace shell_tests {

class ShellWorld {
 public:
  explicit ShellWorld(const std::function<void(engine::Node& root)>& build = {}) {
    shell::BackButton::Forget();
    logHandle_ = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
    world.LoadList({{"Boot", [] {}},
                    {"Launch", [] {}},
                    {"Menu",
                     [this, build] {
                       root = &engine::Node::Create("UI Root");
                       root->AddComponent<engine::UiRoot>();
                       engine::Node::Create("Back").AddComponent<shell::BackButton>();
                       if (build) build(*root);
                     }}},
                   shell::BackButton::menuScene);
  }
  ~ShellWorld() {
    logHandle_.Reset();
    engine::SceneManager::UnloadAll();
    shell::BackButton::Forget();
    engine::Input::Reset();
  }

  int LinesWith(const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // Index of the first line holding `text`, -1 when none.
  int FirstLineWith(const std::string& text) const {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  testing_support::UiWorld world;
  engine::Node* root = nullptr;
  std::vector<std::string> lines;

 private:
  engine::Subscription logHandle_;
};

}  // namespace shell_tests
