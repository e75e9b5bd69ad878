#pragma once
// Records the first microphone in segments that can be paused and resumed, joined into one clip
// "RecordedSound". Each capture is one channel at 44,100 Hz; the joined clip stores the captured
// samples unchanged as interleaved stereo at 22,050 Hz (even samples left, odd ones right), so
// its duration and pitch are those of the capture. Each segment holds what the device actually
// captured (its capture position), not what the frame clock counted. When a recording stops, the
// joined clip is handed to `saveWav` (when set) as "mic_" + date and time + ".wav" before it is
// released; if that save fails, the clip is kept as `unsaved` until RetrySave writes it.
// Main thread.
#include <memory>
#include <string>

#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace media {

class SaveWav;

class MicrophoneRecord : public engine::Component {
 public:
  static constexpr int kCaptureRate = 44100;
  static constexpr int kJoinedRate = 22050;

  bool Recording = false;  // also while paused
  bool Paused = false;
  int MaxRecordingTime = 600;  // seconds; also the length of each capture
  bool micIn = false;
  std::string deviceName;
  engine::SoundClipPtr clip;     // the live capture of the current segment
  engine::SoundClipPtr clip2;    // the joined recording so far
  float recordingTime = 0;       // seconds recorded, paused time excluded
  float pauserTime = 0;          // seconds recorded in the current segment
  SaveWav* saveWav = nullptr;    // writes each finished recording (set with the scene)
  engine::SoundClipPtr unsaved;  // a finished recording whose save failed
  std::string unsavedReason;     // why, and in which folder

  // True when a microphone is present; logs its name, or "Microphone not Connected".
  bool Init();
  void StartRecording();
  void Pause();
  void Unpause();
  void StopRecording();
  void SaveClip();
  // Saves `unsaved` again: in the persistent data folder when another folder failed.
  void RetrySave();
  void nulling();
  // "mm : ss.ss" of t seconds, e.g. 75.5 gives "01 : 15.50".
  static std::string TimeFormat(float t);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void TrimClip();
  void Release(engine::SoundClipPtr& c);
  // Ends the capture, keeping how many samples it holds for TrimClip.
  void EndCapture();
  void SaveRecording(const engine::SoundClipPtr& recording);

  size_t captured_ = 0;
  std::string unsavedFolder_;
  std::weak_ptr<engine::SoundClip> saving_;
  engine::Subscription saveFailed_, saveCompleted_;  // on the writer, which may outlive us
};

}  // namespace media
