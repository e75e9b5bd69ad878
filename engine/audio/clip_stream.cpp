#include "engine/audio/clip_stream.h"

#include <algorithm>
#include <chrono>

#include "engine/core/log.h"

namespace engine {
namespace {

// The ring's samples are written by the worker while the audio thread may read them: every
// access is a relaxed atomic one (a plain load or store on the targets we build for), and the
// sequence number tells a reader whether what it copied stayed valid.
float Load(const float* sample) {
  return std::atomic_ref<float>(*const_cast<float*>(sample)).load(std::memory_order_relaxed);
}
void Store(float* sample, float value) { std::atomic_ref<float>(*sample).store(value, std::memory_order_relaxed); }

constexpr int kCopyTries = 3;
// A reset starts this little before the place asked for (the resampler reads a frame before it),
// and fills it first in short steps that double, so the place sounds within a millisecond or two.
constexpr size_t kResetMargin = 64;
constexpr size_t kFirstStep = 512;
// Sound that comes back after frames the ring lacked fades in over this many frames, so a seek
// the disk was slow to follow does not start with a click.
constexpr size_t kReturnFade = 128;
// A place asked for ahead of a seek holds the window until the audio thread has played this far
// from it: until then reads elsewhere (the old place's fade-out, the seek not yet applied) do not
// move the window back.
constexpr size_t kPinnedFrames = 4096;
constexpr size_t kNotPinned = SIZE_MAX;
constexpr size_t kFileReadFrames = 16384;

}  // namespace

std::unique_ptr<ClipStream> ClipStream::Open(const std::string& path, AudioType type, std::string& error,
                                             Options options) {
  std::unique_ptr<AudioFileReader> ringReader = AudioFileReader::Open(path, type, error);
  if (!ringReader) return nullptr;
  if (options.ringFrames < 2 * options.chunkFrames || (options.ringFrames & (options.ringFrames - 1)) != 0) {
    error = "the stream's ring must be a power of two of at least two chunks";
    return nullptr;
  }
  try {
    return std::unique_ptr<ClipStream>(new ClipStream(std::move(ringReader), path, type, std::move(options)));
  } catch (const std::exception& e) {
    error = std::string("the stream could not start: ") + e.what();
    return nullptr;
  }
}

ClipStream::ClipStream(std::unique_ptr<AudioFileReader> ringReader, std::string path, AudioType type, Options options)
    : options_(std::move(options)), path_(std::move(path)), type_(type), ringReader_(std::move(ringReader)) {
  fileChannels_ = ringReader_->channels();
  channels_ = std::min(fileChannels_, 2);
  frequency_ = ringReader_->frequency();
  frames_ = static_cast<size_t>(ringReader_->frames());
  ringSize_ = options_.ringFrames;
  ring_ = std::make_unique<float[]>(ringSize_ * static_cast<size_t>(channels_));
  decoded_.resize(options_.chunkFrames * static_cast<size_t>(fileChannels_));
  worker_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

ClipStream::~ClipStream() {
  worker_.request_stop();
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (const uint64_t n = underruns())
    Log::Info("ClipStream: " + path_ + ": " + std::to_string(n) + " reads found " + std::to_string(missingFrames()) +
              " frames not yet read from disk and played silence there");
}

void ClipStream::Run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    if (Step()) continue;
    std::unique_lock<std::mutex> lock(wakeMutex_);
    wake_.wait_for(lock, stop, std::chrono::milliseconds(3), [this] { return prefetch_; });
    prefetch_ = false;
  }
}

bool ClipStream::Step() {
  const size_t wanted = wanted_.load(std::memory_order_relaxed), pinned = pinned_.load(std::memory_order_relaxed);
  const bool followsPin = pinned == kNotPinned || (wanted >= pinned && wanted - pinned < ringSize_ / 2);
  const size_t want = std::min(followsPin ? wanted : pinned, frames_);
  const size_t start = start_.load(std::memory_order_relaxed), end = end_.load(std::memory_order_relaxed);
  // Far from what the ring holds: start again there.
  if (want < start || want > end + 4 * options_.chunkFrames) {
    Reset(want > kResetMargin ? want - kResetMargin : 0);
    return true;
  }
  const size_t chunk = std::min(options_.chunkFrames, std::max(kFirstStep, end - start));
  // Half the ring stays behind the read position; the other half is filled ahead of it.
  if (end >= frames_ || end >= want + ringSize_ / 2) return false;
  if (options_.beforeDecode) options_.beforeDecode();
  if (decodePosition_ != static_cast<int64_t>(end) && !ringReader_->Seek(static_cast<int64_t>(end))) return false;
  decodePosition_ = static_cast<int64_t>(end);
  const int64_t got = ringReader_->Read(decoded_.data(), static_cast<int64_t>(std::min(chunk, frames_ - end)));
  if (got <= 0) {
    decodePosition_ = -1;
    return false;  // an unreadable stretch stays silent; the next wake tries again
  }
  decodePosition_ += got;
  Append(decoded_.data(), static_cast<size_t>(got));
  return true;
}

void ClipStream::Reset(size_t frame) {
  const uint64_t seq = seq_.load(std::memory_order_relaxed);
  seq_.store(seq + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  start_.store(frame, std::memory_order_relaxed);
  end_.store(frame, std::memory_order_relaxed);
  seq_.store(seq + 2, std::memory_order_release);
}

void ClipStream::Append(const float* interleaved, size_t frames) {
  const size_t end = end_.load(std::memory_order_relaxed);
  // The slots about to be written hold the oldest frames: they leave the window first, and a
  // reader that copied one of them while it changed sees the new start afterwards.
  if (end + frames - start_.load(std::memory_order_relaxed) > ringSize_) {
    start_.store(end + frames - ringSize_, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
  }
  const size_t step = static_cast<size_t>(fileChannels_), channels = static_cast<size_t>(channels_);
  for (size_t i = 0; i < frames; ++i) {
    float* slot = ring_.get() + ((end + i) & (ringSize_ - 1)) * channels;
    for (size_t c = 0; c < channels; ++c) Store(slot + c, interleaved[i * step + c]);
  }
  end_.store(end + frames, std::memory_order_release);
}

bool ClipStream::TryCopy(size_t offset, size_t count, float* left, float* right, size_t& first,
                         size_t& last) const noexcept {
  const uint64_t seq = seq_.load(std::memory_order_acquire);
  if (seq & 1) return false;
  const size_t start = start_.load(std::memory_order_relaxed), end = end_.load(std::memory_order_acquire);
  first = std::min(std::max(offset, start), offset + count);
  last = std::max(first, std::min(offset + count, end));
  const size_t channels = static_cast<size_t>(channels_), second = channels > 1 ? 1 : 0;
  for (size_t f = first; f < last; ++f) {
    const float* slot = ring_.get() + (f & (ringSize_ - 1)) * channels;
    left[f - offset] = Load(slot);
    right[f - offset] = Load(slot + second);
  }
  std::atomic_thread_fence(std::memory_order_acquire);
  // Frames that slid out of the window while they were copied may hold newer ones: not counted.
  first = std::clamp(start_.load(std::memory_order_relaxed), first, last);
  return seq_.load(std::memory_order_relaxed) == seq;
}

void ClipStream::ReadStereo(size_t offset, size_t count, float* left, float* right) noexcept {
  wanted_.store(offset, std::memory_order_relaxed);
  if (size_t pinned = pinned_.load(std::memory_order_relaxed);
      pinned != kNotPinned && offset >= pinned + kPinnedFrames && offset - pinned < ringSize_ / 2)
    pinned_.compare_exchange_strong(pinned, kNotPinned, std::memory_order_relaxed);
  size_t first = offset, last = offset;
  bool copied = false;
  for (int i = 0; i < kCopyTries && !copied; ++i) copied = TryCopy(offset, count, left, right, first, last);
  if (!copied) first = last = offset;
  std::fill(left, left + (first - offset), 0.0f);
  std::fill(right, right + (first - offset), 0.0f);
  std::fill(left + (last - offset), left + count, 0.0f);
  std::fill(right + (last - offset), right + count, 0.0f);
  if (const size_t missing = count - (last - first); missing > 0) {
    underruns_.fetch_add(1, std::memory_order_relaxed);
    missingFrames_.fetch_add(missing, std::memory_order_relaxed);
  }
  // The sound returns after a gap in this read, or one that ended the read this one continues.
  if (first < last && (first > offset || (returning_ && offset == readEnd_))) fadeFrom_ = first;
  for (size_t f = std::max(first, fadeFrom_.value_or(last)); f < last && f < *fadeFrom_ + kReturnFade; ++f) {
    const float gain = float(f - *fadeFrom_) / float(kReturnFade);
    left[f - offset] *= gain;
    right[f - offset] *= gain;
  }
  returning_ = last < offset + count;
  readEnd_ = offset + count;
}

float ClipStream::SampleAt(size_t frame, int channel) noexcept {
  float left = 0, right = 0;
  ReadStereo(frame, 1, &left, &right);
  return channel == 0 ? left : right;
}

bool ClipStream::Holds(size_t offset, size_t count) const {
  const uint64_t seq = seq_.load(std::memory_order_acquire);
  const bool holds =
      offset >= start_.load(std::memory_order_relaxed) && offset + count <= end_.load(std::memory_order_acquire);
  return holds && seq_.load(std::memory_order_relaxed) == seq && !(seq & 1);
}

bool ClipStream::Read(float* out, size_t count, size_t offset) {
  if (offset > frames_ || count > frames_ - offset) return false;
  std::lock_guard<std::mutex> lock(fileMutex_);
  // Opened on the first read, on the reading thread: opening an MP3 scans the whole file.
  if (!fileReader_) {
    std::string error;
    fileReader_ = AudioFileReader::Open(path_, type_, error);
    if (!fileReader_) {
      Log::Warning("ClipStream: " + path_ + " cannot be read again: " + error);
      return false;
    }
    filePosition_ = 0;
  }
  if (filePosition_ != static_cast<int64_t>(offset) && !fileReader_->Seek(static_cast<int64_t>(offset))) {
    filePosition_ = -1;
    return false;
  }
  filePosition_ = static_cast<int64_t>(offset);
  const size_t step = static_cast<size_t>(fileChannels_), channels = static_cast<size_t>(channels_);
  fileScratch_.resize(std::min(count, kFileReadFrames) * step);
  for (size_t done = 0; done < count;) {
    const auto want = static_cast<int64_t>(std::min(count - done, kFileReadFrames));
    const int64_t got = fileReader_->Read(fileScratch_.data(), want);
    if (got <= 0) {
      filePosition_ = -1;
      return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(got); ++i)
      for (size_t c = 0; c < channels; ++c) out[(done + i) * channels + c] = fileScratch_[i * step + c];
    done += static_cast<size_t>(got);
    filePosition_ += got;
  }
  return true;
}

void ClipStream::Prefetch(size_t frame) {
  pinned_.store(frame, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    prefetch_ = true;
  }
  wake_.notify_one();
}

}  // namespace engine
