/*
 * Collects named counter callbacks and draws their current values as one text box, calling each
 * again whenever the text is built.
 */
#include "console/debug_counters.h"

#include "engine/core/device.h"
#include "engine/gui/gui.h"

namespace console {

namespace {
constexpr float kLineHeight = 20;
constexpr float kWidth = 300;
}  // namespace

void DebugCounters::Add(std::string name, std::function<uint64_t()> value) {
  counters_.push_back({std::move(name), std::move(value)});
}

std::string DebugCounters::Text() const {
  std::string text;
  for (const Counter& c : counters_) text += (text.empty() ? "" : "\n") + c.name + ": " + std::to_string(c.value());
  return text;
}

void DebugCounters::OnGUI() {
  // An unset `shown` counts as hidden.
  if (counters_.empty() || !shown || !shown()) return;
  const float height = kLineHeight * static_cast<float>(counters_.size()) + 12;
  engine::GuiStyle style;
  style.fontSize = 15;
  style.background = engine::Color{0, 0, 0, 0.7f};
  // Placed from the bottom up: three counters make a box 72 high, so in a window 720 high its top
  // is at 640.
  engine::Gui::Box({8, static_cast<float>(engine::Device::ScreenHeight()) - height - 8, kWidth, height}, Text(), style);
}

}  // namespace console
