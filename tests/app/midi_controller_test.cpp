// A controller's routed controls on the real console, and mapping files that cannot be used.
#include "console/midi_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../engine/audio/jack_test_server.h"
#include "../engine/midi/fake_midi_controller.h"
#include "app/scenes/console_scene.h"
#include "app_test_files.h"
#include "console/beat_looper.h"
#include "console/debug_counters.h"
#include "console/deck_sync.h"
#include "console/deck_tempo.h"
#include "console/disk_control.h"
#include "console/headphone_cue.h"
#include "console/jog_wheel.h"
#include "console/pad.h"
#include "console/tempo_fader.h"
#include "console/ui_knob.h"
#include "console_start.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "shell/back_button.h"
#include "support/beat_signal.h"
#include "support/console_fixture.h"
#include "support/ui_world.h"

using engine::MidiAction;
using engine::MidiControl;
using engine::MidiDeck;
using engine::MidiMessage;
using engine::Node;

namespace {

// A node of that name with a component T has to be in the current scene: EXPECT only prints the
// name before the pointer is used. The search runs afresh on each call, so a reference taken
// before a scene load must be fetched again after it.
template <typename T>
T& Get(const std::string& name) {
  Node* node = Node::Find(name);
  EXPECT_NE(node, nullptr) << name;
  return *node->GetComponent<T>();
}

console::Pad* PadNumber(int n) {
  for (const auto& child : Node::Find("Pads1")->children())
    if (auto* pad = child->GetComponent<console::Pad>(); pad && pad->padNum == n) return pad;
  return nullptr;
}

class MidiControllerTest : public ::testing::Test {
 protected:
  // The mapping files, the persistent path and the emptied settings have to be in place before
  // StartConsole, since the console takes up its mapping as it starts.
  MidiControllerTest() {
    // The shipped mappings where the app finds them, and a persistent folder of the test's own.
    std::filesystem::create_directories(data.path() + "/Controllers");
    std::filesystem::copy(std::string(TWINDECK_SOURCE_DIR) + "/resources/Controllers", data.path() + "/Controllers");
    engine::Paths::SetPersistentDataPath(persistent.path());
    engine::SettingsStore::DeleteAll();
    shell::BackButton::Forget();
    testing_support::StartConsole(world);
    world.Step(2);
  }
  // The persistent path is shared by the whole process, so the next test must not inherit a path
  // into this test's temporary folder.
  ~MidiControllerTest() override {
    shell::BackButton::Forget();
    engine::Paths::SetPersistentDataPath(previousPersistent);
  }

  console::MidiController& midi() { return Get<console::MidiController>("MidiControllers"); }
  // Each message is a status and two data bytes. The low four bits of a note or control status are
  // the channel counted from zero, so 0x91 is a note on for channel 2. The messages go straight to
  // Receive, in order, without a device.
  void Send(const std::vector<MidiMessage>& messages) {
    for (const MidiMessage& m : messages) midi().Receive(m);
  }
  // A twelve-second beat on the deck, playing.
  console::DiskControl& PlayingDeck(const std::string& side) {
    Get<engine::AudioVoice>(side + "Disk").SetClip(testing_support::BeatClip({}));
    auto& disk = Get<console::DiskControl>(side + "Disk");
    // Note 36 toggles play, so it is sent only to a stopped deck; a playing one would be stopped
    // by it.
    if (!disk.isPlaying) Send({{uint8_t(side == "Left" ? 0x90 : 0x91), 36, 127}});
    return disk;
  }

  const std::string previousPersistent = engine::Paths::PersistentDataPath();
  app_tests::TempFolder persistent;
  testing_support::TempArtwork data;
  // Declared after the two folders, so it is destroyed before them and the console is gone before
  // its files are.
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
  // The unknown action stands on the fourth line of this text, which is the number the warning has
  // to carry after the file name.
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
  // Two of the three entries ask for an LED, so the right deck's cue must not appear among the
  // changes.
  app_tests::WriteFile(folder / "leds.json",
                       "{\"mappings\": [\n"
                       "  {\"action\": \"cue\", \"deck\": \"left\", \"channel\": 2, \"note\": 37, \"led\": true},\n"
                       "  {\"action\": \"cue\", \"deck\": \"right\", \"note\": 38},\n"
                       "  {\"action\": \"play\", \"deck\": \"left\", \"note\": 36, \"led\": true}\n"
                       "]}\n");
  ASSERT_TRUE(midi().LoadMapping(folder / "leds.json"));
  auto first = midi().LedChanges();
  ASSERT_EQ(first.size(), 2u) << "every LED once, dark";
  // Channel 2 in the mapping is sent as 0x90 + (2 - 1) = 0x91.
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

// The shipped generic mapping: the left deck on channel 1, the right on 2, the crossfader and the
// pads on 3. Each control moved as the hardware sends it reaches the console's own control.
TEST_F(MidiControllerTest, EveryKindOfActionActsOnTheConsoleAsAFingerWould) {
  ASSERT_EQ(midi().router().mapping().name(), "Generic two-deck controller");
  std::string syncMessage, loopMessage;
  auto syncSaid =
      Get<console::DeckSync>("LeftSyncBtn").message.Subscribe([&](const std::string& m) { syncMessage = m; });
  auto loopSaid =
      Get<console::BeatLooper>("RightDeck").message.Subscribe([&](const std::string& m) { loopMessage = m; });
  // done must be false before the messages and true one step after them, so a control that already
  // stood at its target cannot pass by itself.
  struct Case {
    const char* what;
    std::vector<MidiMessage> messages;
    std::function<bool()> done;
  };
  // A fine control sends its high seven bits on control n and its low seven on n + 32, as with 0
  // and 32 or 8 and 40 below. Here 0x40 and 0x11 give 64 * 128 + 17 = 8209, and 8209 / 16383 is
  // about 0.501.
  const float tempo14 = float((0x40 << 7) | 0x11) / 16383.0f;
  // The rows share one console and run in order, so each leaves its effect behind for the next:
  // the first starts the left deck, and no later row sends that play note again.
  const Case cases[] = {
      {"play", {{0x90, 36, 127}, {0x80, 36, 0}}, [] { return Get<console::DiskControl>("LeftDisk").isPlaying; }},
      {"cue", {{0x91, 37, 127}, {0x81, 37, 0}}, [] { return Get<console::HeadphoneCue>("Mixer").cued(false); }},
      {"sync, a tap", {{0x90, 38, 127}, {0x80, 38, 0}}, [&] { return !syncMessage.empty(); }},
      {"tempo, both halves",
       {{0xB1, 0, 0x40}, {0xB1, 32, 0x11}},
       [&] { return Get<console::TempoFader>("RightTempo").value() == tempo14; }},
      {"volume", {{0xB1, 7, 0}}, [] { return Get<engine::Slider>("RightVolume").value() == 0.0f; }},
      {"crossfader, both halves",
       {{0xB2, 8, 127}, {0xB2, 40, 127}},
       [] { return Get<engine::Slider>("CrossFade").value() == 1.0f; }},
      {"low", {{0xB0, 18, 0}}, [] { return Get<console::UIKnob>("LeftLowKnob").value() == 0.0f; }},
      {"echo", {{0xB1, 20, 127}}, [] { return Get<console::UIKnob>("RightEchoKnob").value() == 1.0f; }},
      {"pitch", {{0xB0, 23, 127}}, [] { return Get<console::UIKnob>("LeftPitchKnob").value() == 1.0f; }},
      {"pad", {{0x92, 62, 100}}, [] { return PadNumber(2) && PadNumber(2)->statePress; }},
      {"loop", {{0x91, 40, 127}}, [&] { return !loopMessage.empty(); }},
      {"load", {{0x90, 39, 127}}, [] { return Get<engine::Label>("LibraryStatus").text == "Pick a track first"; }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.done()) << c.what << " before its message";
    Send(c.messages);
    world.Step(1);
    EXPECT_TRUE(c.done()) << c.what;
  }
  auto& counters = Get<console::DebugCounters>("DebugCounters");
  EXPECT_FALSE(counters.shown()) << "only in debug mode";
  // Zero here also shows that the note offs in the rows count as mapped.
  EXPECT_NE(counters.Text().find("MIDI messages not mapped: 0"), std::string::npos) << counters.Text();
  Send({{0x95, 1, 1}, {0xB0, 99, 1}, {0xF8, 0, 0}});  // another channel, an unmapped control, a clock
  EXPECT_NE(counters.Text().find("MIDI messages not mapped: 3"), std::string::npos) << counters.Text();
}

TEST_F(MidiControllerTest, AJogWheelScratchesWhileTouchedAndNudgesOtherwise) {
  console::DiskControl& disk = PlayingDeck("Left");
  auto& voice = Get<engine::AudioVoice>("LeftDisk");
  auto& fader = Get<console::TempoFader>("LeftTempo");
  voice.SetTime(5.0);
  const float rotation = disk.node().localRotation;

  Send({{0x90, 44, 127}});  // touched: the record stops as under a finger
  world.Step(1);
  EXPECT_TRUE(disk.platterHeld());
  EXPECT_FALSE(voice.isPlaying());
  // Each 5-degree step moves the clip by 0.1 s, so five steps take it from 5.0 to 5.5 and turn the
  // record by -25 degrees. The 0.3 degrees left over are kept for the next ticks.
  Send({{0xB0, 22, 9}});  // 9 of 128 ticks: 25.3 degrees, five steps of 5 forwards
  EXPECT_NEAR(voice.time(), 5.5, 1e-6);
  EXPECT_FLOAT_EQ(disk.node().localRotation, rotation - 25);
  // Backward ticks count down from 128: 127 is -1 and 126 is -2. Three ticks are 8.4 degrees; with
  // the 0.3 kept from before that makes -8.1, which gives one step of -5 and leaves -3.1.
  Send({{0xB0, 22, 127}, {0xB0, 22, 126}});  // three ticks back: one step back, the rest kept
  EXPECT_NEAR(voice.time(), 5.4, 1e-6);
  world.Step(2);
  EXPECT_FALSE(voice.isPlaying()) << "a wheel held still holds the record";
  Send({{0x90, 44, 0}});  // let go: the deck plays on
  EXPECT_FALSE(disk.platterHeld());
  EXPECT_TRUE(voice.isPlaying());

  // Untouched, a quarter turn forwards carries the playing deck an eighth of a second ahead
  // through the tempo fader's bend, at most a quarter faster, then the fader's own rate returns.
  const double own = fader.rate();
  // 32 of 128 ticks is a quarter turn. Under a touch that would be 18 steps, or 1.8 s; untouched
  // it is worth only 0.125 s.
  Send({{0xB0, 22, 32}});
  EXPECT_NEAR(voice.time(), 5.4, 1e-6) << "no jump";
  world.Step(1);
  EXPECT_NEAR(fader.rate(), own * (1 + console::JogWheel::kMaxBend), 1e-9);
  EXPECT_GT(Get<console::JogWheel>("LeftDisk").owedNudge(), 0);
  // Gaining a quarter of a second per second, the deck pays off the eighth it owes in about half a
  // second, so one second is enough for the rate to return.
  world.StepSeconds(1);
  EXPECT_DOUBLE_EQ(fader.rate(), own);
  EXPECT_NEAR(Get<console::JogWheel>("LeftDisk").owedNudge(), 0, 1e-9);
  Send({{0xB0, 22, 96}});  // backwards: slower
  world.Step(1);
  EXPECT_LT(fader.rate(), own);

  // A deck that is not playing moves at once.
  Send({{0x90, 36, 127}});
  // The same note that started the deck has now stopped it, with the backwards bend still under
  // way; the last check in this test relies on that.
  ASSERT_FALSE(disk.isPlaying);
  const double paused = voice.time();
  Send({{0xB0, 22, 64 + 32}});  // a quarter turn back
  EXPECT_NEAR(voice.time(), paused - 0.125, 1e-6);
  world.Step(1);
  EXPECT_DOUBLE_EQ(fader.rate(), own) << "no bend left over on a stopped deck";
}

TEST_F(MidiControllerTest, HoldingSyncHoldsTheTempoAndATapLetsGo) {
  PlayingDeck("Left");
  PlayingDeck("Right");
  // Waits for the tempo analysis of both decks, which sync needs to match one to the other.
  ASSERT_TRUE(world.StepUntil([] {
    return Get<console::DeckTempo>("LeftDeck").analysis() && Get<console::DeckTempo>("RightDeck").analysis();
  }));
  auto& sync = Get<console::DeckSync>("LeftSyncBtn");
  Send({{0x90, 38, 127}});
  // The world time between note on and note off decides: 0.2 s past kHoldSeconds makes this a
  // hold. The on and off sent together below have no time between them, so they make a tap.
  world.StepSeconds(console::DeckSync::kHoldSeconds + 0.2);
  Send({{0x80, 38, 0}});
  EXPECT_TRUE(sync.holding()) << "a long press holds";
  Send({{0x90, 38, 127}, {0x80, 38, 0}});
  EXPECT_FALSE(sync.holding()) << "a tap lets go";
}

void Tap(const std::string& button) { Get<engine::Button>(button).Click(); }

// Learned in the settings panel: the crossfader on control 50 of channel 5 instead of the
// generic mapping's control 8 of channel 3, kept over a restart, and dropped again for the shipped
// mapping.
TEST_F(MidiControllerTest, ALearnedCrossfaderMovesTheCrossfaderAndSurvivesARestart) {
  // Kept to show after the restart that learning replaced an entry and added none.
  const size_t shipped = midi().router().mapping().bindings().size();
  const auto& targets = engine::MidiLearn::Targets();
  const auto crossfader =
      std::find_if(targets.begin(), targets.end(), [](const auto& t) { return t.action == MidiAction::Crossfader; });
  // Each click moves on by one target, starting from the first, so the number of clicks is the
  // crossfader's index in Targets().
  for (auto i = targets.begin(); i != crossfader; ++i) Tap("MidiLearnNextBtn");
  EXPECT_EQ(Get<engine::Label>("MidiLearnTargetBtnText").text, "CROSSFADER");
  Tap("MidiLearnBtn");
  EXPECT_TRUE(midi().learning());
  EXPECT_EQ(Get<engine::Label>("MidiLearnBtnText").text, "MOVE IT");
  auto& cross = Get<engine::Slider>("CrossFade");
  const float before = cross.value();
  // Both messages carry number 50 on channel 5, so only the kind of message tells them apart.
  // Learning ends with the control change, whose value of 100 does not move the fader.
  Send({{0x84, 50, 0}, {0xB4, 50, 100}});  // a note off is no control to learn
  EXPECT_FALSE(midi().learning());
  EXPECT_EQ(Get<engine::Label>("MidiLearnBtnText").text, "LEARNED");
  EXPECT_FLOAT_EQ(cross.value(), before) << "the message learned acts on nothing";
  Send({{0xB4, 50, 127}});
  EXPECT_FLOAT_EQ(cross.value(), 1.0f);
  // Control 8 of channel 3 would pull the fader to 0 if the learned entry had been added beside
  // the shipped one.
  Send({{0xB2, 8, 0}});
  EXPECT_FLOAT_EQ(cross.value(), 1.0f) << "the shipped crossfader control is no longer it";

  // The next start reads the user's mapping.
  const std::string saved = persistent / "Controllers/mapping.json";
  ASSERT_TRUE(std::filesystem::is_regular_file(saved));
  // Rebuilding the scene stands in for a restart. References taken above, such as cross, belong to
  // the old scene, so the slider is looked up again below.
  world.LoadList({{"Console", app::BuildConsoleScene}}, 0);
  world.Step(2);
  EXPECT_EQ(midi().router().mapping().bindings().size(), shipped)
      << "one entry in place of another: " << app_tests::ReadFile(saved);
  Send({{0xB4, 50, 0}});
  EXPECT_FLOAT_EQ(Get<engine::Slider>("CrossFade").value(), 0.0f);
  Send({{0x90, 36, 127}});
  EXPECT_TRUE(Get<console::DiskControl>("LeftDisk").isPlaying) << "the rest of the shipped mapping stays";

  Tap("MidiResetBtn");
  EXPECT_FALSE(std::filesystem::exists(saved));
  EXPECT_EQ(midi().router().mapping().name(), "Generic two-deck controller");
  // Both halves are needed for exactly 1.0: 127 * 128 + 127 = 16383.
  Send({{0xB2, 8, 127}, {0xB2, 40, 127}});
  EXPECT_FLOAT_EQ(Get<engine::Slider>("CrossFade").value(), 1.0f);
}

TEST_F(MidiControllerTest, ALearnedControlThatCannotBeSavedSaysSoAndStillActs) {
  // A plain file by this name keeps the folder from being created, so saving mapping.json has to
  // fail.
  app_tests::WriteFile(persistent / "Controllers", "a file where the folder should be");
  Tap("MidiLearnBtn");  // the first action: the left deck's play
  Send({{0x9A, 70, 100}});
  EXPECT_EQ(Get<engine::Label>("MidiLearnBtnText").text, "NOT SAVED");
  EXPECT_FALSE(midi().saveError().empty());
  // The press that was learned did not act, so a release and a second press are needed to start
  // the deck.
  Send({{0x8A, 70, 0}, {0x9A, 70, 100}});
  EXPECT_TRUE(Get<console::DiskControl>("LeftDisk").isPlaying) << "learned for this run";
}

// The whole way from a controller on JACK to the console: its notes and controls act, and what no
// entry names is counted.
TEST_F(MidiControllerTest, AControllerOnJackDrivesTheConsole) {
  testing_support::JackTestServer server;
  ASSERT_TRUE(server.Start(44100, 128));
  testing_support::FakeController controller;
  ASSERT_TRUE(controller.Open());
  midi().UseInput(std::make_unique<engine::MidiInput>(engine::MidiApi::Jack, "twindeck-test"));
  ASSERT_TRUE(world.StepUntil([&] { return midi().input()->openPorts().size() == 1; }, 10));
  auto& disk = Get<console::DiskControl>("LeftDisk");
  // Sent again until it arrives: the new connection may still be settling in the server.
  EXPECT_TRUE(world.StepUntil(
      [&] {
        // Guarded, because a repeated play note would stop the deck again.
        if (!disk.isPlaying) controller.Send(0x90, 36, 127);
        return disk.isPlaying;
      },
      10));
  auto& cross = Get<engine::Slider>("CrossFade");
  EXPECT_TRUE(world.StepUntil(
      [&] {
        // Repeats do no harm here, since this message sets a position instead of toggling.
        controller.Send(0xB2, 8, 0);
        return cross.value() == 0.0f;
      },
      10));
  // The count is compared with its earlier value and not with a fixed number, because the message
  // may be sent several times before it arrives.
  const auto unknown = midi().router().unknownMessages();
  EXPECT_TRUE(world.StepUntil(
      [&] {
        controller.Send(0x9F, 1, 1);
        return midi().router().unknownMessages() > unknown;
      },
      10));
  // The controllers' clients go before the server: libjack can crash a client that closes while
  // its server is stopping.
  midi().UseInput(nullptr);
}

}  // namespace
