// The console's recording at its length limit: the take is saved and the next one starts at
// once, so the mix goes on being recorded, and the screen says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/scenes/console_scene.h"
#include "console/buttons_control.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "media/audio_listener_recorder.h"
#include "media/recorded_takes.h"
#include "media/save_wav.h"
#include "support/temp_folder.h"
#include "support/ui_world.h"

namespace {

namespace fs = std::filesystem;

// Runs the real console with its audio device in manual mode, starts a take through the record
// button, then steps the world past a shortened limit. The hand-over is checked from four sides:
// the recorder's state, the journal's path, the files in the music folder and the lines in the
// log.
TEST(RecordingLimitTest, ATakeAtTheLimitIsSavedAndTheNextOneStartsAtOnce) {
  engine::SettingsStore::DeleteAll();
  testing_support::TempArtwork data;
  testing_support::UiWorld world;
  engine::AudioSystemOptions audio;
  audio.mode = engine::AudioDeviceMode::Manual;
  world.engine().AddSystem(std::make_unique<engine::AudioSystem>(audio));
  world.Load(app::BuildConsoleScene, "Console");
  world.Step(2);
  testing_support::TempFolder music;
  auto* writer = engine::Node::Find("UI Root")->GetComponent<media::SaveWav>();
  auto* recorder = engine::Node::Find("AudioListener")->GetComponent<media::AudioListenerRecorder>();
  auto* rec = engine::Node::Find("RecBtn")->GetComponent<console::ButtonsControl>();
  ASSERT_TRUE(writer && recorder && rec);
  // Takes are saved into this test's own folder, so the count at the end sees no others.
  writer->paths = {music.path()};
  // One second is less than an hour, hence the "0 hours" in the message expected below.
  recorder->maxRecTime = 1;
  recorder->duration = 2;
  std::vector<std::string> lines;
  const auto sub = engine::Log::messageReceived.Subscribe(
      [&](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });

  rec->Click();
  ASSERT_TRUE(recorder->recOutput);
  // Kept as a copy, since the recorder has a different journal once the next take runs.
  const std::string first = recorder->journal()->path();
  // The steps must cross the limit once only: the timer check below needs the second take to be
  // under half a second old.
  world.Step(70);  // past the one-second limit
  EXPECT_TRUE(recorder->recOutput) << "a new take runs";
  EXPECT_TRUE(rec->isPlaying);
  EXPECT_LT(recorder->timer, 0.5);
  ASSERT_NE(recorder->journal(), nullptr);
  EXPECT_NE(recorder->journal()->path(), first);
  EXPECT_FALSE(fs::exists(first)) << "the first take was moved to its name";
  // The running take must not count here, so exactly one file is expected.
  size_t saved = 0;
  for (const auto& e : fs::directory_iterator(music.path()))
    saved += e.path().extension() == ".wav" && e.path().filename().string().starts_with("rec_");
  EXPECT_EQ(saved, 1u);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "On screen: The recording reached 0 hours: it is saved and a new one goes on"),
            lines.end());
  media::RecordedTakes::Clear();
}

}  // namespace
