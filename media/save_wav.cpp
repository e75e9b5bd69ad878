#include "media/save_wav.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/ui/widget.h"
#include "media/music_folder.h"

namespace media {
namespace {

namespace fs = std::filesystem;

constexpr size_t kStreamBufferBytes = 1 << 20;
constexpr int kMaxNameAttempts = 1000;
constexpr const char* kMemoryCardRoots[] = {"/storage/extSdCard/", "/storage/sdcard0/", "/sdcard/"};

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

float SaveWav::progress = 0;

SaveWav::SaveWav() : paths(MusicFolder::Candidates()) {}

SaveWav::~SaveWav() { CloseAndRemove(); }

void SaveWav::OnDestroy() {
  // A save cut short by the node going away leaves no half-written file behind.
  StopAllCoroutines();
  CloseAndRemove();
  queue_.clear();
  running_ = false;
}

std::string SaveWav::FileName(const std::string& prefix, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, kDatePattern, &local);
  return prefix + std::string(text, n) + ".wav";
}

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
  for (size_t i = 0; i < in.size(); ++i) out[i] = ToPcm16(in[i]);
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < in.size(); ++i) out[i] = int16_t(__builtin_bswap16(uint16_t(out[i])));
  }
}

std::string SaveWav::GetPathToMusicFolder() const {
  std::string choice = engine::Paths::PersistentDataPath();
  for (const std::string& candidate : paths)
    if (IsFolder(candidate)) choice = candidate;
  engine::Log::Info("Path = " + choice);
  return choice;
}

std::string SaveWav::CombinePath(const std::string& fileName) const {
  const std::string full = (fs::path(GetPathToMusicFolder()) / fileName).string();
  engine::Log::Info("Path = " + full + " - " + (IsFolder(full) ? "True" : "False") + " " +
                    engine::Paths::PersistentDataPath());
  return full;
}

std::string SaveWav::GetAndroidMemoryCardPath() const {
  for (const char* root : kMemoryCardRoots)
    if (IsFolder(root)) return root;
  return {};
}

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

void SaveWav::Save(engine::SoundClipPtr clip) { SaveNamed(std::move(clip), "rec_"); }

void SaveWav::SaveNamed(engine::SoundClipPtr clip, const std::string& prefix) {
  std::string path;
  try {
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
  try {
    queue_.push_back({std::move(clip), path});
    if (!running_) {
      running_ = true;
      StartCoroutine(RunQueue());
    }
  } catch (const std::exception& e) {
    running_ = false;
    Fail(path, e.what());
  }
}

engine::Routine SaveWav::RunQueue() {
  while (!queue_.empty()) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    co_await SaveRoutine(std::move(job));
  }
  running_ = false;
}

engine::Routine SaveWav::SaveRoutine(Job job) {
  const engine::SoundClip& clip = *job.clip;
  pintOutputRate = clip.frequency();
  progress = 0;
  const int channels = clip.channels();

  // O_EXCL: a name taken between the check and the creation moves on to the next suffix.
  std::string path;
  int fd = -1;
  for (int attempt = 0; attempt < kMaxNameAttempts && fd < 0; ++attempt) {
    path = FreeName(job.path);
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Fail(path, std::strerror(errno));
    co_return;
  }
  fileStream = ::fdopen(fd, "wb");
  filePath_ = path;
  if (!fileStream) {
    ::close(fd);
    Fail(path, std::strerror(errno));
    co_return;
  }
  streamBuffer_.resize(kStreamBufferBytes);
  std::setvbuf(fileStream, streamBuffer_.data(), _IOFBF, streamBuffer_.size());

  const auto placeholder = Header(0, pintOutputRate, channels);
  if (std::fwrite(placeholder.data(), 1, placeholder.size(), fileStream) != placeholder.size()) {
    Fail(path, std::strerror(errno));
    co_return;
  }

  const uint64_t total = uint64_t(clip.samples()) * uint64_t(channels);
  uint64_t position = 0;
  std::vector<float> block(size_t(bufferSize) + 2 * size_t(channels));
  while (position < total) {
    const size_t n = size_t(std::min<uint64_t>(bufferSize, total - position));
    const size_t firstFrame = size_t(position / uint64_t(channels));
    const size_t skip = size_t(position % uint64_t(channels));
    const size_t frames = (skip + n + size_t(channels) - 1) / size_t(channels);
    if (!clip.GetData(block.data(), frames, firstFrame)) {
      Fail(path, "the clip could not be read");
      co_return;
    }
    if (!ConvertAndWrite(std::span<const float>(block.data() + skip, n))) {
      Fail(path, std::strerror(errno));
      co_return;
    }
    const uint64_t before = position;
    position += bufferSize;
    if (position * 1000 / total % 20 == 0) {
      progress = std::clamp(float((100.0 * double(before) + 4300800.0) / double(total)), 0.0f, 100.0f);
      co_await engine::NextFrame();
    }
  }

  if (std::fflush(fileStream) != 0) {
    Fail(path, std::strerror(errno));
    co_return;
  }
  const off_t length = ::ftello(fileStream);
  const auto header = Header(int64_t(length), pintOutputRate, channels);
  if (length < 0 || ::fseeko(fileStream, 0, SEEK_SET) != 0 ||
      std::fwrite(header.data(), 1, header.size(), fileStream) != header.size() || std::fflush(fileStream) != 0) {
    Fail(path, std::strerror(errno));
    co_return;
  }
  std::FILE* done = fileStream;
  fileStream = nullptr;
  filePath_.clear();
  if (std::fclose(done) != 0) {
    filePath_ = path;
    Fail(path, std::strerror(errno));
    co_return;
  }
  progress = 100;
  engine::Log::Info("Saved " + path);
  if (queue_.empty()) SaveComplete(path);
  saveCompleted.Raise(path);
}

bool SaveWav::ConvertAndWrite(std::span<const float> block) {
  converted_.resize(block.size());
  Convert(block, converted_.data());
  return std::fwrite(converted_.data(), sizeof(int16_t), block.size(), fileStream) == block.size();
}

void SaveWav::Fail(const std::string& path, const std::string& why) {
  engine::Log::Error("Saving the recording to " + (path.empty() ? std::string("a file") : path) + " failed: " + why);
  CloseAndRemove();
  if (queue_.empty()) SetSavingAlpha(0);
  saveFailed.Raise(path);
}

void SaveWav::CloseAndRemove() {
  if (fileStream) std::fclose(fileStream);
  fileStream = nullptr;
  if (!filePath_.empty()) ::unlink(filePath_.c_str());
  filePath_.clear();
}

}  // namespace media
