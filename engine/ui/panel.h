#pragma once
// A panel's alpha multiplies the alpha of every widget on its node and below it (nested panels
// multiply again). It does not stop clicks: disable the colliders for that. Main thread.
#include "engine/core/component.h"

namespace engine {

class Panel : public Component {
 public:
  float alpha = 1;
};

}  // namespace engine
