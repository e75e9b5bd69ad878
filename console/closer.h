#pragma once
// A click (on this node's engine::Button, added when missing) clicks once every panel button in
// `objs` whose panel is open, which slides it out; closed ones are left alone. Main thread only.
#include <vector>

#include "console/click_hook.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace console {

class closer : public engine::Component {
 public:
  std::vector<engine::Node*> objs;  // nodes with an OtherButtonControl

  void Awake() override;
  void OnDestroy() override;
  void OnClick();

 private:
  ClickHook click_;
};

}  // namespace console
