#pragma once
// The analytics plugin's logger, tag "Omnistat: ". Main thread.
#include "framework/velto_logger.h"

namespace Omnistat {

const framework::VeltoLogger& Logger();

}  // namespace Omnistat
