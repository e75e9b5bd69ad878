#pragma once
// The save dialog is shown and hidden through its backdrop's alpha (as the transport buttons do
// it); its panel and children follow, and only a shown dialog takes touches. Put it on the
// dialog's node, which carries the backdrop sprite, a panel and a box collider. Main thread.
#include "engine/core/component.h"

namespace engine {
class Node;
}

namespace media {

class SaveDialogView : public engine::Component {
 public:
  // Children shown with the dialog only while their flag is set (a failed save's fallback,
  // the quit's discard button).
  engine::Node* optional = nullptr;
  bool optionalShown = false;
  engine::Node* discard = nullptr;
  bool discardShown = false;

  void Update() override;
};

}  // namespace media
