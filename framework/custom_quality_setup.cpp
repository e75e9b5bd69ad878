#include "framework/custom_quality_setup.h"

#include <algorithm>

#include "engine/core/device.h"
#include "engine/core/node.h"
#include "engine/core/quality_settings.h"
#include "engine/gui/gui.h"
#include "framework/velto_parse_json_config.h"

namespace framework {

int CustomQualitySetup::ChooseTier(std::vector<CustomQualitySetting>& tiers, int memoryMB, std::string& info) {
  std::stable_sort(tiers.begin(), tiers.end(), [](const auto& a, const auto& b) { return a.ram < b.ram; });
  info = "RAM: " + std::to_string(memoryMB);
  // The comparison is strict. With tiers 2000, 4000 and 8000, a device with 3000 gets index 1, one
  // with exactly 4000 gets 2, and one with 9000 gets 3, the tier count.
  const auto above = std::find_if(tiers.begin(), tiers.end(), [&](const auto& t) { return t.ram > memoryMB; });
  const int index = static_cast<int>(above - tiers.begin());
  info += " Level " + std::to_string(index);
  return index;
}

void CustomQualitySetup::Awake() {
  if (customCodeEnable) CustomMode = ccCustomMode;
  if (used) {
    engine::Node::Destroy(&node());
    return;
  }
  used = true;
  engine::Node::DontDestroyOnLoad(&node());
  VeltoParseJsonConfig::EnsureInstance();
  VeltoParseJsonConfig::isParseEnd([this] { SelectTier(); }, this);
}

void CustomQualitySetup::SelectTier() {
  const auto project = VeltoParseJsonConfig::GetVeltoProjectInfo();
  if (!project || project->customQualitySettings.empty()) return;
  for (const auto& tier : project->customQualitySettings)
    customQualitySettings.push_back({tier.ram, tier.qualityLevel, tier.masterTextureLimit});
  const int chosen = ChooseTier(customQualitySettings, engine::Device::SystemMemoryMB(), testInfo);
  const auto& tier =
      customQualitySettings[std::clamp<int>(chosen, 0, static_cast<int>(customQualitySettings.size()) - 1)];
  // Out-of-range levels and limits are clamped (with a warning) by the quality settings.
  engine::QualitySettings::SetQualityLevel(tier.qualityLevel, true);
  if (!CustomMode) engine::QualitySettings::SetMasterTextureLimit(tier.overrideMasterTextureLevel);
}

void CustomQualitySetup::OnGUI() {
  if (!engine::Device::IsDevelopmentBuild()) return;
  const float w = static_cast<float>(engine::Device::ScreenWidth());
  const float side = static_cast<float>(std::min(engine::Device::ScreenWidth(), engine::Device::ScreenHeight()));
  engine::GuiStyle style;
  style.fontSize = side / 25;
  style.alignment = engine::GuiAlign::UpperLeft;
  engine::Gui::Box({0, 0, w / 2, side / 15}, testInfo, style);
}

}  // namespace framework
