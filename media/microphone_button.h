#pragma once
// Main thread.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Label;
}

namespace media {

class MicrophoneRecord;
class RecordingStatus;

// The microphone button: starts and stops a microphone recording (saved by the writer as
// "mic_…wav" when it stops) and shows the recording time, or that there is no microphone. A
// recording whose save failed is reported with its reason in the results line, where the mix's
// failures are shown (the small label beside the button has no room for it), and the next tap
// saves it again.
class MicrophoneButton : public engine::Component {
 public:
  MicrophoneRecord* mic = nullptr;
  engine::Label* status = nullptr;
  RecordingStatus* results = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  engine::Subscription click_;
  void Toggle();
  double messageLeft_ = 0;
  engine::Subscription failed_;
};

}  // namespace media
