#pragma once
// What a desktop DJ expects of the keyboard, as subscribers of KeyboardManager's notifications
// (Command combinations) and the same actions on Control combinations, polled here:
//   Space            play or pause the deck touched last (the right deck until one is touched)
//   Ctrl/Command+S   save the recording: stops a running one, then saves what the save dialog holds
//   Ctrl/Command+O   open the file browser for the deck touched last
//   Ctrl/Command+Q   quit
//   Ctrl/Command+=   zoom the interface in; Ctrl/Command+minus zooms out
// A press on the left or right third of the screen makes that deck the last touched. While the
// file browser is open (a node "PopupOpenFile(Clone)" exists) or the music library panel is shown
// (its search takes the typing, its rows the arrow keys, Shift+Left/Right load a row to a deck),
// only quitting acts. Main thread.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Node;
}

namespace console {

class ButtonsControl;
class OtherButtonControl;

class DeskShortcuts : public engine::Component {
 public:
  static constexpr float kZoomStep = 0.1f;
  static constexpr float kPanStep = 40;  // UI pixels per arrow key press while zoomed in

  // Links set with the scene.
  engine::Node* rightDisk = nullptr;
  engine::Node* leftDisk = nullptr;
  OtherButtonControl* rightAdd = nullptr;
  OtherButtonControl* leftAdd = nullptr;
  ButtonsControl* recButton = nullptr;
  ButtonsControl* saveButton = nullptr;
  engine::Node* saveDialog = nullptr;    // shown while its sprite's opacity is above 0
  engine::Node* libraryPanel = nullptr;  // shown while active

  bool leftTouched = false;  // the deck touched last is the left one

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void PlayPause();
  void Save();
  void Open();
  static void Quit();
  static void Zoom(float step);

 private:
  bool BrowserOpen() const;
  std::vector<engine::Subscription> subscriptions_;
};

}  // namespace console
