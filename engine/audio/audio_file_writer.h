#pragma once
// Writes the master output to a WAV file (32-bit float, the output's rate and channels) as it
// plays: the render thread hands blocks over through a SampleFifo and the main thread drains it
// into the file with libsndfile. Main thread.
#include <string>
#include <vector>

#include "engine/audio/sample_fifo.h"

typedef struct sf_private_tag SNDFILE;

namespace engine {

class AudioFileWriter {
 public:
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
  SNDFILE* file_ = nullptr;
  std::string path_;
  int channels_ = 2;
  long long framesWritten_ = 0;
  std::vector<float> buffer_;
  bool failed_ = false;
};

}  // namespace engine
