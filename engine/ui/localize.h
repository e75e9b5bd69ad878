#pragma once
// Binds the label on its node to a localization key: the label shows the key's text in the
// current language from its first active frame on and follows every language change. The label's
// text when the component wakes (or `builtIn` when set) is the built-in text shown when no table
// has the key. Main thread.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class Label;

class Localize : public Component {
 public:
  std::string key;
  std::string builtIn;

  // Binds `label` to `key`, keeping its current text as the built-in text.
  static Localize& Bind(Label& label, std::string key);

  void Awake() override;
  void OnEnable() override { Apply(); }
  void OnDestroy() override;
  // Shows the key's text now.
  void Apply();

 private:
  Subscription subscription_;
};

}  // namespace engine
