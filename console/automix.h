#pragma once
// A marker without behaviour: the automix itself belongs to the turntable deck (DiskControl).
#include "engine/core/component.h"

namespace console {

class Automix : public engine::Component {};

}  // namespace console
