/*
 * Keeps the current quality level and texture limit as process-wide values and announces changes
 * through two events. The setters clamp the request, store it, then raise the event, so a listener
 * that reads the getters already sees the new value. Textures and vsync are not touched here; that
 * is left to listeners.
 */
#include "engine/core/quality_settings.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr QualityLevel kLevels[QualitySettings::kLevelCount] = {
    {"Low", true, false, 30, false},
    {"Medium", false, true, 60, false},
    // The limiter only stands in where the renderer has no vsync.
    {"High", false, true, 120, true},
};

int g_level = QualitySettings::kLevelCount - 1;
int g_textureLimit = 0;

// A quality level request of 7 becomes 2 and one of -1 becomes 0, each with a warning.
int Clamped(int value, int highest, const char* what) {
  const int clamped = std::clamp(value, 0, highest);
  if (clamped != value)
    Log::Warning(std::string(what) + " " + std::to_string(value) + " is out of range; using " +
                 std::to_string(clamped));
  return clamped;
}

}  // namespace

Event<int, bool> QualitySettings::qualityLevelChanged;
Event<int> QualitySettings::textureLimitChanged;

const QualityLevel& QualitySettings::Level(int index) { return kLevels[std::clamp(index, 0, kLevelCount - 1)]; }

int QualitySettings::GetQualityLevel() { return g_level; }

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
  level = Clamped(level, kLevelCount - 1, "Quality level");
  const bool changed = level != g_level;
  g_level = level;
  // Asking for expensive changes raises the event even when the level stays the same, so Reset at
  // High still announces level 2.
  if (changed || applyExpensiveChanges) {
    Log::Info(std::string("Quality level ") + kLevels[level].name);
    qualityLevelChanged.Raise(level, applyExpensiveChanges);
  }
}

int QualitySettings::MasterTextureLimit() { return g_textureLimit; }

void QualitySettings::SetMasterTextureLimit(int limit) {
  limit = Clamped(limit, kMaxTextureLimit, "Texture limit");
  if (limit == g_textureLimit) return;
  g_textureLimit = limit;
  textureLimitChanged.Raise(limit);
}

void QualitySettings::Reset() {
  SetMasterTextureLimit(0);
  SetQualityLevel(kLevelCount - 1, true);
}

}  // namespace engine
