#pragma once
// A sample pad as the preset button sees it: the index of its sample in SoundPack::padSounds.
// The pad's own voice (an engine::AudioVoice on the same node) holds that sample. Main thread.
namespace console {

class PadSample {
 public:
  virtual ~PadSample() = default;
  virtual int PadNum() const = 0;
};

}  // namespace console
