/*
 * Passes the component's update and destruction on to optional callbacks.
 */
#include "native/service_host.h"

namespace native {

void ServiceHost::Update() {
  if (onUpdate) onUpdate();
}

void ServiceHost::OnDestroy() {
  if (onDestroyed) onDestroyed();
  onUpdate = nullptr;
}

}  // namespace native
