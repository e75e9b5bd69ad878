#pragma once
// The launch scene at position 1: the countdown before the console, with a Skip button; it also
// chooses the interface language.
namespace app {

void BuildLaunchScene();

}  // namespace app
