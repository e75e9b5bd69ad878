/*
 * Polls the back key from Update, once on each call.
 */
#include "console/back.h"

#include "engine/core/device.h"
#include "engine/input/input.h"

namespace console {

void back::Update() {
  if (engine::Input::BackKeyDown()) engine::Device::Quit();
}

}  // namespace console
