#pragma once
// Graphics quality: the named levels Low, Medium and High, and the texture resolution limit (how
// many halvings artwork gets: SVG is rasterised at the drawn size / 2^n, images are scaled down
// by 2^n at load). Low draws with nearest filtering, unsmoothed text and at most 30 frames a
// second; Medium with linear filtering at 60; High adds vsync. Audio is the same at every level.
// A level change with `applyExpensiveChanges` drops the artwork textures and switches vsync at
// once; without it new textures follow the level and vsync changes on the next such change.
// Main thread.
#include <string>

#include "engine/core/event.h"

namespace engine {

struct QualityLevel {
  const char* name;
  bool nearestFiltering;
  bool smoothText;
  int maxFramesPerSecond;  // the frame limiter's cap
  bool vsync;
};

class QualitySettings {
 public:
  static constexpr int kLevelCount = 3;
  static constexpr int kMaxTextureLimit = 3;

  static const QualityLevel& Level(int index);
  static int GetQualityLevel();
  static const QualityLevel& Current() { return Level(GetQualityLevel()); }
  // A level outside 0..kLevelCount-1 is clamped with a warning.
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);

  static int MasterTextureLimit();
  // Clamped to 0..kMaxTextureLimit with a warning; a change drops the artwork textures.
  static void SetMasterTextureLimit(int limit);

  // Back to High with full-resolution textures (start-up and tests).
  static void Reset();

  // After a level change: the new level, whether expensive changes apply now.
  static Event<int, bool> qualityLevelChanged;
  static Event<int> textureLimitChanged;
};

}  // namespace engine
