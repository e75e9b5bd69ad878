#include "engine/audio/audio_file_writer.h"

#include <sndfile.h>

#include "engine/core/log.h"

namespace engine {

AudioFileWriter::~AudioFileWriter() { Close(); }

bool AudioFileWriter::Open(const std::string& path, int sampleRate, int channels) {
  Close();
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file_) {
    Log::Error("Cannot write the audio output to " + path + ": " + sf_strerror(nullptr));
    return false;
  }
  path_ = path;
  channels_ = channels;
  framesWritten_ = 0;
  failed_ = false;
  buffer_.resize(size_t(8192) * size_t(channels));
  return true;
}

void AudioFileWriter::Drain(SampleFifo& fifo) {
  if (!file_) return;
  for (;;) {
    const size_t whole = fifo.Available() / size_t(channels_) * size_t(channels_);
    if (whole == 0) return;
    const size_t n = fifo.Read(buffer_.data(), std::min(whole, buffer_.size()));
    const sf_count_t frames = sf_count_t(n / size_t(channels_));
    if (sf_writef_float(file_, buffer_.data(), frames) != frames && !failed_) {
      failed_ = true;
      Log::Error("Writing the audio output to " + path_ + " failed: " + sf_strerror(file_));
    }
    framesWritten_ += frames;
  }
}

void AudioFileWriter::Close() {
  if (!file_) return;
  sf_close(file_);
  file_ = nullptr;
}

}  // namespace engine
