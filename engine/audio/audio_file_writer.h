#pragma once
// Writes the master output to a WAV file as it plays: 32-bit float samples at the output's rate
// and channels, with the header readers expect of float data (format 3 with an 18-byte format
// block, and a "fact" chunk), the same layout sox writes. The render thread hands blocks over
// through a SampleFifo and the main thread drains it into the file; the lengths in the header
// are brought up to date at every drain that wrote something, so even a run that is killed
// leaves a readable file. Main thread.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/sample_fifo.h"

namespace engine {

class AudioFileWriter {
 public:
  static constexpr int kHeaderBytes = 58;

  AudioFileWriter() = default;
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // Creates (or replaces) the file; logs and returns false when it cannot.
  bool Open(const std::string& path, int sampleRate, int channels);
  // Writes every whole frame waiting in the fifo.
  void Drain(SampleFifo& fifo);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  long long framesWritten() const { return framesWritten_; }

 private:
  bool WriteHeader();

  std::FILE* file_ = nullptr;
  std::string path_;
  int sampleRate_ = 44100;
  int channels_ = 2;
  long long framesWritten_ = 0;
  std::vector<float> buffer_;
  bool failed_ = false;
};

}  // namespace engine
