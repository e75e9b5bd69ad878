/*
 * Captures the microphone segment by segment: starting or unpausing opens a capture in clip, while
 * pausing or stopping closes it and joins its samples to clip2. Stopping also hands clip2 to the
 * writer, whose events decide whether the finished recording stays in unsaved for another attempt.
 * Update advances the counters and stops the recording at the time limit.
 */
#include "media/microphone_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/audio/microphone.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "media/save_wav.h"

namespace media {
namespace {

// value limited to [low, high], the lower limit winning when they cross.
float ClampLowFirst(float value, float low, float high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

}  // namespace

bool MicrophoneRecord::Init() {
  micIn = false;
  Recording = false;
  const auto devices = engine::Microphone::devices();
  if (devices.empty()) {
    engine::Log::Warning("Microphone not Connected");
    return false;
  }
  micIn = true;
  deviceName = devices.front();
  engine::Log::Info(deviceName);
  return true;
}

void MicrophoneRecord::Release(engine::SoundClipPtr& c) {
  c.reset();
  engine::Resources::UnloadUnusedAssets();
}

void MicrophoneRecord::StartRecording() {
  // Init clears Recording, so either early return below leaves it false, which is what callers
  // test.
  if (!Init()) return;
  Release(clip);
  Release(clip2);
  clip = engine::Microphone::Start(deviceName, false, MaxRecordingTime, kCaptureRate);
  if (!clip) {
    engine::Log::Error("The microphone \"" + deviceName + "\" could not be recorded");
    return;
  }
  recordingTime = 0;
  pauserTime = 0;
  Recording = true;
}

void MicrophoneRecord::Start() {
  if (!saveWav) return;
  saveFailed_ = saveWav->saveFailed.Subscribe([this](const std::string&) {
    const auto& failed = saveWav->lastOutcome();
    // The writer reports other saves too, so only the clip last handed over from here is taken. If
    // that clip is gone, lock() gives null, which cannot match a non-null failed clip.
    if (!failed.clip || failed.clip != saving_.lock()) return;
    unsaved = failed.clip;
    unsavedFolder_ = failed.folder;
    unsavedReason = failed.reason + (failed.folder.empty() ? std::string() : ": " + failed.folder);
  });
  saveCompleted_ = saveWav->saveCompleted.Subscribe([this](const std::string&) {
    if (unsaved && saveWav->lastOutcome().clip == unsaved) {
      unsaved.reset();
      unsavedReason.clear();
    }
  });
}

void MicrophoneRecord::EndCapture() {
  // The position is read before End closes the capture; a negative one counts as no samples.
  captured_ = size_t(std::max<int64_t>(0, engine::Microphone::GetPosition(deviceName)));
  engine::Microphone::End(deviceName);
}

void MicrophoneRecord::SaveRecording(const engine::SoundClipPtr& recording) {
  // Set before the save so that a failure reported during the call is matched too. The weak
  // reference does not keep the clip alive.
  saving_ = recording;
  saveWav->SaveNamed(recording, "mic_");
}

void MicrophoneRecord::RetrySave() {
  if (!unsaved || !saveWav) return;
  namespace fs = std::filesystem;
  const std::string persistent = engine::Paths::PersistentDataPath();
  std::error_code ec;
  saving_ = unsaved;
  // With an error code, equivalent returns false instead of throwing, so a folder that has
  // vanished leads to the persistent data folder.
  if (unsavedFolder_.empty() || fs::equivalent(unsavedFolder_, persistent, ec))
    saveWav->SaveNamed(unsaved, "mic_");
  else
    saveWav->Save(unsaved, (fs::path(persistent) / SaveWav::FileName("mic_", std::time(nullptr))).string());
}

void MicrophoneRecord::Pause() {
  if (!Recording) return;
  pauserTime = ClampLowFirst(pauserTime - float(engine::Time::deltaTime), 0.05f, pauserTime);
  // Must come before TrimClip, which takes the segment's length from captured_.
  EndCapture();
  Paused = true;
  TrimClip();
  pauserTime = 0;
}

void MicrophoneRecord::Unpause() {
  if (!Recording) return;
  // Each segment is a new capture; the earlier ones are already in clip2.
  clip = engine::Microphone::Start(deviceName, false, MaxRecordingTime, kCaptureRate);
  Paused = false;
}

void MicrophoneRecord::StopRecording() {
  Recording = false;
  EndCapture();
  TrimClip();
  // The finished recording is written before it is let go (the save holds its own reference).
  if (clip2 && saveWav) SaveRecording(clip2);
  Release(clip);
  Release(clip2);
}

// Writes nothing: both clips are simply let go.
void MicrophoneRecord::SaveClip() {
  Release(clip);
  Release(clip2);
}

void MicrophoneRecord::nulling() { Release(clip); }

std::string MicrophoneRecord::TimeFormat(float t) {
  const int minutes = int(std::floor(std::fabs(t) / 60));
  // fmod keeps the sign of t, so the minus lands on the seconds: -75.5 gives "01 : -15.50".
  const float rest = std::fmod(t, 60.0f);
  char text[48];
  std::snprintf(text, sizeof text, "%02d : %s%05.2f", minutes, rest < 0 ? "-" : "", std::fabs(rest));
  return text;
}

void MicrophoneRecord::Update() {
  if (!Recording || Paused) return;
  // recordingTime runs across segments, so the limit holds for the whole recording: with 600 it
  // stops at about 599.9 seconds.
  if (recordingTime + 0.1f >= float(MaxRecordingTime)) {
    StopRecording();
    return;
  }
  recordingTime += float(engine::Time::deltaTime);
  pauserTime += float(engine::Time::deltaTime);
}

void MicrophoneRecord::OnDestroy() {
  if (Recording) engine::Microphone::End(deviceName);
}

void MicrophoneRecord::TrimClip() {
  // After a pause the segment is already joined and clip is empty, so stopping then adds nothing
  // twice.
  if (!clip) return;
  const float dt = float(engine::Time::deltaTime);
  if (!clip2) {
    // Takes off one frame but keeps at least 0.05: with a 0.016 s frame, 10 becomes 9.984 and 0.04
    // becomes 0.05.
    recordingTime = ClampLowFirst(recordingTime - dt, 0.05f, recordingTime);
    // What the device delivered: the frame clock may run ahead of the capture or behind it.
    const size_t n = std::min(captured_, clip->samples());
    std::vector<float> samples(n);
    clip->GetData(samples.data(), n, 0);
    engine::Log::Info("nexttrim" + std::to_string(n));
    // Two captured samples make one stereo frame: 88,200 samples, 2 s at 44,100 Hz, become 44,100
    // frames, still 2 s at 22,050 Hz. An odd last sample is dropped.
    clip2 = engine::SoundClip::Create("RecordedSound", n / 2, 2, kJoinedRate, false);
    clip2->SetData(samples.data(), n / 2, 0);
    Release(clip);
    return;
  }
  // Later segments: the joined recording so far plus half a second of room, then the new samples
  // from one frame before its end; the silent tail is overwritten by the next segment.
  const size_t joined = clip2->samples();
  // joined counts stereo frames, hence two floats for each.
  std::vector<float> buffer(2 * joined + kCaptureRate, 0.0f);
  clip2->GetData(buffer.data(), joined, 0);
  Release(clip2);
  const size_t n = std::min(captured_, clip->samples());
  std::vector<float> samples(n);
  clip->GetData(samples.data(), n, 0);
  Release(clip);
  engine::Log::Info("nexttrim" + std::to_string(n));
  // With joined 44,100 and n 88,200 this gives 99,225 frames: 44,100 old, 44,100 new and 11,025 of
  // room.
  const size_t frames = (n + 2 * joined + kCaptureRate - kJoinedRate) / 2;
  clip2 = engine::SoundClip::Create("RecordedSound", frames, 2, kJoinedRate, false);
  // The buffer holds 22,050 frames beyond joined, more than the new clip has when n is below
  // 22,050, so the copy is cut to fit.
  clip2->SetData(buffer.data(), std::min(buffer.size() / 2, frames), 0);
  // joined is unsigned, so zero must be caught before subtracting one.
  const size_t start = joined > 0 ? joined - 1 : 0;  // frames - (n + 22050) / 2 - 1
  clip2->SetData(samples.data(), n / 2, start);
}

}  // namespace media
