#pragma once

namespace app {

// A small listening test: the first song of the first sound pack plays on the right deck's
// mixer group with flanger, echo, distortion and equaliser set, so `--audio-out` captures the
// whole effect chain. Start it with `--scene audio-demo`.
void BuildAudioDemoScene();

}  // namespace app
