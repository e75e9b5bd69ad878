#pragma once
// A deck's volume slider, on the slider's node, with its mute icon ("OnVolum" + side name).
// Keys: "volume" + side (the slider value, float), "vol" + side (the value before the icon muted
// the deck). The icon shows the sprite "OnS" or "OffS". A deck is muted exactly while its slider
// is at 0. Changes go to the deck's DiskControl, which applies the crossfade law with the stored
// volume, or 0 while muted, whichever of the crossfader and the slider moved. Main thread only.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class AudioVoice;
class Button;
class Node;
class Slider;
}  // namespace engine

namespace console {

class DiskControl;

enum class Sel { Left = 0, Right = 1 };
// "Left" or "Right": appended to node and key names.
const char* SelName(Sel side);

class RegulValue : public engine::Component {
 public:
  Sel NameDisk = Sel::Right;
  engine::AudioVoice* Vinils = nullptr;  // the deck's voice, set with the scene
  engine::Button* icon = nullptr;        // found at creation
  bool click = false;                    // muted
  engine::Slider* CrossFader = nullptr;  // found at creation

  void Awake() override;
  void OnDestroy() override;

  // The slider's change handler: stores the value, sets the deck's volume, shows the icon.
  void OnSliderChange(float value);
  // The icon's click: mutes (remembering the slider value) or restores it.
  void ClickIcon();

 private:
  engine::Slider* slider() const;
  void ShowIcon(const char* spriteName);
  void ReportChange();

  engine::Subscription sliderSubscription_;
  engine::Subscription iconSubscription_;
  DiskControl* deck_ = nullptr;  // on the voice's node; none in a scene without turntables
};

}  // namespace console
