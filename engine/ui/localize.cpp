/*
 * Copies a key's text into the label on the same node when the component wakes, is enabled or
 * hears of a language change.
 */
#include "engine/ui/localize.h"

#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"

namespace engine {

Localize& Localize::Bind(Label& label, std::string key) {
  auto& localize = label.node().AddComponent<Localize>();
  localize.key = std::move(key);
  localize.builtIn = label.text;
  return localize;
}

void Localize::Awake() {
  if (builtIn.empty()) {
    if (const auto* label = GetComponent<Label>()) builtIn = label->text;
  }
  subscription_ = Localization::languageChanged.Subscribe([this](const std::string&) { Apply(); });
  Apply();
}

// The subscribed lambda holds `this`, so it must be gone before the component is.
void Localize::OnDestroy() { subscription_.Reset(); }

void Localize::Apply() {
  // Without a key the label keeps its own text.
  if (key.empty()) return;
  if (auto* label = GetComponent<Label>()) label->text = Localization::Get(key, builtIn);
}

}  // namespace engine
