#include "console/regul_value.h"

#include <string>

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
  iconNode_ = engine::Node::Find(std::string("OnVolum") + SelName(NameDisk));
  icon = iconNode_ ? iconNode_->GetComponent<engine::Button>() : nullptr;
  crossNode_ = engine::Node::Find("CrossFade");
  CrossFader = crossNode_ ? crossNode_->GetComponent<engine::Slider>() : nullptr;
  engine::Slider* own = slider();
  if (!own) {
    engine::Log::Warning("RegulValue on '" + node().name + "' has no slider");
    return;
  }

  const std::string key = VolumeKey(NameDisk);
  if (SettingsStore::HasKey(key)) {
    const float stored = SettingsStore::GetFloat(key);
    if (stored <= 0) {
      SettingsStore::SetFloat(key, own->value());
      own->SetValue(0);
      ShowIcon("OffS");
      click = true;
      // The stored volume now holds the scene's value again: keep the muted deck silent.
      if (Vinils) Vinils->SetVolume(0);
    } else {
      own->SetValue(stored);
      ShowIcon("OnS");
      click = false;
    }
  } else {
    own->SetValue(1);
    SettingsStore::SetFloat(key, 1);
  }

  sliderSubscription_ = own->onChange.Subscribe([this](float v) { OnSliderChange(v); });
  if (icon) iconSubscription_ = icon->onClick.Subscribe([this] { ClickIcon(); });
}

void RegulValue::Start() {
  if (CrossFader) crossSubscription_ = CrossFader->onChange.Subscribe([this](float) { SilenceWhileMuted(); });
  // The decks apply the crossfade law at their own start, before or after this one.
  SilenceWhileMuted();
}

void RegulValue::OnDestroy() {
  sliderSubscription_.Reset();
  if (iconNode_ && engine::SceneRuntime::IsAlive(iconNode_)) iconSubscription_.Reset();
  if (crossNode_ && engine::SceneRuntime::IsAlive(crossNode_)) crossSubscription_.Reset();
}

void RegulValue::OnSliderChange(float value) {
  SettingsStore::SetFloat(VolumeKey(NameDisk), value);
  const float x = CrossFader ? CrossFader->value() : 0.0f;
  const float volume = NameDisk == Sel::Right ? x * SettingsStore::GetFloat("volumeRight")
                                              : (1 - x) * SettingsStore::GetFloat("volumeLeft");
  if (Vinils) Vinils->SetVolume(volume);
  if (value <= 0) {
    ShowIcon("OffS");
    click = true;
  } else {
    ShowIcon("OnS");
    click = false;
  }
}

void RegulValue::ClickIcon() {
  engine::Slider* own = slider();
  if (!own) return;
  if (click) {
    own->SetValue(SettingsStore::GetFloat(MuteKey(NameDisk)));
    ShowIcon("OnS");
    click = false;
  } else {
    SettingsStore::SetFloat(MuteKey(NameDisk), own->value());
    own->SetValue(0);
    ShowIcon("OffS");
    click = true;
  }
}

// A deck muted at start-up keeps the scene's slider value under its volume key, which the
// crossfade law reads; while the mute lasts the voice stays silent whatever the crossfader does.
// Subscribed at Start, after the decks' creation, so this runs after their crossfade law.
void RegulValue::SilenceWhileMuted() {
  if (!click || !Vinils) return;
  Vinils->SetVolume(0);
  SettingsStore::SetFloat(SelName(NameDisk), 0);
}

void RegulValue::ShowIcon(const char* spriteName) {
  if (!icon) return;
  if (!icon->normalSprite.empty()) icon->normalSprite = spriteName;
  auto* sprite = dynamic_cast<engine::Sprite*>(icon->target);
  if (!sprite) sprite = icon->node().GetComponent<engine::Sprite>();
  if (sprite) sprite->spriteName = spriteName;
}

}  // namespace console
