/*
 * Restores a deck's volume when the scene wakes, then turns slider moves and icon clicks into a
 * stored value, an icon and a level for the deck. Both inputs meet in `click`, the muted flag,
 * which ReportChange passes to the deck or, without one, applies to the voice itself.
 */
#include "console/regul_value.h"

#include <string>

#include "console/crossfade_law.h"
#include "console/disk_control.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"

namespace console {
namespace {

using engine::SettingsStore;

std::string VolumeKey(Sel side) { return std::string("volume") + SelName(side); }
std::string MuteKey(Sel side) { return std::string("vol") + SelName(side); }

}  // namespace

const char* SelName(Sel side) { return side == Sel::Left ? "Left" : "Right"; }

engine::Slider* RegulValue::slider() const { return GetComponent<engine::Slider>(); }

void RegulValue::Awake() {
  engine::Node* iconNode = engine::Node::Find(std::string("OnVolum") + SelName(NameDisk));
  icon = iconNode ? iconNode->GetComponent<engine::Button>() : nullptr;
  engine::Node* crossNode = engine::Node::Find("CrossFade");
  CrossFader = crossNode ? crossNode->GetComponent<engine::Slider>() : nullptr;
  deck_ = Vinils ? Vinils->GetComponent<DiskControl>() : nullptr;
  engine::Slider* own = slider();
  if (!own) {
    engine::Log::Warning("RegulValue on '" + node().name + "' has no slider");
    return;
  }

  const std::string key = VolumeKey(NameDisk);
  if (SettingsStore::HasKey(key)) {
    const float stored = SettingsStore::GetFloat(key);
    if (stored <= 0) {
      // The scene's value is saved before the slider drops to 0. With a scene value of 0.8 and a
      // stored 0, the key becomes 0.8, the slider 0 and `click` true.
      SettingsStore::SetFloat(key, own->value());
      own->SetValue(0);
      ShowIcon("OffS");
      click = true;  // the stored volume holds the scene's value again; the deck stays silent
    } else {
      own->SetValue(stored);
      ShowIcon("OnS");
      click = false;
    }
  } else {
    own->SetValue(1);
    SettingsStore::SetFloat(key, 1);
  }
  // Called directly because the slider has no handler from here yet. Subscribing earlier would let
  // SetValue(0) above reach OnSliderChange, which would write 0 over the value just saved.
  ReportChange();

  sliderSubscription_ = own->onChange.Subscribe([this](float v) { OnSliderChange(v); });
  if (icon) iconSubscription_ = icon->onClick.Subscribe([this] { ClickIcon(); });
}

void RegulValue::OnDestroy() {
  sliderSubscription_.Reset();
  iconSubscription_.Reset();
}

void RegulValue::OnSliderChange(float value) {
  SettingsStore::PublishFloat(VolumeKey(NameDisk), value);
  if (value <= 0) {
    ShowIcon("OffS");
    click = true;
  } else {
    ShowIcon("OnS");
    click = false;
  }
  ReportChange();
}

void RegulValue::ClickIcon() {
  // Neither branch calls ReportChange; telling the deck is left to the slider's change handler.
  engine::Slider* own = slider();
  if (!own) return;
  if (click) {
    own->SetValue(SettingsStore::GetFloat(MuteKey(NameDisk)));
    ShowIcon("OnS");
    click = false;
  } else {
    // Must be read before the slider goes to 0, or the next click would restore silence. Muting at
    // 0.7 stores 0.7 and the next click brings it back.
    SettingsStore::SetFloat(MuteKey(NameDisk), own->value());
    own->SetValue(0);
    ShowIcon("OffS");
    click = true;
  }
}

// Without a deck the voice follows here, by the same law.
void RegulValue::ReportChange() {
  if (deck_) {
    deck_->FaderChanged(click);
  } else if (Vinils) {
    // The flag decides before the stored volume, which can be above 0 while the deck is muted, as
    // after Awake.
    const float level = click ? 0.0f : SettingsStore::GetFloat(VolumeKey(NameDisk));
    Vinils->SetVolume(CrossfadeVolume(NameDisk == Sel::Left, CrossFader ? CrossFader->value() : 0.0f, level));
  }
}

void RegulValue::ShowIcon(const char* spriteName) {
  if (!icon) return;
  if (!icon->normalSprite.empty()) icon->normalSprite = spriteName;
  // When the button's target is not a sprite, the one on the icon's own node is changed instead.
  auto* sprite = dynamic_cast<engine::Sprite*>(icon->target);
  if (!sprite) sprite = icon->node().GetComponent<engine::Sprite>();
  if (sprite) sprite->spriteName = spriteName;
}

}  // namespace console
