/*
 * Copies a growing buffer of float samples into a 16-bit WAV file from a worker thread. The calls
 * go in order: Open creates the file, Start launches the worker, Finish gives it the final total
 * and joins it, and TakeFile hands the descriptor on. done_ counts the samples on file, and the
 * write offset, the header and the release of memory all follow from it. The finishing request and
 * the error text cross threads under mutex_, the sample counts as atomics.
 */
#include "media/recording_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "engine/core/error_text.h"
#include "engine/core/log.h"
#include "media/save_wav.h"

namespace media {
namespace {

constexpr size_t kBlockSamples = size_t(1) << 16;
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr auto kRetry = std::chrono::seconds(1);

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// All of `bytes` at `offset`; false with errno on a failure (what was written stays).
bool WriteAll(int fd, const void* data, size_t bytes, off_t offset, size_t& written) {
  written = 0;
  while (written < bytes) {
    // pwrite may take only part of the data, so each round goes on from what is already written.
    const ssize_t n = ::pwrite(fd, static_cast<const char*>(data) + written, bytes - written, offset + off_t(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, and the callers build their message from it.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    written += size_t(n);
  }
  return true;
}

}  // namespace

RecordingJournal::~RecordingJournal() {
  // The worker uses fd_ too, so it must have ended before the header is written and the file
  // closed.
  worker_ = {};  // requests the stop and joins
  if (fd_ >= 0) {
    WriteHeader();
    ::close(fd_);
  }
}

bool RecordingJournal::Open(const std::string& finalPath, int sampleRate, int channels) {
  sampleRate_ = sampleRate;
  channels_ = channels;
  fd_ = SaveWav::CreateTemporary(finalPath, path_);
  if (fd_ < 0) {
    SetError(engine::ErrorText(errno));
    return false;
  }
  if (!WriteHeader()) {
    // The error text is made before close and unlink, which may change errno.
    SetError(engine::ErrorText(errno));
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
    return false;
  }
  // The file's name itself must survive a power cut, not only its samples.
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void RecordingJournal::Start(engine::SampleBuffer<float>& buffer, const std::atomic<size_t>& written) {
  buffer_ = &buffer;
  written_ = &written;
  // Sized once for the largest block, so the worker converts in place without allocating.
  converted_.resize(kBlockSamples);
  worker_ = std::jthread([this](const std::stop_token& stop) { Work(stop); });
}

bool RecordingJournal::Finish(size_t total) {
  if (worker_.joinable()) {
    {
      // Both values change under one lock, so the worker cannot see the request without its total.
      std::lock_guard lock(mutex_);
      finishing_ = true;
      finalTotal_ = total;
    }
    wake_.notify_all();
    worker_.join();
  }
  if (fd_ < 0) return false;
  // The worker has been joined, so nothing else writes the header now.
  const bool synced = WriteHeader() && ::fdatasync(fd_) == 0;
  if (!synced) SetError(engine::ErrorText(errno));
  return synced && journalled() >= total;
}

// With fd_ at -1 the destructor leaves the file alone.
int RecordingJournal::TakeFile() { return std::exchange(fd_, -1); }

std::string RecordingJournal::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void RecordingJournal::SetError(std::string why) {
  std::lock_guard lock(mutex_);
  error_ = std::move(why);
}

void RecordingJournal::Work(const std::stop_token& stop) {
  double lastSync = Now();
  bool failing = false;
  for (;;) {
    bool finishing = false;
    size_t target = 0;
    {
      std::unique_lock lock(mutex_);
      // Wakes after 20 ms, or after a second while writes fail; Finish and a stop request end the
      // wait early.
      wake_.wait_for(lock, stop, failing ? std::chrono::milliseconds(kRetry) : kPoll, [this] { return finishing_; });
      finishing = finishing_;
      target = finalTotal_;
    }
    if (!finishing) target = written_->load(std::memory_order_acquire);
    const bool wasFailing = failing;
    failing = !WriteUpTo(target);
    if (failing && !wasFailing)
      engine::Log::Error("The recording could not be written to " + path_ + ": " + error() +
                         "; it is kept in memory and tried again");
    if (!failing && wasFailing) engine::Log::Info("The recording is written to " + path_ + " again");
    ReleaseWritten();
    // Tested after the write, so a stop still gets one last pass over what was published. When
    // finishing, a failed write is not repeated and Finish returns false.
    if (finishing || stop.stop_requested()) return;
    if (!failing && Now() - lastSync >= kSyncSeconds) {
      // The header follows, so even a file cut off here reads as what was synced.
      if (WriteHeader()) ::fdatasync(fd_);
      lastSync = Now();
    }
  }
}

bool RecordingJournal::WriteUpTo(size_t target) {
  size_t done = journalled();
  while (done < target) {
    // With 150000 samples to go the blocks are 65536, 65536 and 18928 samples.
    const size_t n = std::min(kBlockSamples, target - done);
    SaveWav::Convert(std::span<const float>(buffer_->data() + done, n), converted_.data());
    size_t bytes = 0;
    const bool ok = WriteAll(fd_, converted_.data(), n * sizeof(int16_t),
                             off_t(SaveWav::headerSize) + off_t(done * sizeof(int16_t)), bytes);
    // Counts whole samples only: 1001 bytes written make 500 samples, and the half-written one is
    // written again next time.
    done += bytes / sizeof(int16_t);
    done_.store(done, std::memory_order_release);
    if (!ok) {
      SetError(engine::ErrorText(errno));
      return false;
    }
  }
  return true;
}

void RecordingJournal::ReleaseWritten() {
  const size_t done = journalled();
  if (done <= released_) return;
  buffer_->Release(released_, done);
  // Release keeps the page that `done` falls in; the next call starts from that page.
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  // Rounds down to a page start, counted in samples: with 4096-byte pages, 1500 samples are 6000
  // bytes, so the result is 4096 bytes or 1024 samples.
  released_ = done * sizeof(float) / page * page / sizeof(float);
}

bool RecordingJournal::WriteHeader() {
  // Only whole frames enter the header: 7 samples in 2 channels count as 3 frames, 6 samples.
  const size_t frames = journalled() / size_t(channels_);
  const int64_t length = SaveWav::headerSize + int64_t(frames * size_t(channels_) * sizeof(int16_t));
  const auto header = SaveWav::Header(length, sampleRate_, channels_);
  size_t written = 0;
  return WriteAll(fd_, header.data(), header.size(), 0, written);
}

}  // namespace media
