// The settings panel's headphone output mode and devices, stored and used at the next start,
// and the command line's --audio above them.
#include "app/stored_audio_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_runner.h"
#include "app/scenes/console_scene.h"
#include "console/headphone_cue.h"
#include "console/output_device_picker.h"
#include "console_start.h"
#include "engine/audio/audio_system.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "engine/ui/label.h"
#include "shell/back_button.h"
#include "support/console_fixture.h"
#include "support/ui_world.h"

namespace {

using engine::AudioDeviceMode;
using engine::Node;

// Finds a console node by name and returns its live component, so what a test does to it acts on
// the running console. The scene must already be loaded, and the node must carry a T.
template <typename T>
T& Get(const std::string& name) {
  Node* node = Node::Find(name);
  EXPECT_NE(node, nullptr) << name;
  return *node->GetComponent<T>();
}

// The start of a run with these arguments after the stored settings.
engine::AudioSystemOptions StartWith(std::vector<std::string> args) {
  // The program's name takes the first place, as in a real argv, so the parser sees the given
  // arguments from index 1.
  args.insert(args.begin(), "twindeck");
  // These pointers lead into the strings of args, so they are taken after the insert, which may
  // move the strings.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  app::AppOptions options;
  EXPECT_EQ(app::ParseCommandLine(int(argv.size()), argv.data(), options), -1);
  // Applied after parsing, so that a mode given on the command line is already known and can win
  // over the stored one.
  app::ApplyStoredAudioOutput(options.engine);
  return engine::AudioSystemOptions::FromEngine(options.engine);
}

class StoredAudioOutputTest : public ::testing::Test {
 protected:
  StoredAudioOutputTest() {
    // The store is emptied before the console starts, so settings left by an earlier test cannot
    // shift the first mode or device.
    engine::SettingsStore::DeleteAll();
    shell::BackButton::Forget();
    testing_support::StartConsole(world);
    world.Step(2);
  }
  ~StoredAudioOutputTest() override { shell::BackButton::Forget(); }

  testing_support::TempArtwork data;
  testing_support::UiWorld world{testing_support::World::HeadlessOptions(1.0 / 8)};
};

TEST_F(StoredAudioOutputTest, TheModeSwitchChoosesTheNextStartsBackendUnlessTheCommandLineDoes) {
  auto& cue = Get<console::HeadphoneCue>("Mixer");
  struct Step {
    std::string caption;
    AudioDeviceMode atStart;
  };
  // The rows follow the switch's own order from an empty store: four presses go once round and end
  // at OFF. Split and off both expect Auto, so only the two-card and jack modes ask for a backend
  // of their own.
  const std::vector<Step> steps = {{"PHONES: SPLIT", AudioDeviceMode::Auto},
                                   {"PHONES: 2 CARDS", AudioDeviceMode::TwoDevices},
                                   {"PHONES: JACK", AudioDeviceMode::Jack},
                                   {"PHONES: OFF", AudioDeviceMode::Auto}};
  for (const Step& step : steps) {
    cue.NextMode();
    EXPECT_EQ(cue.modeLabel->text, step.caption);
    EXPECT_EQ(StartWith({}).mode, step.atStart) << step.caption;
    EXPECT_EQ(StartWith({"--audio", "sdl"}).mode, AudioDeviceMode::Sdl) << step.caption;
    EXPECT_EQ(StartWith({"--audio", "null"}).mode, AudioDeviceMode::Null) << step.caption;
    // Headless means no sound card, whatever is stored.
    EXPECT_EQ(StartWith({"--headless"}).mode, AudioDeviceMode::Auto) << step.caption;
  }
  // The loop left the switch at OFF, so two presses pass SPLIT and reach 2 CARDS.
  cue.NextMode();
  cue.NextMode();
  EXPECT_EQ(StartWith({}).mode, AudioDeviceMode::TwoDevices);
  EXPECT_EQ(StartWith({"--audio", "jack"}).mode, AudioDeviceMode::Jack);
}

TEST_F(StoredAudioOutputTest, TheCardsAreStoredByNameAndReachTheAudioSystem) {
  auto& picker = Get<console::OutputDevicePicker>("SettingsPanel");
  engine::SettingsStore::SetString(console::OutputDevicePicker::kMasterKey, "Desk card");
  engine::SettingsStore::SetString(console::OutputDevicePicker::kPhonesKey, "USB headset");
  // Only the mode comes from the command line here; both card names must still come from the
  // store.
  const engine::AudioSystemOptions options = StartWith({"--audio", "two-devices"});
  EXPECT_EQ(options.mode, AudioDeviceMode::TwoDevices);
  EXPECT_EQ(options.masterDevice, "Desk card");
  EXPECT_EQ(options.phonesDevice, "USB headset");
  // A stored card that is gone steps to the first one there (headless: none), then the default.
  picker.NextPhones();
  EXPECT_EQ(picker.phonesLabel->text, "CUE: DEFAULT");
  EXPECT_EQ(StartWith({}).phonesDevice, "");
  // Stepping the headphone card leaves the main card's stored name as it was.
  EXPECT_EQ(picker.masterLabel->text, "MAIN: Desk card");
}

}  // namespace
