/*
 * Switches on two app-wide device settings once, at creation; nothing here turns them back.
 */
#include "console/dont_go_to_sleep.h"

#include "engine/core/device.h"

namespace console {

void DontGoToSleep::Awake() {
  engine::Device::runInBackground = true;
  engine::Device::SetKeepScreenAwake(true);
}

}  // namespace console
