#pragma once
// The desktop services' place in the scene: a node that survives scene loads ("NativeServices",
// laid out as a UI root, so the windows built under it are centred on the screen) whose Update
// drives the services once a frame, on unscaled time. Main thread.
#include <functional>

#include "engine/core/component.h"

namespace native {

class ServiceHost : public engine::Component {
 public:
  static constexpr const char* kNodeName = "NativeServices";

  std::function<void()> onUpdate;
  std::function<void()> onDestroyed;

  void Update() override;
  void OnDestroy() override;
};

}  // namespace native
