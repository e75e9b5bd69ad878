#pragma once
// An audio source on a node: holds a clip and plays it (with one-shots overlapping its own
// playback) into its mixer group or straight into the master output.
//
//   Play      starts from the current position (0 after Stop, a clip change or the end of the
//             clip; wherever `time` was set), resumes when paused, changes nothing when playing
//   Pause     holds the position (one-shots hold too); UnPause or Play resumes
//   Stop      position 0 and ends the voice's one-shots
//   PlayOneShot plays a clip once on top, at volume × volumeScale, through the same group and
//             pitch; any number overlap (up to 64 across the engine)
//   end of a non-looping clip: stops (isPlaying false, time 0); looping wraps sample-accurately
//
// `time` (seconds) and `timeSamples` (frames) are positions in the clip; a value set here reads
// back at once, and the read-back follows the audio thread's progress afterwards. Setting it while
// the voice plays crossfades over 5 ms from the old position to the new one, which is exact;
// before the voice is heard (stopped, paused, just started) it moves without a fade. `pitch` is a
// playback-rate factor 0 … 4 (1 normal; the group's "Pitch" multiplies it); `volume` 0 … 1;
// `mute` silences without stopping. Main thread only. Disabling the component stops it.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/audio/mixer_group.h"
#include "engine/audio/sound_clip.h"
#include "engine/audio/voice_control.h"
#include "engine/core/component.h"

namespace engine {

class AudioGraph;

class AudioVoice : public Component {
 public:
  AudioVoice();
  ~AudioVoice() override;

  // Every voice alive, in creation order (pause managers mute them all).
  static std::vector<AudioVoice*> All();

  bool playOnAwake = false;  // Play when the component starts, if it has a clip

  const SoundClipPtr& clip() const { return clip_; }
  // Replacing the clip stops the voice's own playback (one-shots go on).
  void SetClip(SoundClipPtr clip);

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  void PlayOneShot(SoundClipPtr clip, float volumeScale = 1.0f);
  bool isPlaying() const;

  double time() const;
  void SetTime(double seconds);  // clamped to 0 … clip length
  int64_t timeSamples() const;
  void SetTimeSamples(int64_t frames);

  float pitch() const { return pitch_; }
  void SetPitch(float pitch);
  // A second playback-rate factor that multiplies pitch, for a tempo control that must not meet
  // the pitch that scratching and effects set: kMinTempo … kMaxTempo, 1 normal.
  static constexpr float kMinTempo = 0.25f, kMaxTempo = 2.0f;
  float tempo() const { return tempo_; }
  void SetTempo(float tempo);
  // Key lock: the tempo changes the speed and keeps the pitch (pitch and the group's "Pitch" still
  // bend it). Off by default; the first switch on makes the voice's stretcher.
  bool keyLock() const { return keyLock_; }
  void SetKeyLock(bool on);
  // Makes the stretcher now (it takes a few milliseconds), so that the first switch on is instant.
  void PrepareKeyLock();
  // A level factor that multiplies volume (0 … kMaxGain, 1 unchanged), for a level control that
  // must not meet the volume the mixer sets; it glides as volume does.
  static constexpr float kMaxGain = VoiceControl::kMaxGain;
  float gain() const { return gain_; }
  void SetGain(float gain);
  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  // A region of the clip (seconds) that playback repeats sample-exactly, at any rate, with a 5 ms
  // crossfade at the seam; an end at or before the start ends it. Replacing the clip ends it too.
  void SetLoopRegion(double startSeconds, double endSeconds);
  void ClearLoopRegion() { SetLoopRegion(0, 0); }
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  // The group this voice plays into; none (or a name the mixer does not have) is the master output.
  const MixerGroup& outputGroup() const { return group_; }
  void SetOutputGroup(MixerGroup group);
  void SetOutputGroup(std::string_view groupName) { SetOutputGroup(MixerGroup(std::string(groupName))); }

  // 128-bin spectrum of channel 0 or 1 of this voice's output (before volume and mute), over
  // its most recent 256 frames; see frequency_analyzer.h for the scale. The voice gathers its
  // spectrum from the first time it is asked for (the first answer may be silence).
  void GetSpectrumData(std::span<float> out, int channel) const;

  void Start() override;
  void OnDisable() override;

 private:
  AudioGraph* Graph();   // the running graph, with this voice's slot in it; null when none
  bool Pending() const;  // commands of ours the audio thread has not yet applied
  void SyncFromAudio();
  void Send(auto command);
  void PushSettings();
  double PositionFrames() const;

  SoundClipPtr clip_;
  float pitch_ = 1.0f;
  float tempo_ = 1.0f;
  bool keyLock_ = false;
  float gain_ = 1.0f;
  float volume_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  MixerGroup group_;

  // The state our commands lead to, authoritative until the audio thread has applied them.
  bool playing_ = false;
  bool paused_ = false;
  double position_ = 0;  // frames

  AudioGraph* graph_ = nullptr;
  uint64_t graphId_ = 0;
  int slot_ = -1;
  uint64_t pendingUntil_ = 0;
};

}  // namespace engine
