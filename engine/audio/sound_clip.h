#pragma once
// Decoded audio: interleaved samples with a fixed channel count, frequency and length.
// Clips are shared between the track library, voices and the mixer (`SoundClipPtr`); the last
// reference is always dropped on the main thread (the audio thread hands clips back).
//
// Threads: name, channels, frequency and length never change after creation. Sample storage is
// allocated once at creation and never moves. GetData and SetData access each sample atomically
// (relaxed), so one thread may fill a clip while another reads it with GetData (microphone
// capture, a recorder). The audio thread reads without synchronisation (SampleAt, ReadStereo):
// while a voice plays a clip, or a one-shot of it sounds, its samples must not change.
//
// Storage: decoded 16-bit material is kept as int16 (2 bytes a sample); clips made from code
// keep float. Reads always give float in [-1, 1]. A streamed clip holds none of its samples: the
// audio thread's reads come from its stream's ring, GetData reads the file (see clip_stream.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sample_buffer.h"

namespace engine {

class ClipStream;
class SoundClip;
using SoundClipPtr = std::shared_ptr<SoundClip>;

class SoundClip {
 public:
  enum class Storage { Float, Int16 };

  // A silent clip of `frames` frames holding float samples. `stream` is kept as a flag only
  // (such a clip is fully in memory). Returns null for zero channels or frequency.
  static SoundClipPtr Create(std::string name, size_t frames, int channels, int frequency, bool stream = false);
  // Clips that take over decoded interleaved samples (a trailing partial frame is dropped).
  static SoundClipPtr CreatePcm16(std::string name, std::vector<int16_t> interleaved, int channels, int frequency);
  static SoundClipPtr CreateFloat(std::string name, std::vector<float> interleaved, int channels, int frequency);
  static SoundClipPtr CreatePcm16(std::string name, SampleBuffer<int16_t> interleaved, int channels, int frequency);
  static SoundClipPtr CreateFloat(std::string name, SampleBuffer<float> interleaved, int channels, int frequency);
  // A clip that streams from a file; null for a null stream.
  static SoundClipPtr CreateStreamed(std::string name, std::unique_ptr<ClipStream> stream);

  SoundClip(const SoundClip&) = delete;
  SoundClip& operator=(const SoundClip&) = delete;
  ~SoundClip();

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Length in frames (samples per channel).
  size_t samples() const { return frames_; }
  // Length in seconds.
  double length() const { return frequency_ > 0 ? double(frames_) / frequency_ : 0.0; }
  bool stream() const { return stream_; }
  Storage storage() const { return storage_; }
  // Bytes held by the sample storage (a streamed clip's ring).
  size_t sampleBytes() const;
  // The stream of a streamed clip, else null.
  ClipStream* streamSource() const { return streamSource_.get(); }
  // A seek to `frame` is coming: a streamed clip starts filling from there at once.
  void Prefetch(size_t frame) const;

  // Copies `frameCount` interleaved frames starting at frame `offsetFrames` into `out`
  // (frameCount * channels floats). False, and nothing copied, when the range is out of bounds.
  bool GetData(float* out, size_t frameCount, size_t offsetFrames) const;
  // Writes `frameCount` interleaved frames at `offsetFrames`; float storage keeps the values,
  // int16 storage clamps to [-1, 1] and rounds. False when the range is out of bounds, and always
  // for a streamed clip.
  bool SetData(const float* data, size_t frameCount, size_t offsetFrames);

  // audio thread: one sample; frame < samples(), channel < channels().
  float SampleAt(size_t frame, int channel) const noexcept;
  // audio thread: frames [offsetFrames, offsetFrames + frameCount), which must lie inside the
  // clip, as two planar channels (a mono clip fills both; channels beyond two are ignored).
  void ReadStereo(size_t offsetFrames, size_t frameCount, float* left, float* right) const noexcept;

 private:
  SoundClip(std::string name, size_t frames, int channels, int frequency, bool stream, Storage storage);

  std::string name_;
  size_t frames_ = 0;
  int channels_ = 0;
  int frequency_ = 0;
  bool stream_ = false;
  Storage storage_ = Storage::Float;
  SampleBuffer<float> floats_;
  SampleBuffer<int16_t> pcm16_;
  std::unique_ptr<ClipStream> streamSource_;
};

}  // namespace engine
