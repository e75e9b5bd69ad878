#pragma once
// The mix recorder as the record button drives it. Main thread.
namespace console {

class MixRecorder {
 public:
  virtual ~MixRecorder() = default;
  virtual void StartRecording() = 0;
  // Leaves the recording as the clip of the voice on the recorder's root node.
  virtual void StopRecording() = 0;
};

}  // namespace console
