// Every shipped language on the console, its settings panel, the help tour's steps and the
// consent window: no label's text is wider or taller than its box (a label would otherwise
// shrink it or run over its neighbours), and none is cut short to fit. Each language is built and
// drawn once per screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/scenes/console_scene.h"
#include "engine/audio/audio_system.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "engine/ui/ui_canvas.h"
#include "native/consent_window.h"
#include "native/overlay_pieces.h"
#include "shell/back_button.h"
#include "support/ui_world.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;

// Labels on screen whose text does not fit their rectangle, or had to be cut short to fit it,
// one line each.
void CollectOverflows(const Node& node, const std::string& screen, std::vector<std::string>& out) {
  if (!node.activeInHierarchy()) return;
  if (const auto* label = node.GetComponent<engine::Label>();
      label && !label->autoSize && !label->text.empty() && label->FinalAlpha() > 0.01f) {
    const engine::Vec2 size = label->PrintedSize();
    const engine::Rect box = label->LocalRect();
    const std::string ellipsis = "\xE2\x80\xA6";
    const bool cut =
        label->DisplayedText().find(ellipsis) != std::string::npos && label->text.find(ellipsis) == std::string::npos;
    if (box.width > 0 && box.height > 0 && (cut || size.x > box.width + 0.5f || size.y > box.height + 0.5f)) {
      std::ostringstream line;
      line << screen << " " << node.name << (cut ? " cut" : "") << ": \"" << label->text << "\" " << size.x << " x "
           << size.y << " in " << box.width << " x " << box.height;
      out.push_back(line.str());
    }
  }
  for (const auto& child : node.children()) CollectOverflows(*child, screen, out);
}

TEST(TextFitSweep, NoLabelInAnyLanguageIsWiderThanItsBox) {
  const fs::path tables = fs::path(TWINDECK_SOURCE_DIR) / "resources" / "Localization";
  std::vector<std::string> codes;
  for (const auto& entry : fs::directory_iterator(tables)) codes.push_back(entry.path().stem().string());
  std::sort(codes.begin(), codes.end());
  std::vector<std::string> overflows;
  for (const std::string& code : codes) {
    testing_support::TempArtwork data;
    fs::create_directory_symlink(tables, fs::path(data.path()) / "Localization");
    engine::SettingsStore::DeleteAll();
    shell::BackButton::Forget();
    testing_support::UiWorld world(testing_support::World::HeadlessOptions(1.0 / 8));
    engine::AudioSystemOptions audio;
    audio.mode = engine::AudioDeviceMode::Manual;
    world.engine().AddSystem(std::make_unique<engine::AudioSystem>(audio));
    engine::Localization::SetLanguage(code);
    world.LoadList({{"Start", [] {}}, {"Launch", [] {}}, {"Console", app::BuildConsoleScene}},
                   shell::BackButton::menuScene);
    world.StepSeconds(7);  // past the first toasts
    auto sweep = [&](const std::string& screen) {
      for (Node* root : engine::SceneManager::ActiveScene()->RootNodes())
        CollectOverflows(*root, code + " " + screen, overflows);
    };
    sweep("console");
    world.Tap(*Node::Find("SettingsBtn"));
    world.StepSeconds(0.5);
    sweep("settings");
    world.Tap(*Node::Find("SettingsBtn"));
    world.StepSeconds(0.5);
    world.Tap(*Node::Find("InfoBtn"));
    for (int step = 1; step <= 3; ++step) {
      world.StepSeconds(step == 1 ? 1 : 3.4);
      sweep("tour " + std::to_string(step));
    }
    // The consent window as the desktop service opens it, with its own texts.
    engine::Node& host = Node::Create("Host");
    auto& consent = native::OpenWindow<native::ConsentWindow>(host, "ConsentWindow", [](native::ConsentWindow& w) {
      w.title = engine::Localization::Get("consent.title", "Privacy and terms");
      w.text = engine::Localization::Get("consent.baseText", "");
    });
    world.Step(2);
    CollectOverflows(consent.node(), code + " consent", overflows);
    engine::SceneManager::UnloadAll();
    shell::BackButton::Forget();
    engine::Localization::Reset();
  }
  std::string all;
  for (const std::string& line : overflows) all += line + "\n";
  EXPECT_TRUE(overflows.empty()) << all;
}

}  // namespace
