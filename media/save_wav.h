#pragma once
// Writes a clip to a 16-bit PCM WAV file (44-byte header, the clip's own channel count), 2048
// samples a chunk, as many chunks a frame as fit in frameBudgetSeconds, then hides the label on
// the node "Saving". Chunks are converted into a 4 MiB buffer that goes to the file in whole,
// page-aligned pages past the page cache (O_DIRECT, where the filesystem offers it and the disk
// keeps up; else through the page cache, each frame handing what it wrote to the disk). The file is written under a
// temporary name beside the final one
// ("<name>.part", locked while written), synced, and only then renamed to its final name, so a
// file under a "rec_…wav" name is always complete; leftovers of a run that was killed are
// removed when the writer starts. Files are never replaced: when the name is taken, "_2", "_3"
// … go before ".wav". Saves asked for while one runs wait their turn; each holds its clip until
// it is written. A running save holds back the program's quit and finishes first (faster, with
// its progress still shown); if the writer goes away, it finishes at once. A save that fails
// (the file cannot be made, the disk fills up) logs the error, removes its partial file, hides
// "Saving" and raises `saveFailed`; the clip itself is left as it was. A recording that already
// lives in a journal file (RecordedTakes) is saved by moving that file to its final name, at
// once whatever its length; only another filesystem makes it a copy over frames. When the
// writer starts, the files of saves and recordings a killed run left behind are recovered under
// "…_recovered.wav" names. Main thread only.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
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
  // Time a frame may spend converting and writing (a quit in progress allows more).
  double frameBudgetSeconds = 0.005;
  // At most this many chunks a frame while no quit is waiting; negative: no limit. Set from
  // TWINDECK_SAVE_CHUNKS_PER_FRAME when that is given (0 holds a save at its start until the
  // program quits: a way to test interrupted saves).
  int chunksPerFrame = -1;
  // Candidate music folders in order; the last one that exists is chosen, else the persistent
  // data path. Defaults to MusicFolder::Candidates().
  std::vector<std::string> paths;

  // What the last save ended with, complete while saveCompleted or saveFailed is raised.
  struct Outcome {
    engine::SoundClipPtr clip;
    std::string path;    // the file written, or the one that could not be
    std::string folder;  // its folder
    std::string reason;  // why it failed; empty on success
  };
  const Outcome& lastOutcome() const { return outcome_; }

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
  // Recovers the temporary files of saves and recordings that never finished (a killed run) in
  // `folder`: the lengths are set to what the file holds and it is renamed to
  // "<prefix><its time>_recovered.wav"; files with nothing to recover are removed, and files
  // another running copy holds are left alone. Returns the recovered files' paths.
  static std::vector<std::string> RecoverLeftovers(const std::string& folder);
  // What this writer recovered when it started.
  const std::vector<std::string>& recoveredFiles() const { return recovered_; }
  // Creates "<finalPath>.part" (".2.part" … when taken), locked; the descriptor, or -1 with
  // errno set. `tempPath` receives the name.
  static int CreateTemporary(const std::string& finalPath, std::string& tempPath);
  // The first memory-card root of a phone that exists here, or "" (not used for saving).
  std::string GetAndroidMemoryCardPath() const;
  // Sample-data size in MiB of the clip on this node's voice (the argument is not consulted).
  double GetEstimatedWavSizeMB(const engine::SoundClipPtr& clip) const;
  // Hides the label on the node "Saving" (alpha 0).
  void SaveComplete(const std::string& path);

  bool saving() const { return running_; }
  // `clip` is being saved or waits for its turn.
  bool IsSaving(const engine::SoundClipPtr& clip) const;
  // Progress of the running save, 0 … 1 (the save's own measure; `progress` is the display).
  double fraction() const;
  size_t pendingSaves() const { return queue_.size(); }

  // "<prefix>MM-dd-yy_hh-mm-ss.wav" for the local time `when`, hours on the 12-hour clock.
  static std::string FileName(const std::string& prefix, std::time_t when);
  // `path` when no such file exists, else the first of path_2.wav, path_3.wav … that is free.
  static std::string FreeName(const std::string& path);
  // The header for a file of `fileLength` bytes; both length fields keep the low 32 bits.
  static std::array<uint8_t, headerSize> Header(int64_t fileLength, int sampleRate, int channels);
  // x 32767 clamped to ±32767, truncated toward zero; NaN gives 0.
  // Selects only, so a loop of it vectorises.
  static int16_t ToPcm16(float sample) {
    float v = sample * 32767.0f;
    v = v == v ? v : 0.0f;
    v = v > 32767.0f ? 32767.0f : v;
    v = v < -32767.0f ? -32767.0f : v;
    return static_cast<int16_t>(static_cast<int32_t>(v));
  }
  static void Convert(std::span<const float> in, int16_t* out);

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Job {
    engine::SoundClipPtr clip;
    std::string path;
  };
  enum class Step { Running, Done, Failed };
  engine::Routine RunQueue();
  // The running save: begun, advanced a frame's worth at a time, finished.
  bool Begin(Job job);
  bool OpenDestination();
  Step Advance(double seconds, int maxChunks);
  bool Finish();
  void FinishAllNow();
  // Room for `samples` more samples at the end of the output buffer, which is written out first
  // when they do not fit; null with errno set when that write fails.
  int16_t* Room(size_t samples);
  // Writes the output buffer to the file; with `wholePages`, only up to the last page boundary
  // of the file, keeping the rest (under a page) for the next write, so writes stay page aligned.
  bool WriteOut(bool wholePages);
  Step AdvanceTake(double seconds, int maxChunks);
  Step Succeed(const std::string& path);
  // By value: the arguments often name the job this clears.
  void Fail(std::string path, const std::string& why);
  void CloseAndRemove();
  void SetSavingAlpha(float alpha);
  void Hold(bool hold);

  std::deque<Job> queue_;
  bool running_ = false;
  bool holding_ = false;
  bool quiet_ = false;  // finishing during teardown: no events, no labels
  Job job_;
  uint64_t total_ = 0, position_ = 0;
  off_t syncStarted_ = 0;  // bytes handed to the disk so far
  int fileStream = -1;
  std::string filePath_;  // the temporary file being written
  // What is converted and not yet written: page-aligned memory, written a megabyte at a time.
  struct FreeOutput {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], FreeOutput> output_;
  size_t outputBytes_ = 0;
  off_t fileLength_ = 0;  // bytes written to the file so far
  std::vector<float> block_;
  Outcome outcome_;
  // The running save's journal file, when its clip is a take (RecordedTakes).
  int takeFd_ = -1;
  std::string takePath_;
  std::vector<std::string> recovered_;
};

}  // namespace media
