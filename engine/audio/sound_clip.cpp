/*
 * Creates clips and converts their samples between the stored form and the floats that readers
 * get. The factories check the format, then fill one of three sources: the float buffer, the int16
 * buffer or a stream. Each read first hands over to the stream if there is one, and otherwise
 * picks the buffer by `storage_`. GetData and SetData check their range and go through atomic
 * accesses, while SampleAt and ReadStereo use plain reads without checks, so their callers must
 * keep to the clip's bounds.
 */
#include "engine/audio/sound_clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/clip_stream.h"
#include "engine/audio/dsp_target.h"

namespace engine {
namespace {

constexpr float kFromPcm16 = 1.0f / 32768.0f;

// Clamping comes first so the scaled value fits an int16. Writing scales by 32767 but reading
// divides by 32768, so a round trip is not exact: 1.0 is stored as 32767 and reads back as about
// 0.99997.
int16_t ToPcm16(float v) { return static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

// Samples are shared with other threads; every access is a relaxed atomic one (a plain load or
// store on the targets we build for).
template <typename T>
T Load(const T& sample) {
  // atomic_ref is given a non-const type here, hence the cast; the sample is only loaded, never
  // written.
  return std::atomic_ref<T>(const_cast<T&>(sample)).load(std::memory_order_relaxed);
}
template <typename T>
void Store(T& sample, T value) {
  std::atomic_ref<T>(sample).store(value, std::memory_order_relaxed);
}

}  // namespace

SoundClip::SoundClip(std::string name, size_t frames, int channels, int frequency, bool stream, Storage storage)
    : name_(std::move(name)),
      frames_(frames),
      channels_(channels),
      frequency_(frequency),
      stream_(stream),
      storage_(storage) {}

// Defined here and not in the header, where ClipStream is only declared: deleting through the
// unique_ptr needs the complete type.
SoundClip::~SoundClip() = default;

SoundClipPtr SoundClip::Create(std::string name, size_t frames, int channels, int frequency, bool stream) {
  // Must precede the size computation, as a negative channel count cast to size_t would become
  // huge.
  if (channels <= 0 || frequency <= 0) return nullptr;
  SoundClipPtr clip(new SoundClip(std::move(name), frames, channels, frequency, stream, Storage::Float));
  clip->floats_ = SampleBuffer<float>(frames * static_cast<size_t>(channels));
  return clip;
}

SoundClipPtr SoundClip::CreatePcm16(std::string name, SampleBuffer<int16_t> interleaved, int channels, int frequency) {
  if (channels <= 0 || frequency <= 0) return nullptr;
  // Whole frames only: 7 stereo samples give 3 frames, and the buffer shrinks to 6 samples so that
  // it matches the clip's length.
  const size_t frames = interleaved.size() / static_cast<size_t>(channels);
  interleaved.Shrink(frames * static_cast<size_t>(channels));
  SoundClipPtr clip(new SoundClip(std::move(name), frames, channels, frequency, false, Storage::Int16));
  clip->pcm16_ = std::move(interleaved);
  return clip;
}

SoundClipPtr SoundClip::CreateFloat(std::string name, SampleBuffer<float> interleaved, int channels, int frequency) {
  if (channels <= 0 || frequency <= 0) return nullptr;
  const size_t frames = interleaved.size() / static_cast<size_t>(channels);
  interleaved.Shrink(frames * static_cast<size_t>(channels));
  SoundClipPtr clip(new SoundClip(std::move(name), frames, channels, frequency, false, Storage::Float));
  clip->floats_ = std::move(interleaved);
  return clip;
}

SoundClipPtr SoundClip::CreatePcm16(std::string name, std::vector<int16_t> interleaved, int channels, int frequency) {
  // Copies the vector, so both exist for a moment, then leaves the format check and the trimming
  // to the overload that takes a buffer.
  SampleBuffer<int16_t> buffer(interleaved.size());
  std::copy(interleaved.begin(), interleaved.end(), buffer.data());
  return CreatePcm16(std::move(name), std::move(buffer), channels, frequency);
}

SoundClipPtr SoundClip::CreateFloat(std::string name, std::vector<float> interleaved, int channels, int frequency) {
  SampleBuffer<float> buffer(interleaved.size());
  std::copy(interleaved.begin(), interleaved.end(), buffer.data());
  return CreateFloat(std::move(name), std::move(buffer), channels, frequency);
}

SoundClipPtr SoundClip::CreateStreamed(std::string name, std::unique_ptr<ClipStream> stream) {
  if (!stream) return nullptr;
  // Reads the stream's format before the move below empties the pointer. The Float tag has no
  // buffer behind it: both stay empty, so code that touches samples must test `streamSource_`
  // before `storage_`.
  SoundClipPtr clip(
      new SoundClip(std::move(name), stream->frames(), stream->channels(), stream->frequency(), true, Storage::Float));
  clip->streamSource_ = std::move(stream);
  return clip;
}

size_t SoundClip::sampleBytes() const {
  if (streamSource_) return streamSource_->ringBytes();
  return storage_ == Storage::Float ? floats_.bytes() : pcm16_.bytes();
}

void SoundClip::Prefetch(size_t frame) const {
  if (streamSource_) streamSource_->Prefetch(frame);
}

bool SoundClip::GetData(float* out, size_t frameCount, size_t offsetFrames) const {
  // Subtracts instead of adding offset and count, whose sum could wrap round and pass. In a clip
  // of 100 frames, offset 90 with 20 frames fails because only 10 remain; offset 100 with 0 frames
  // is accepted.
  if (offsetFrames > frames_ || frameCount > frames_ - offsetFrames) return false;
  if (frameCount == 0) return true;
  if (!out) return false;
  if (streamSource_) return streamSource_->Read(out, frameCount, offsetFrames);
  const size_t first = offsetFrames * static_cast<size_t>(channels_);
  const size_t count = frameCount * static_cast<size_t>(channels_);
  if (storage_ == Storage::Float) {
    for (size_t i = 0; i < count; ++i) out[i] = Load(floats_.data()[first + i]);
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = Load(pcm16_.data()[first + i]) * kFromPcm16;
  }
  return true;
}

bool SoundClip::SetData(const float* data, size_t frameCount, size_t offsetFrames) {
  if (offsetFrames > frames_ || frameCount > frames_ - offsetFrames) return false;
  if (frameCount == 0) return true;
  if (!data || streamSource_) return false;
  const size_t first = offsetFrames * static_cast<size_t>(channels_);
  const size_t count = frameCount * static_cast<size_t>(channels_);
  if (storage_ == Storage::Float) {
    for (size_t i = 0; i < count; ++i) Store(floats_.data()[first + i], data[i]);
  } else {
    for (size_t i = 0; i < count; ++i) Store(pcm16_.data()[first + i], ToPcm16(data[i]));
  }
  return true;
}

float SoundClip::SampleAt(size_t frame, int channel) const noexcept {
  if (streamSource_) return streamSource_->SampleAt(frame, channel);
  // Interleaved index: frame 10, channel 1 of a stereo clip is sample 21.
  const size_t i = frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel);
  return storage_ == Storage::Float ? floats_.data()[i] : pcm16_.data()[i] * kFromPcm16;
}

AUDIO_DSP_CLONES void SoundClip::ReadStereo(size_t offsetFrames, size_t frameCount, float* left,
                                            float* right) const noexcept {
  if (streamSource_) {
    streamSource_->ReadStereo(offsetFrames, frameCount, left, right);
    return;
  }
  const size_t step = static_cast<size_t>(channels_);
  // For a mono clip the offset is 0, so both outputs read the same sample. With six channels,
  // frame f gives samples 6f and 6f + 1.
  const size_t rightOffset = channels_ > 1 ? 1 : 0;
  const size_t first = offsetFrames * step;
  if (storage_ == Storage::Float) {
    const float* s = floats_.data() + first;
    // Gives the same result as the general loop below, with the stride fixed at 2.
    if (channels_ == 2) {
      for (size_t f = 0; f < frameCount; ++f) left[f] = s[2 * f], right[f] = s[2 * f + 1];
      return;
    }
    for (size_t f = 0; f < frameCount; ++f) left[f] = s[f * step], right[f] = s[f * step + rightOffset];
  } else {
    const int16_t* s = pcm16_.data() + first;
    if (channels_ == 2) {
      for (size_t f = 0; f < frameCount; ++f) left[f] = s[2 * f] * kFromPcm16, right[f] = s[2 * f + 1] * kFromPcm16;
      return;
    }
    for (size_t f = 0; f < frameCount; ++f)
      left[f] = s[f * step] * kFromPcm16, right[f] = s[f * step + rightOffset] * kFromPcm16;
  }
}

}  // namespace engine
