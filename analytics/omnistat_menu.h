#pragma once
// The analytics plugin's debug menu: every event kind with its test values. Main thread.
#include <memory>

#include "framework/menu.h"

namespace Omnistat {

std::unique_ptr<framework::Menu> BuildOmnistatMenu();

}  // namespace Omnistat
