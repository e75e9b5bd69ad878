#pragma once
// Background work (decoding a preset, analysing a track) must not take the cores of the frame loop
// and the audio callback. Call on the worker thread itself; on Linux a nice value set through the
// thread id holds for that thread only.
namespace engine {

void LowerThisThreadsPriority();

}  // namespace engine
