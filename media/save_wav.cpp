#include "media/save_wav.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/audio/audio_voice.h"
#include "engine/core/background_releaser.h"
#include "engine/core/engine.h"
#include "engine/core/error_text.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/ui/widget.h"
#include "media/music_folder.h"
#include "media/recorded_takes.h"

namespace media {
namespace {

namespace fs = std::filesystem;

// Converted samples go to the file in writes of this size, from page-aligned memory.
constexpr size_t kOutputBytes = 4 << 20;
constexpr size_t kPageBytes = 4096;
// A write past the page cache waits for the disk: on one slower than this a frame would stall,
// so the rest of the file goes through the page cache.
constexpr double kSlowDirectWriteSeconds = 0.02;
static_assert(SaveWav::bufferSize * sizeof(int16_t) <= kPageBytes);
constexpr const char* kTempSuffix = ".part";
// With a quit waiting the save takes most of each frame; the progress is still drawn.
constexpr double kQuitFrameBudgetSeconds = 0.05;
constexpr int kMaxNameAttempts = 1000;
constexpr const char* kMemoryCardRoots[] = {"/storage/extSdCard/", "/storage/sdcard0/", "/sdcard/"};

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// symlink_status does not follow links, so a dangling link also counts as a name already taken.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// WAV fields are little-endian, so the low byte goes first whatever the processor: 22,050 (0x5622)
// is stored as 22 56.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Moves `from` to `to` unless `to` exists: false with errno EEXIST when it does. Filesystems
// without an atomic no-replace rename (some memory cards) fall back to a hard link, then to a
// plain rename after a check.
bool MoveNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only errors that mean "not supported here" go on to the fallbacks; others, such as a refused
  // permission, are returned with errno intact for the caller to report.
  if (errno == EEXIST || (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)) return false;
  // link also refuses an existing target, so this step cannot overwrite a file either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  if (Exists(to)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves `from` to the first free one of `wanted`, its "_2", "_3" … variants; the name taken, or
// "" with errno set.
std::string MoveToFreeName(const std::string& from, const std::string& wanted) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string path = SaveWav::FreeName(wanted);
    if (MoveNoReplace(from, path)) return path;
    if (errno != EEXIST) break;
  }
  return {};
}

// Syncing a file does not make its directory entry durable, so the folder is synced after the
// rename. An empty folder comes from a bare file name and means the current directory.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes all of `data` at `offset`, retrying short writes; false with errno set.
bool WriteAll(int fd, const uint8_t* data, size_t bytes, off_t offset) {
  while (bytes > 0) {
    const ssize_t n = ::pwrite(fd, data, bytes, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    bytes -= size_t(n);
    offset += n;
  }
  return true;
}

// Whole-page writes past the page cache: the disk takes them from our buffer, and no page-cache
// memory has to be found, filled and written back for a file nobody reads now. False where the
// filesystem does not offer it.
bool SetDirect(int fd, bool direct) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, direct ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

// ".wav" is looked for anywhere in the name because Begin may put a number after it, as in
// "mic_x.wav.2.part".
bool IsLeftoverName(const std::string& name) {
  return (name.starts_with("rec_") || name.starts_with("mic_")) && name.ends_with(kTempSuffix) &&
         name.find(".wav") != std::string::npos;
}

}  // namespace

float SaveWav::progress = 0;

SaveWav::SaveWav() : paths(MusicFolder::Candidates()) {
  // A negative value lifts the limit on chunks per frame, leaving the time budget to end each
  // step.
  if (const char* pace = std::getenv("TWINDECK_SAVE_CHUNKS_PER_FRAME"); pace && *pace) chunksPerFrame = std::atoi(pace);
}

SaveWav::~SaveWav() {
  // Does nothing if OnDestroy has already run: the queue is no longer running and the hold is
  // released.
  FinishAllNow();
  Hold(false);
}

void SaveWav::Start() {
  std::vector<std::string> folders{engine::Paths::PersistentDataPath()};
  for (const std::string& candidate : paths)
    if (IsFolder(candidate)) folders.push_back(candidate);
  std::error_code ec;
  for (size_t i = 0; i < folders.size(); ++i) {
    const bool seen = std::any_of(folders.begin(), folders.begin() + long(i),
                                  [&](const std::string& f) { return fs::equivalent(f, folders[i], ec); });
    if (seen) continue;
    for (std::string& path : RecoverLeftovers(folders[i])) recovered_.push_back(std::move(path));
  }
}

void SaveWav::OnDestroy() {
  // Going away in the middle of a save: the rest is written now, nothing is lost.
  StopAllCoroutines();
  // Stopping the routine leaves running_ set, which is how FinishAllNow knows there is work left.
  // The quit is released only after the files are written.
  FinishAllNow();
  Hold(false);
}

// An inactive node's routines stand still, and a quit would wait for them for ever.
void SaveWav::OnDisable() { OnDestroy(); }

namespace {

// The header of a 16-bit PCM file as this writer makes it: its channels and rate, or false.
bool ReadOwnHeader(int fd, int& channels, int& rate) {
  uint8_t h[SaveWav::headerSize];
  if (::pread(fd, h, sizeof h, 0) != ssize_t(sizeof h)) return false;
  auto u16 = [&](int at) { return unsigned(h[at]) | unsigned(h[at + 1]) << 8; };
  auto u32 = [&](int at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  channels = int(u16(22));
  rate = int(u32(24));
  return std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVEfmt ", 8) == 0 && u32(16) == 16 && u16(20) == 1 &&
         channels >= 1 && channels <= 8 && rate > 0 && u16(34) == 16 && std::memcmp(h + 36, "data", 4) == 0;
}

// "rec_…wav.part" → "rec_"; the prefix of the file it was going to be.
std::string PrefixOf(const std::string& name) { return name.substr(0, 4); }

}  // namespace

std::vector<std::string> SaveWav::RecoverLeftovers(const std::string& folder) {
  std::vector<std::string> recovered;
  std::error_code ec;
  std::vector<fs::path> leftovers;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (IsLeftoverName(entry.path().filename().string()) && entry.is_regular_file(ec))
      leftovers.push_back(entry.path());
  for (const fs::path& leftover : leftovers) {
    const std::string path = leftover.string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A save or a recording in progress (in this or another running copy) holds its lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    struct stat st {};
    int channels = 0, rate = 0;
    const bool valid = ::fstat(fd, &st) == 0 && ReadOwnHeader(fd, channels, rate);
    const int64_t frameBytes = int64_t(channels) * 2;
    const int64_t data = valid ? (int64_t(st.st_size) - headerSize) / frameBytes * frameBytes : 0;
    if (data <= 0) {
      if (::unlink(path.c_str()) == 0)
        engine::Log::Warning("Removed the unfinished recording " + path + " that an interrupted save left");
      ::close(fd);
      continue;
    }
    const auto header = Header(headerSize + data, rate, channels);
    const bool fixed = ::ftruncate(fd, off_t(headerSize + data)) == 0 &&
                       ::pwrite(fd, header.data(), header.size(), 0) == ssize_t(header.size()) && ::fsync(fd) == 0;
    std::string target;
    if (fixed) {
      const std::string stem = FileName(PrefixOf(leftover.filename().string()), st.st_mtime);
      target = MoveToFreeName(path, (fs::path(folder) / (stem.substr(0, stem.size() - 4) + "_recovered.wav")).string());
    }
    if (!target.empty()) {
      SyncFolder(folder);
      engine::Log::Warning("Recovered the interrupted recording " + target + " (" +
                           std::to_string(data / frameBytes / rate) + " s)");
      recovered.push_back(target);
    } else {
      engine::Log::Error("Could not recover the interrupted recording " + path + ": " + engine::ErrorText(errno));
    }
    ::close(fd);
  }
  return recovered;
}

int SaveWav::CreateTemporary(const std::string& finalPath, std::string& tempPath) {
  // The temporary name sits beside the final one; O_EXCL: a name taken moves on to the next.
  int fd = -1;
  for (int attempt = 1; attempt <= kMaxNameAttempts && fd < 0; ++attempt) {
    tempPath = finalPath + (attempt > 1 ? "." + std::to_string(attempt) : std::string()) + kTempSuffix;
    fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

// holding_ remembers whether the quit is held, so repeated calls with the same value do not
// unbalance the engine's hold and release.
void SaveWav::Hold(bool hold) {
  if (hold == holding_) return;
  engine::Engine* engine = engine::Engine::Instance();
  if (!engine) return;
  holding_ = hold;
  if (hold)
    engine->HoldQuit();
  else
    engine->ReleaseQuit();
}

double SaveWav::fraction() const {
  if (!running_) return 0;
  // Advance moves position_ by whole chunks and can pass the end, hence the limit. An empty clip
  // reports 0.
  return total_ ? double(std::min(position_, total_)) / double(total_) : 0.0;
}

std::string SaveWav::FileName(const std::string& prefix, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, kDatePattern, &local);
  return prefix + std::string(text, n) + ".wav";
}

// If mic_x.wav is taken, the next tries are mic_x_2.wav and mic_x_3.wav. The answer holds only for
// the moment of the check, so Finish moves the file without replacing and asks again if the name
// has been taken since.
std::string SaveWav::FreeName(const std::string& path) {
  if (!Exists(path)) return path;
  std::string stem = path, ext;
  if (path.size() > 4 && path.ends_with(".wav")) {
    stem = path.substr(0, path.size() - 4);
    ext = ".wav";
  }
  for (int n = 2;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n) + ext;
    if (!Exists(candidate)) return candidate;
  }
}

std::array<uint8_t, SaveWav::headerSize> SaveWav::Header(int64_t fileLength, int sampleRate, int channels) {
  std::array<uint8_t, headerSize> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size excludes its own first 8 bytes. One second of stereo at 22,050 Hz is 88,200 data
  // bytes in a file of 88,244, so this field holds 88,236 and the data size below 88,200.
  Put32(&h[4], uint32_t(uint64_t(fileLength - 8)));
  std::memcpy(&h[8], "WAVE", 4);
  std::memcpy(&h[12], "fmt ", 4);
  Put32(&h[16], 16);
  Put16(&h[20], 1);
  Put16(&h[22], uint16_t(channels));
  Put32(&h[24], uint32_t(sampleRate));
  Put32(&h[28], uint32_t(sampleRate) * uint32_t(channels) * 2u);
  Put16(&h[32], uint16_t(channels * 2));
  Put16(&h[34], 16);
  std::memcpy(&h[36], "data", 4);
  Put32(&h[40], uint32_t(uint64_t(fileLength - headerSize)));
  return h;
}

void SaveWav::Convert(std::span<const float> in, int16_t* out) {
  size_t i = 0;
#if defined(__SSE2__)
  // ToPcm16 eight at a time: the clamp keeps every value inside int16_t, so the saturating pack
  // gives the same bits as the scalar cast (which compilers widen into a slow shuffle).
  const __m128 scale = _mm_set1_ps(32767.0f), high = _mm_set1_ps(32767.0f), low = _mm_set1_ps(-32767.0f);
  auto four = [&](const float* p) {
    __m128 v = _mm_mul_ps(_mm_loadu_ps(p), scale);
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v));  // NaN gives 0
    return _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(v, high), low));
  };
  for (; i + 8 <= in.size(); i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(four(&in[i]), four(&in[i + 4])));
#endif
  for (; i < in.size(); ++i) out[i] = ToPcm16(in[i]);
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < in.size(); ++i) out[i] = int16_t(__builtin_bswap16(uint16_t(out[i])));
  }
}

std::string SaveWav::GetPathToMusicFolder() const {
  // The last existing candidate wins, matching the order MusicFolder uses; the persistent data
  // folder remains when none exists.
  std::string choice = engine::Paths::PersistentDataPath();
  for (const std::string& candidate : paths)
    if (IsFolder(candidate)) choice = candidate;
  engine::Log::Info("Path = " + choice);
  return choice;
}

std::string SaveWav::CombinePath(const std::string& fileName) const {
  std::string full = (fs::path(GetPathToMusicFolder()) / fileName).string();
  engine::Log::Info("Path = " + full + " - " + (IsFolder(full) ? "True" : "False") + " " +
                    engine::Paths::PersistentDataPath());
  return full;
}

std::string SaveWav::GetAndroidMemoryCardPath() const {
  for (const char* root : kMemoryCardRoots)
    if (IsFolder(root)) return root;
  return {};
}

// Measures the clip of the AudioVoice on the same node, not the argument. A minute of stereo at
// 22,050 Hz is 5,292,000 bytes, about 5.05; the header is not counted.
double SaveWav::GetEstimatedWavSizeMB(const engine::SoundClipPtr&) const {
  const auto* voice = GetComponent<engine::AudioVoice>();
  if (!voice || !voice->clip()) return 0;
  const auto& clip = *voice->clip();
  return double(clip.samples()) * clip.channels() * 2 / 1024 / 1024;
}

void SaveWav::SaveComplete(const std::string&) { SetSavingAlpha(0); }

void SaveWav::SetSavingAlpha(float alpha) {
  if (engine::Node* node = engine::Node::Find("Saving"))
    if (auto* widget = node->GetComponent<engine::Widget>()) widget->alpha = alpha;
}

bool SaveWav::IsSaving(const engine::SoundClipPtr& clip) const {
  if (!clip) return false;
  return (running_ && job_.clip == clip) ||
         std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return j.clip == clip; });
}

void SaveWav::Save(engine::SoundClipPtr clip) { SaveNamed(std::move(clip), "rec_"); }

void SaveWav::SaveNamed(engine::SoundClipPtr clip, const std::string& prefix) {
  std::string path;
  try {
    // The name carries the time of this call, even if the job then waits in the queue.
    path = CombinePath(FileName(prefix, std::time(nullptr)));
  } catch (const std::exception& e) {
    Fail(path, e.what());
    return;
  }
  Save(std::move(clip), path);
}

void SaveWav::Save(engine::SoundClipPtr clip, const std::string& path) {
  if (!clip) {
    Fail(path, "there is no recording to save");
    return;
  }
  if (IsSaving(clip)) {
    engine::Log::Info("This recording is being saved already");
    return;
  }
  try {
    queue_.push_back({std::move(clip), path});
    if (!running_) {
      running_ = true;
      Hold(true);
      StartCoroutine(RunQueue());
    }
  } catch (const std::exception& e) {
    running_ = false;
    Hold(false);
    Fail(path, e.what());
  }
}

engine::Routine SaveWav::RunQueue() {
  while (!queue_.empty()) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    if (!Begin(std::move(job))) continue;
    for (;;) {
      const engine::Engine* engine = engine::Engine::Instance();
      // Asked again on each frame, so a quit requested in mid-save lifts the chunk limit and
      // raises the time budget from the next step on.
      const bool quitting = engine && engine->QuitRequested();
      const Step step = quitting ? Advance(std::max(frameBudgetSeconds, kQuitFrameBudgetSeconds), -1)
                                 : Advance(frameBudgetSeconds, chunksPerFrame);
      if (step != Step::Running) break;
      co_await engine::NextFrame();
    }
  }
  running_ = false;
  Hold(false);
}

void SaveWav::FinishAllNow() {
  if (!running_) return;
  // The scene is going away: its labels and listeners may already be gone.
  quiet_ = true;
  if (fileStream >= 0 || takeFd_ >= 0) {
    Step step = Step::Running;
    while (step == Step::Running) step = Advance(1e9, -1);
  }
  while (!queue_.empty()) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    if (!Begin(std::move(job))) continue;
    Step step = Step::Running;
    while (step == Step::Running) step = Advance(1e9, -1);
  }
  running_ = false;
  quiet_ = false;
}

bool SaveWav::Begin(Job job) {
  job_ = std::move(job);
  const engine::SoundClip& clip = *job_.clip;
  pintOutputRate = clip.frequency();
  progress = 0;
  const int channels = clip.channels();
  total_ = uint64_t(clip.samples()) * uint64_t(channels);
  position_ = 0;
  syncStarted_ = 0;
  engine::Log::Info("Saving " + job_.path);
  if (const RecordedTakes::Take* take = RecordedTakes::Find(job_.clip.get())) {
    // Already on disk: the first step moves the file to its final name.
    takeFd_ = take->fd;
    takePath_ = take->path;
    return true;
  }
  return OpenDestination();
}

bool SaveWav::OpenDestination() {
  std::string temp;
  const int fd = CreateTemporary(job_.path, temp);
  if (fd < 0) {
    Fail(job_.path, engine::ErrorText(errno));
    return false;
  }
  fileStream = fd;
  filePath_ = temp;
  fileLength_ = 0;
  SetDirect(fd, true);  // else buffered, as before
  if (!output_) output_.reset(static_cast<uint8_t*>(std::aligned_alloc(kPageBytes, kOutputBytes)));
  if (!output_) {
    Fail(job_.path, "there is no memory for the file's buffer");
    return false;
  }
  const auto placeholder = Header(0, pintOutputRate, job_.clip->channels());
  std::memcpy(output_.get(), placeholder.data(), placeholder.size());
  outputBytes_ = placeholder.size();
  block_.resize(size_t(bufferSize) + 2 * size_t(job_.clip->channels()));
  return true;
}

SaveWav::Step SaveWav::AdvanceTake(double seconds, int maxChunks) {
  if (maxChunks == 0) return Step::Running;
  if (fileStream < 0) {
    if (const std::string path = MoveToFreeName(takePath_, job_.path); !path.empty()) {
      SyncFolder(fs::path(path).parent_path().string());
      return Succeed(path);
    }
    // Another filesystem: the file is copied over frames, then the journal goes.
    if (errno != EXDEV) {
      Fail(job_.path, engine::ErrorText(errno));
      return Step::Failed;
    }
    if (!OpenDestination()) return Step::Failed;
  }
  const double until = Now() + seconds;
  for (int chunk = 0; position_ < total_ && (maxChunks < 0 || chunk < maxChunks); ++chunk) {
    const size_t n = size_t(std::min<uint64_t>(bufferSize, total_ - position_));
    int16_t* out = Room(n);
    if (!out) {
      Fail(job_.path, engine::ErrorText(errno));
      return Step::Failed;
    }
    const ssize_t got = ::pread(takeFd_, out, n * sizeof(int16_t), off_t(headerSize + position_ * 2));
    if (got != ssize_t(n * sizeof(int16_t))) {
      Fail(job_.path, got < 0 ? engine::ErrorText(errno) : "the recording's file is shorter than the recording");
      return Step::Failed;
    }
    outputBytes_ += n * sizeof(int16_t);
    position_ += n;
    if ((chunk & 7) == 7 && Now() >= until) break;
  }
  progress = std::clamp(float(100.0 * double(position_) / double(std::max<uint64_t>(total_, 1))), 0.0f, 100.0f);
  if (position_ < total_) return Step::Running;
  return Finish() ? Step::Done : Step::Failed;
}

SaveWav::Step SaveWav::Advance(double seconds, int maxChunks) {
  if (takeFd_ >= 0) return AdvanceTake(seconds, maxChunks);
  const engine::SoundClip& clip = *job_.clip;
  const uint64_t channels = uint64_t(clip.channels());
  const double until = Now() + seconds;
  uint64_t before = position_;
  for (int chunk = 0; position_ < total_ && (maxChunks < 0 || chunk < maxChunks); ++chunk) {
    const size_t n = size_t(std::min<uint64_t>(bufferSize, total_ - position_));
    const size_t firstFrame = size_t(position_ / channels);
    const size_t skip = size_t(position_ % channels);
    const size_t frames = (skip + n + size_t(channels) - 1) / size_t(channels);
    if (!clip.GetData(block_.data(), frames, firstFrame)) {
      Fail(job_.path, "the clip could not be read");
      return Step::Failed;
    }
    int16_t* out = Room(n);
    if (!out) {
      Fail(job_.path, engine::ErrorText(errno));
      return Step::Failed;
    }
    Convert(std::span<const float>(block_.data() + skip, n), out);
    outputBytes_ += n * sizeof(int16_t);
    before = position_;
    position_ += bufferSize;
    if ((chunk & 7) == 7 && Now() >= until) break;
  }
  if (position_ < total_) {
    progress = std::clamp(float((100.0 * double(before) + 4300800.0) / double(total_)), 0.0f, 100.0f);
    // The disk starts on what is written so far, so the sync at the end has little left to wait for.
    if (!WriteOut(true)) {
      Fail(job_.path, engine::ErrorText(errno));
      return Step::Failed;
    }
    if (fileLength_ > syncStarted_) {
      ::sync_file_range(fileStream, syncStarted_, fileLength_ - syncStarted_, SYNC_FILE_RANGE_WRITE);
      syncStarted_ = fileLength_;
    }
    return Step::Running;
  }
  return Finish() ? Step::Done : Step::Failed;
}

bool SaveWav::Finish() {
  const int channels = job_.clip->channels();
  // The last part page and the header are not whole pages: written through the page cache.
  if (!SetDirect(fileStream, false) || !WriteOut(false)) {
    Fail(job_.path, engine::ErrorText(errno));
    return false;
  }
  const auto header = Header(int64_t(fileLength_), pintOutputRate, channels);
  if (::pwrite(fileStream, header.data(), header.size(), 0) != ssize_t(header.size()) || ::fsync(fileStream) != 0) {
    Fail(job_.path, engine::ErrorText(errno));
    return false;
  }
  // The final name only once the whole file is on disk; the first free one of "_2", "_3" ….
  const std::string path = MoveToFreeName(filePath_, job_.path);
  if (path.empty()) {
    Fail(job_.path, engine::ErrorText(errno));
    return false;
  }
  ::close(std::exchange(fileStream, -1));  // the data are synced: closing cannot lose them
  filePath_.clear();
  SyncFolder(fs::path(path).parent_path().string());
  // A take copied to another filesystem: its journal is no longer needed.
  if (takeFd_ >= 0) ::unlink(takePath_.c_str());
  return Succeed(path) == Step::Done;
}

SaveWav::Step SaveWav::Succeed(const std::string& path) {
  if (takeFd_ >= 0) RecordedTakes::Saved(job_.clip.get());
  takeFd_ = -1;
  takePath_.clear();
  progress = 100;
  engine::Log::Info("Saved " + path);
  outcome_ = {job_.clip, path, fs::path(path).parent_path().string(), {}};
  job_ = {};
  if (quiet_) return Step::Done;
  if (queue_.empty()) SaveComplete(path);
  saveCompleted.Raise(path);
  // An hour of samples would take tens of milliseconds of this frame to free.
  engine::BackgroundReleaser::Shared().Release(std::move(outcome_.clip));
  return Step::Done;
}

int16_t* SaveWav::Room(size_t samples) {
  const size_t bytes = samples * sizeof(int16_t);
  // A chunk is at most a page and a whole-page write leaves less than a page: it then fits.
  if (outputBytes_ + bytes > kOutputBytes && !WriteOut(true)) return nullptr;
  // Even byte offsets only (the header is 44 bytes, samples 2), so this is a valid int16_t.
  return reinterpret_cast<int16_t*>(output_.get() + outputBytes_);
}

bool SaveWav::WriteOut(bool wholePages) {
  size_t bytes = outputBytes_;
  if (wholePages) bytes = size_t((fileLength_ + off_t(bytes)) / off_t(kPageBytes) * off_t(kPageBytes) - fileLength_);
  if (bytes == 0) return true;
  const double started = Now();
  if (!WriteAll(fileStream, output_.get(), bytes, fileLength_)) {
    // A filesystem may take O_DIRECT when it is set and refuse the writes: buffered from now on.
    if (errno != EINVAL || !SetDirect(fileStream, false) || !WriteAll(fileStream, output_.get(), bytes, fileLength_))
      return false;
  } else if (Now() - started > kSlowDirectWriteSeconds) {
    SetDirect(fileStream, false);
  }
  fileLength_ += off_t(bytes);
  outputBytes_ -= bytes;
  std::memmove(output_.get(), output_.get() + bytes, outputBytes_);
  return true;
}

// `path` is taken by value: callers pass job_.path, which this empties.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void SaveWav::Fail(std::string path, const std::string& why) {
  engine::Log::Error("Saving the recording to " + (path.empty() ? std::string("a file") : path) + " failed: " + why);
  CloseAndRemove();
  // A take's journal stays as it is: the recording can be saved again.
  takeFd_ = -1;
  takePath_.clear();
  outcome_ = {job_.clip, path, path.empty() ? std::string() : fs::path(path).parent_path().string(), why};
  job_ = {};
  if (quiet_) return;
  if (queue_.empty()) SetSavingAlpha(0);
  saveFailed.Raise(path);
  engine::BackgroundReleaser::Shared().Release(std::move(outcome_.clip));
}

void SaveWav::CloseAndRemove() {
  if (fileStream >= 0) ::close(fileStream);
  fileStream = -1;
  outputBytes_ = 0;
  if (!filePath_.empty()) ::unlink(filePath_.c_str());
  filePath_.clear();
}

}  // namespace media
