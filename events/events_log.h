#pragma once
// The events plugin's logger, tag "VeltoEvents: ". Any thread.
#include <string>

#include "framework/velto_logger.h"

namespace events {

const framework::VeltoLogger& EventsLog();

// "True" or "False", as booleans appear in the plugin's lines.
inline std::string BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace events
