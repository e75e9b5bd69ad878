#pragma once
// Writes a clip to a 16-bit PCM WAV file (44-byte header, the clip's own channel count), a chunk
// of 2048 samples at a time over several frames, then hides the label on the node "Saving".
// Files are never replaced: when the name is taken, "_2", "_3" … go before ".wav". Saves asked
// for while one runs wait their turn; each holds its clip until it is written. A save that fails
// (the file cannot be made, the disk fills up) logs the error, removes its partial file, hides
// "Saving" and raises `saveFailed`; the clip itself is left as it was. Main thread only.
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/sound_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace media {

class SaveWav : public engine::Component {
 public:
  static constexpr int headerSize = 44;
  static constexpr int bufferSize = 2048;                           // samples converted and written per chunk
  static constexpr const char* kDatePattern = "%m-%d-%y_%I-%M-%S";  // MM-dd-yy_hh-mm-ss

  // Progress of the running save, 0 … 100, for display.
  static float progress;

  // Sample rate of the clip being saved.
  int pintOutputRate = 0;
  // Candidate music folders in order; the last one that exists is chosen, else the persistent
  // data path. Defaults to MusicFolder::Candidates().
  std::vector<std::string> paths;

  // The path written, after the "Saving" label is hidden.
  engine::Event<const std::string&> saveCompleted;
  // The path that could not be written (nothing is left on disk).
  engine::Event<const std::string&> saveFailed;

  SaveWav();
  ~SaveWav() override;

  // "rec_" + local date and time + ".wav" in the music folder.
  void Save(engine::SoundClipPtr clip);
  // `prefix` + local date and time + ".wav" in the music folder ("mic_" for the microphone).
  void SaveNamed(engine::SoundClipPtr clip, const std::string& prefix);
  // To `path` (or, when taken, the first free "_2", "_3" … variant of it).
  void Save(engine::SoundClipPtr clip, const std::string& path);

  std::string GetPathToMusicFolder() const;
  std::string CombinePath(const std::string& fileName) const;
  // The first memory-card root of a phone that exists here, or "" (not used for saving).
  std::string GetAndroidMemoryCardPath() const;
  // Sample-data size in MiB of the clip on this node's voice (the argument is not consulted).
  double GetEstimatedWavSizeMB(const engine::SoundClipPtr& clip) const;
  // Hides the label on the node "Saving" (alpha 0).
  void SaveComplete(const std::string& path);

  bool saving() const { return running_; }
  size_t pendingSaves() const { return queue_.size(); }

  // "<prefix>MM-dd-yy_hh-mm-ss.wav" for the local time `when`, hours on the 12-hour clock.
  static std::string FileName(const std::string& prefix, std::time_t when);
  // `path` when no such file exists, else the first of path_2.wav, path_3.wav … that is free.
  static std::string FreeName(const std::string& path);
  // The header for a file of `fileLength` bytes; both length fields keep the low 32 bits.
  static std::array<uint8_t, headerSize> Header(int64_t fileLength, int sampleRate, int channels);
  // x 32767 clamped to ±32767, truncated toward zero; NaN gives 0.
  static int16_t ToPcm16(float sample) {
    float v = sample * 32767.0f;
    v = v > 32767.0f ? 32767.0f : v;
    v = v < -32767.0f ? -32767.0f : v;
    return v == v ? static_cast<int16_t>(v) : int16_t(0);
  }
  static void Convert(std::span<const float> in, int16_t* out);

  void OnDestroy() override;

 private:
  struct Job {
    engine::SoundClipPtr clip;
    std::string path;
  };
  void Enqueue(Job job);
  engine::Routine RunQueue();
  engine::Routine SaveRoutine(Job job);
  bool ConvertAndWrite(std::span<const float> block);
  void Fail(const std::string& path, const std::string& why);
  void CloseAndRemove();
  void SetSavingAlpha(float alpha);

  std::deque<Job> queue_;
  bool running_ = false;
  std::FILE* fileStream = nullptr;
  std::string filePath_;
  std::vector<char> streamBuffer_;
  std::vector<int16_t> converted_;
};

}  // namespace media
