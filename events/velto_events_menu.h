#pragma once
// The events plugin's debug menu: "Main" with "Social API" and "AD API", the latter with the
// "Banner", "Interstitial" and "Rewarded" folders, each button firing one plugin operation with
// test values. Main thread.
#include <memory>

#include "framework/menu.h"

namespace events {

std::unique_ptr<framework::Menu> BuildVeltoEventsMenu();

}  // namespace events
