#pragma once
// A console scene for the turntable and mixer tests: "UI Root" with SoundPack and MainControl,
// the "MainBackground" sprite, the "CrossFade" slider, and both decks (platter with voice and
// DiskControl, needle, loop button, volume slider with RegulValue and its "OnVolum" icon). The
// audio system renders nothing (voice positions move only when set), the settings store is a
// temporary file, and the window is 1280 x 720 unless asked otherwise.
#include <string>
#include <vector>

#include "console/buttons_control.h"
#include "console/disk_control.h"
#include "console/main_control.h"
#include "console/regul_value.h"
#include "console/sound_pack.h"
#include "engine/audio/audio_voice.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "support/ui_world.h"

namespace console_tests {

struct DeckParts {
  engine::Node* disk = nullptr;
  console::DiskControl* control = nullptr;
  engine::AudioVoice* voice = nullptr;
  engine::Node* needle = nullptr;
  console::ButtonsControl* loop = nullptr;
  engine::Slider* volume = nullptr;
  console::RegulValue* regul = nullptr;
  engine::Sprite* icon = nullptr;
  engine::Button* iconButton = nullptr;
};

struct DeckWorldOptions {
  float backgroundWidth = 1280;
  float backgroundHeight = 720;
  int songCount = 4;
  double songSeconds = 10;
  int windowWidth = 1280;
  int windowHeight = 720;
  float volumeSliderStart = 1;  // the scene's initial volume slider value
};

class DeckWorld : public testing_support::UiWorld {
 public:
  explicit DeckWorld(DeckWorldOptions options = {});
  ~DeckWorld();

  // Builds and loads the scene (after the test has prepared the settings store).
  void Build();

  console::SoundPack* pack = nullptr;
  console::MainControl* main = nullptr;
  engine::Slider* crossFade = nullptr;
  DeckParts right, left;

  // The deck's "Pitch" parameter as last set.
  static float Pitch(const DeckParts& deck);
  // Puts song `position` on the deck and plays it from `seconds`.
  void PlaySong(DeckParts& deck, int position, double seconds = 0);
  // A screen point (screen pixels, y upwards) in UI pixels for the injection calls.
  static engine::Vec2 ScreenToUi(engine::Vec2 screen);

  const DeckWorldOptions options;

 private:
  void BuildDeck(engine::Node& uiRoot, DeckParts& deck, bool isLeft);
  std::string folder_;
};

}  // namespace console_tests
