// An advert on screen silences the console: the interstitial's and the rewarded video's
// impression mute every voice, their close gives each voice its own flag back; with AutoPause
// the interstitial also stops time and pauses audio.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "console/audio_pause_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/time.h"
#include "engine/native/native_class.h"
#include "engine/native/native_messages.h"
#include "events/linux_bridge.h"
#include "events/native_bridge.h"
#include "events/velto_events.h"
#include "framework/velto_parse_json_config.h"
#include "support/audio_signal.h"
#include "support/recording_native_class.h"
#include "support/velto_config_files.h"
#include "support/world.h"

namespace {

using engine::Node;

// Runs the advert plugin, two playing voices and the pause manager in one world. Tests post advert
// events as native messages and then read the voices' mute flags, the time scale and the
// listener's pause. Much of that state is static, so the constructor resets it before loading and
// the destructor puts it back for the next test.
class AdvertPauseTest : public ::testing::Test {
 protected:
  AdvertPauseTest() : previousData_(engine::Paths::DataPath()) {
    // The plugin starts once the shipped configuration is read.
    std::string pattern = (std::filesystem::temp_directory_path() / "twindeck-advert-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the buffer it is given, which is why pattern is a
    // writable string.
    dataFolder_ = mkdtemp(pattern.data());
    testing_support::CopyVeltoConfig(dataFolder_);
    engine::Paths::SetDataPath(dataFolder_);
    events::VeltoEvents::ResetStatics();
    framework::VeltoParseJsonConfig::ResetState();
    engine::NativeClass::Register(events::AndroidBridge::kClassName,
                                  std::make_shared<testing_support::RecordingNativeClass>());
    // The configuration, the recording class and the bridge must all be in place before world.Load
    // creates the plugin.
    events::NativeBridge::SetImplementation(std::make_unique<events::LinuxBridge>());
    engine::AudioSystemOptions options;
    options.mode = engine::AudioDeviceMode::Manual;
    world.engine().AddSystem(std::make_unique<engine::AudioSystem>(options));
    world.Load([this] {
      // AutoPause is on for every test here, so the rewarded video test shows that the flag leaves
      // time alone for that kind of advert.
      Node::Create("Events").AddComponent<events::VeltoEvents>().AutoPause = true;
      deckA = &Node::Create("DeckA").AddComponent<engine::AudioVoice>();
      deckB = &Node::Create("DeckB").AddComponent<engine::AudioVoice>();
      deckA->SetClip(testing_support::SineClip(440, 2));
      deckB->SetClip(testing_support::SineClip(1000, 2));
      // The two voices start with different flags, so unmuting everything on close would fail the
      // deckB checks.
      deckB->SetMute(true);  // muted by the user
      pause = &Node::Create("AudioPauseManager").AddComponent<console::AudioPauseManager>();
    });
    deckA->Play();
    deckB->Play();
    world.Step(3);  // the shipped configuration is read, the plugin starts
  }
  // The body runs before the members are destroyed, so world still exists while the statics are
  // reset. Setting timeScale to 1 matters when a test ends between an impression and its close.
  ~AdvertPauseTest() override {
    engine::Time::timeScale = 1;
    engine::NativeClass::Unregister(events::AndroidBridge::kClassName);
    events::NativeBridge::SetImplementation(nullptr);
    events::VeltoEvents::ResetStatics();
    framework::VeltoParseJsonConfig::ResetState();
    engine::NativeMessages::Clear();
    engine::Paths::SetDataPath(previousData_);
    std::error_code ec;
    std::filesystem::remove_all(dataFolder_, ec);
  }

  // Posts one advert event and steps the world so that its effects can be checked on return.
  // Send("interstitial", "imp") posts {"bannerType":"interstitial","event":"imp"}; the values are
  // not escaped, so pass plain words only.
  void Send(const std::string& bannerType, const std::string& event) {
    engine::NativeMessages::Post("VeltoEvents", "onAdEvent",
                                 R"({"bannerType":")" + bannerType + R"(","event":")" + event + R"("})");
    world.Step();
  }

  // Declared first and filled in the initializer list, so it holds the old path before the
  // constructor body changes it.
  std::string previousData_;
  std::string dataFolder_;
  testing_support::World world;
  engine::AudioVoice* deckA = nullptr;
  engine::AudioVoice* deckB = nullptr;
  console::AudioPauseManager* pause = nullptr;
};

TEST_F(AdvertPauseTest, InterstitialMutesEveryVoiceStopsTimeAndRestoresEachFlag) {
  Send("interstitial", "imp");
  EXPECT_TRUE(deckA->mute());
  EXPECT_TRUE(deckB->mute());
  EXPECT_TRUE(pause->Paused);
  EXPECT_EQ(engine::Time::timeScale, 0);
  EXPECT_TRUE(engine::AudioListener::pause());

  Send("interstitial", "closed");
  EXPECT_FALSE(deckA->mute());
  EXPECT_TRUE(deckB->mute()) << "the user's mute stays";
  EXPECT_FALSE(pause->Paused);
  EXPECT_EQ(engine::Time::timeScale, 1);
  EXPECT_FALSE(engine::AudioListener::pause());
  // The voice was muted and paused, not stopped, so it is still playing after the close.
  EXPECT_TRUE(deckA->isPlaying());
}

TEST_F(AdvertPauseTest, RewardedVideoMutesWithoutStoppingTime) {
  Send("rewardedVideo", "imp");
  EXPECT_TRUE(deckA->mute());
  EXPECT_EQ(engine::Time::timeScale, 1);
  Send("rewardedVideo", "closed");
  EXPECT_FALSE(deckA->mute());
  EXPECT_TRUE(deckB->mute());
}

TEST_F(AdvertPauseTest, DestroyedManagerNoLongerListens) {
  // The step lets the destruction finish before the advert arrives. The pause pointer must not be
  // used from here on.
  Node::Destroy(&pause->node());
  world.Step();
  Send("interstitial", "imp");
  EXPECT_FALSE(deckA->mute());
}

}  // namespace
