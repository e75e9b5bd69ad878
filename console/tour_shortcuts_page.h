#pragma once
// The help tour's page of keyboard shortcuts (the beat keys and the music library's): `page`
// shows beside the tour's last page, `tour->labels[3]`, for exactly as long as that page shows,
// so the tour keeps its steps and its timing. Shown and hidden through the engine::Panel on
// `page`. Main thread only.
#include "engine/core/component.h"

namespace engine {
class Node;
}

namespace console {

class InfoShow;

class TourShortcutsPage : public engine::Component {
 public:
  InfoShow* tour = nullptr;
  engine::Node* page = nullptr;

  void Update() override;
};

}  // namespace console
