#pragma once
// Writes a recording to disk while it is being made, so a crash, a kill or a power cut costs at
// most the last few seconds. The file is "<final name>.part" (".2.part" … when taken), a 16-bit
// PCM WAV file exactly as the writer would save it, locked while this journal or the take it
// becomes holds it. A worker thread drains the capture buffer into it in blocks, syncs it and
// brings its header up to date every kSyncSeconds, and gives the memory of what it wrote back to
// the system, so a recording's memory stays bounded however long it runs. A write that fails
// (a full disk) keeps the samples in memory and is tried again.
//
// Threads: Open, Start, Finish and the accessors are main thread; the worker only reads the
// samples below what the audio thread has published.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/sample_buffer.h"

namespace media {

class RecordingJournal {
 public:
  static constexpr double kSyncSeconds = 2;

  RecordingJournal() = default;
  // Stops the worker; what it wrote stays on disk for the next start to recover.
  ~RecordingJournal();
  RecordingJournal(const RecordingJournal&) = delete;
  RecordingJournal& operator=(const RecordingJournal&) = delete;

  // Creates the journal beside `finalPath` with a placeholder header. False (and `error()`
  // says why) when the folder does not take it.
  bool Open(const std::string& finalPath, int sampleRate, int channels);
  // Starts the worker on `buffer`, whose first `written` samples (published with release order
  // by the audio thread) are final.
  void Start(engine::SampleBuffer<float>& buffer, const std::atomic<size_t>& written);
  // Writes the rest of the first `total` samples, fixes the header and syncs; the worker ends.
  // True when all of them are on disk. The file stays open and locked (see TakeFile).
  bool Finish(size_t total);
  // Hands the open, locked file over (the caller closes it); -1 once handed over.
  int TakeFile();

  const std::string& path() const { return path_; }
  // Samples written so far.
  size_t journalled() const { return done_.load(std::memory_order_acquire); }
  // Why the last write failed, or "".
  std::string error() const;

 private:
  void Work(const std::stop_token& stop);
  bool WriteUpTo(size_t target);
  bool WriteHeader();
  void ReleaseWritten();
  void SetError(std::string why);

  int fd_ = -1;
  std::string path_;
  int sampleRate_ = 0;
  int channels_ = 2;
  engine::SampleBuffer<float>* buffer_ = nullptr;
  const std::atomic<size_t>* written_ = nullptr;
  size_t released_ = 0;  // worker: samples whose memory went back (page-aligned)
  std::vector<int16_t> converted_;
  std::atomic<size_t> done_{0};

  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  bool finishing_ = false;  // under mutex_
  size_t finalTotal_ = 0;   // under mutex_
  std::string error_;       // under mutex_
  std::jthread worker_;
};

}  // namespace media
