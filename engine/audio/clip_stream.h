#pragma once
// The samples of a long file, streamed from disk instead of held decoded: a worker thread
// decodes ahead of where the audio thread reads into a ring of float frames (left and right, or
// one channel), keeping half of it behind the read position for scratching and loops. A read
// outside what the ring holds (a far seek, a stalled disk) gives silence for the missing frames
// and is counted; the worker then refills the ring from the new place. Other threads read the
// file through a second reader of their own (waveform, analysis), so they never disturb the ring.
//
// Threads: ReadStereo and SampleAt are the audio thread's (lock-free, no allocation); Read is
// for any other thread; Prefetch and the destructor, which stops and joins the worker, for the
// thread that owns the clip.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_file_reader.h"

namespace engine {

struct ClipStreamOptions {
  size_t ringFrames = size_t(1) << 21;  // a power of two: 47 s at 44.1 kHz, 16 MB of stereo
  size_t chunkFrames = 8192;            // decoded per step of the worker
  // Runs on the worker before each chunk is decoded: tests hold the worker here.
  std::function<void()> beforeDecode;
};

class ClipStream {
 public:
  using Options = ClipStreamOptions;

  // Null, with the reason in `error`, when the file cannot be read.
  static std::unique_ptr<ClipStream> Open(const std::string& path, AudioType type, std::string& error,
                                          Options options = {});
  ~ClipStream();
  ClipStream(const ClipStream&) = delete;
  ClipStream& operator=(const ClipStream&) = delete;

  // Channels of the ring: the file's first two (one for a mono file).
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  size_t frames() const { return frames_; }
  size_t ringBytes() const { return ringSize_ * size_t(channels_) * sizeof(float); }

  // audio thread: frames [offset, offset + count) of the file as two planar channels.
  void ReadStereo(size_t offset, size_t count, float* left, float* right) noexcept;
  // audio thread: one sample (channel < channels()).
  float SampleAt(size_t frame, int channel) noexcept;
  // Any thread but the audio thread: `count` frames from `offset`, interleaved channels() each,
  // read from the file. False when the range is outside the file or the file fails.
  bool Read(float* out, size_t count, size_t offset);
  // Fills from `frame` as soon as it can (a seek is coming), and keeps the window there until
  // the audio thread has played on from it.
  void Prefetch(size_t frame);

  // Audio-thread reads that lacked frames, and the frames they lacked (logged when the stream ends).
  uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
  uint64_t missingFrames() const { return missingFrames_.load(std::memory_order_relaxed); }
  // Whether the ring holds [offset, offset + count) now.
  bool Holds(size_t offset, size_t count) const;

 private:
  ClipStream(std::unique_ptr<AudioFileReader> ringReader, std::string path, AudioType type, Options options);
  void Run(std::stop_token stop);
  bool Step();  // one chunk decoded, or the window reset; false when there is nothing to do
  void Reset(size_t frame);
  void Append(const float* interleaved, size_t frames);
  // Copies what the ring holds of [offset, offset + count); false when a writer interfered.
  bool TryCopy(size_t offset, size_t count, float* left, float* right, size_t& first, size_t& last) const noexcept;

  Options options_;
  std::string path_;
  AudioType type_ = AudioType::Unknown;
  std::unique_ptr<AudioFileReader> ringReader_;  // the worker's
  std::unique_ptr<AudioFileReader> fileReader_;  // Read's, opened by the first, under fileMutex_
  std::mutex fileMutex_;
  int64_t filePosition_ = 0;
  std::vector<float> fileScratch_;
  int channels_ = 0, frequency_ = 0, fileChannels_ = 0;
  size_t frames_ = 0;
  size_t ringSize_ = 0;
  std::unique_ptr<float[]> ring_;  // ringSize_ frames; frame f lives at slot f % ringSize_

  // The frames [start_, end_) are in the ring. seq_ is odd while the worker resets the window
  // (a seek); a reader whose copy spans a change of seq_ throws it away, and one whose copy spans
  // a slide of start_ keeps only the frames still inside.
  std::atomic<uint64_t> seq_{0};
  std::atomic<size_t> start_{0}, end_{0};
  std::atomic<size_t> wanted_{0};         // where the audio thread last read
  std::atomic<size_t> pinned_{SIZE_MAX};  // where a seek is going (Prefetch); SIZE_MAX: nowhere
  std::atomic<uint64_t> underruns_{0}, missingFrames_{0};

  // Audio-thread state: where the last read ended, whether it ended in frames the ring lacked,
  // and where the sound last came back (it fades in from there).
  size_t readEnd_ = 0;
  bool returning_ = false;
  std::optional<size_t> fadeFrom_;

  // Worker-only state.
  std::vector<float> decoded_;
  int64_t decodePosition_ = -1;

  std::mutex wakeMutex_;
  std::condition_variable_any wake_;
  bool prefetch_ = false;
  std::jthread worker_;
};

}  // namespace engine
