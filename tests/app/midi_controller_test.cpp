// A controller's routed controls on the real console, and mapping files that cannot be used.
#include "console/midi_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/scenes/console_scene.h"
#include "app_test_files.h"
#include "console/headphone_cue.h"
#include "console/ui_knob.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "engine/ui/slider.h"
#include "shell/back_button.h"
#include "support/console_fixture.h"
#include "support/ui_world.h"

using engine::MidiAction;
using engine::MidiControl;
using engine::MidiDeck;
using engine::Node;

namespace {

template <typename T>
T& Get(const std::string& name) {
  Node* node = Node::Find(name);
  EXPECT_NE(node, nullptr) << name;
  return *node->GetComponent<T>();
}

class MidiControllerTest : public ::testing::Test {
 protected:
  MidiControllerTest() {
    engine::SettingsStore::DeleteAll();
    shell::BackButton::Forget();
    engine::AudioSystemOptions audio;
    audio.mode = engine::AudioDeviceMode::Manual;
    world.engine().AddSystem(std::make_unique<engine::AudioSystem>(audio));
    world.LoadList({{"Start", [] {}}, {"Launch", [] {}}, {"Console", app::BuildConsoleScene}},
                   shell::BackButton::menuScene);
    world.Step(2);
  }
  ~MidiControllerTest() override { shell::BackButton::Forget(); }

  console::MidiController& midi() { return Get<console::MidiController>("MidiControllers"); }

  testing_support::TempArtwork data;
  testing_support::UiWorld world{testing_support::World::HeadlessOptions(1.0 / 8)};
};

TEST_F(MidiControllerTest, ControlsDriveTheConsolesOwnControls) {
  const float rightVolume = Get<engine::Slider>("RightVolume").value();
  midi().Apply(MidiControl{MidiAction::Volume, MidiDeck::Left, 0, 0.25f});
  midi().Apply(MidiControl{MidiAction::Crossfader, MidiDeck::None, 0, 1.0f});
  midi().Apply(MidiControl{MidiAction::High, MidiDeck::Right, 0, 0.75f});
  midi().Apply(MidiControl{MidiAction::Cue, MidiDeck::Right, 0, 1.0f});
  midi().Apply(MidiControl{MidiAction::Cue, MidiDeck::Right, 0, 0.0f});  // the release does not toggle back
  EXPECT_FLOAT_EQ(Get<engine::Slider>("LeftVolume").value(), 0.25f);
  EXPECT_FLOAT_EQ(Get<engine::Slider>("RightVolume").value(), rightVolume) << "the other deck's fader stays";
  EXPECT_FLOAT_EQ(Get<engine::Slider>("CrossFade").value(), 1.0f);
  EXPECT_FLOAT_EQ(Get<console::UIKnob>("RightHighKnob").value(), 0.75f);
  EXPECT_FLOAT_EQ(Get<console::UIKnob>("LeftHighKnob").value(), 0.5f);
  EXPECT_TRUE(Get<console::HeadphoneCue>("Mixer").cued(false));
  EXPECT_FALSE(Get<console::HeadphoneCue>("Mixer").cued(true));
}

TEST_F(MidiControllerTest, AMappingThatCannotBeUsedIsNamedAndThePreviousOneStays) {
  app_tests::TempFolder folder;
  app_tests::WriteFile(folder / "good.json", "{\"mappings\": [{\"action\": \"crossfader\", \"cc\": 8}]}\n");
  app_tests::WriteFile(folder / "bad.json",
                       "{\n  \"mappings\": [\n    {\"action\": \"crossfader\", \"cc\": 8},\n    {\"action\": \"spin\", "
                       "\"cc\": 9}\n  ]\n}\n");
  std::string warning;
  auto subscription =
      engine::Log::messageReceived.Subscribe([&](const std::string& text, const std::string&, engine::LogLevel level) {
        if (level == engine::LogLevel::Warning) warning = text;
      });
  ASSERT_TRUE(midi().LoadMapping(folder / "good.json"));
  EXPECT_FALSE(midi().LoadMapping(folder / "bad.json"));
  EXPECT_NE(warning.find(folder / "bad.json:4: unknown action \"spin\""), std::string::npos) << warning;
  ASSERT_EQ(midi().router().mapping().bindings().size(), 1u);
  EXPECT_EQ(midi().router().mapping().bindings()[0].number, 8);
}

TEST_F(MidiControllerTest, LedsFollowTheStateTheyShowAndAreSentOnlyWhenItChanges) {
  app_tests::TempFolder folder;
  app_tests::WriteFile(folder / "leds.json",
                       "{\"mappings\": [\n"
                       "  {\"action\": \"cue\", \"deck\": \"left\", \"channel\": 2, \"note\": 37, \"led\": true},\n"
                       "  {\"action\": \"cue\", \"deck\": \"right\", \"note\": 38},\n"
                       "  {\"action\": \"play\", \"deck\": \"left\", \"note\": 36, \"led\": true}\n"
                       "]}\n");
  ASSERT_TRUE(midi().LoadMapping(folder / "leds.json"));
  auto first = midi().LedChanges();
  ASSERT_EQ(first.size(), 2u) << "every LED once, dark";
  EXPECT_EQ(first[0].status, 0x91);
  EXPECT_EQ(first[0].data1, 37);
  EXPECT_EQ(first[0].data2, 0);
  EXPECT_TRUE(midi().LedChanges().empty());
  midi().Apply(MidiControl{MidiAction::Cue, MidiDeck::Left, 0, 1.0f});
  const auto lit = midi().LedChanges();
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0].data1, 37);
  EXPECT_EQ(lit[0].data2, 127);
}

}  // namespace
