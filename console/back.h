#pragma once
// Every frame: when the back (escape) key goes down, the app quits. Main thread only.
#include "engine/core/component.h"

namespace console {

class back : public engine::Component {
 public:
  void Update() override;
};

}  // namespace console
