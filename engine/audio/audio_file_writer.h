#pragma once
// Writes the master output to a WAV file as it plays, at the output's rate and channels, in one
// of two sample formats:
//   - Int32 (the default): 32-bit integer PCM in the classic 44-byte layout (format 1, a 16-byte
//     format block), which every common reader takes, Python's `wave` module included; a float
//     sample x becomes round(x × 2^31), clamped to the int32 range.
//   - Float32: the render's own 32-bit floats, bit for bit, with the header readers expect of
//     float data (format 3 with an 18-byte format block, and a "fact" chunk), as sox writes it.
//     Samples beyond full scale stay as they are; Python's `wave` reads no float file.
// The render thread hands blocks over through a SampleFifo and the main thread drains it into
// the file; the lengths in the header are brought up to date at every drain that wrote
// something, so even a run that is killed leaves a readable file. Main thread.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/sample_fifo.h"

namespace engine {

enum class AudioFileFormat { Int32, Float32 };

class AudioFileWriter {
 public:
  // Bytes before the sample data.
  static size_t HeaderBytes(AudioFileFormat format) { return format == AudioFileFormat::Float32 ? 58 : 44; }
  // One sample as the Int32 format stores it.
  static int32_t ToInt32(float sample);
  // A block of them (the same values, in a loop that vectorises).
  static void ToInt32(std::span<const float> in, uint32_t* out);

  AudioFileWriter() = default;
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // Creates (or replaces) the file; logs and returns false when it cannot.
  bool Open(const std::string& path, int sampleRate, int channels, AudioFileFormat format = AudioFileFormat::Int32);
  // Writes every whole frame waiting in the fifo.
  void Drain(SampleFifo& fifo);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  long long framesWritten() const { return framesWritten_; }
  // A write failed: the file misses what came after it.
  bool failed() const { return failed_; }

 private:
  bool WriteHeader();

  std::FILE* file_ = nullptr;
  std::string path_;
  int sampleRate_ = 44100;
  int channels_ = 2;
  AudioFileFormat format_ = AudioFileFormat::Int32;
  long long framesWritten_ = 0;
  std::vector<float> buffer_;
  std::vector<uint32_t> words_;  // the samples as written, little-endian
  bool failed_ = false;
};

}  // namespace engine
