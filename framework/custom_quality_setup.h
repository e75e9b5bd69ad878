#pragma once
// Quality auto-setup: picks the graphics quality level, and unless `CustomMode` is on the texture
// limit, from the device's memory size and the quality tiers of the project configuration
// ("quality_settings"). A tier's `ram` is the memory size below which it applies; a device with
// more memory than every tier gets the last one. Runs once per application run (a second
// instance destroys its node); works with the plugin host or on its own. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace framework {

class CustomQualitySetup : public engine::Component {
 public:
  struct CustomQualitySetting {
    std::int32_t ram = 0;  // megabytes
    std::int32_t qualityLevel = 0;
    std::int32_t overrideMasterTextureLevel = 0;
  };

  bool CustomMode = false;
  static inline bool ccCustomMode = false;
  static inline bool customCodeEnable = false;
  std::vector<CustomQualitySetting> customQualitySettings;
  std::string testInfo;
  static inline bool used = false;

  // Sorts `tiers` by ram and returns the index of the first whose ram is above `memoryMB`, or
  // the tier count when none is; `testInfo` gets "RAM: <m> Level <index>".
  static int ChooseTier(std::vector<CustomQualitySetting>& tiers, int memoryMB, std::string& testInfo);
  // The tier selection with the configuration's tiers (after `isParseEnd`).
  void SelectTier();

  // The start runs when the component is created: the host creates it in the frame it opens the
  // next scene, so waiting for the first frame would let the bootstrap scene take it away.
  void Awake() override;
  void OnGUI() override;
};

}  // namespace framework
