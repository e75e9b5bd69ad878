#pragma once
// Reads an audio file from disk a stretch at a time, anywhere in it: the source of a streamed
// clip. MP3 through libmpg123 (gapless, its frame index built when the file is opened, so seeks
// are sample-exact), WAV, FLAC, Ogg Vorbis and Opus through libsndfile. The samples are those
// DecodeAudio gives for the same file. One thread at a time; opening scans an MP3 file whole,
// so it belongs on a worker.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_decoder.h"

namespace engine {

class AudioFileReader {
 public:
  // Null, with the reason in `error`, when the file is not a regular file or not audio of `type`
  // (Unknown: by the file's extension).
  static std::unique_ptr<AudioFileReader> Open(const std::string& path, AudioType type, std::string& error);
  virtual ~AudioFileReader() = default;

  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int64_t frames() const { return frames_; }

  // Up to `count` frames from the current position into `out` (count * channels() floats in
  // [-1, 1], interleaved); fewer at the end of the file, -1 on a read error.
  virtual int64_t Read(float* out, int64_t count) = 0;
  // The next Read starts at `frame` (0 ... frames()); false when the file cannot go there.
  virtual bool Seek(int64_t frame) = 0;

 protected:
  int channels_ = 0;
  int frequency_ = 0;
  int64_t frames_ = 0;
};

}  // namespace engine
