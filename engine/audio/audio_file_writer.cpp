/*
 * Turns float samples from a SampleFifo into a WAV file whose header is rewritten in place as the
 * file grows. Open writes a header for zero frames, Drain appends samples and then updates the
 * lengths, and Close writes the header once more. WriteHeader computes its sizes from
 * framesWritten_, which Drain advances. After a write error failed_ stops further header updates
 * and repeated log lines until the next Open.
 */
#include "engine/audio/audio_file_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/core/error_text.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// The lowest byte goes first whatever the host's order, as WAV requires: 44100 (0xAC44) becomes 44
// AC.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

int32_t AudioFileWriter::ToInt32(float sample) {
  uint32_t word = 0;
  ToInt32(std::span<const float>(&sample, 1), &word);
  return int32_t(word);
}

// x 2^31 is exact in a double, so adding ±0.5 and truncating rounds halves away from zero as
// llround does. Without trapping maths GCC turns the selects into vector min, max and blend
// (nothing here reads the floating-point exception flags). NaN gives 0.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-trapping-math")))
#endif
void AudioFileWriter::ToInt32(std::span<const float> in, uint32_t* out) {
  for (size_t i = 0; i < in.size(); ++i) {
    double v = double(in[i]) * 2147483648.0;
    // NaN is unequal to itself. It must go before the limits: their comparisons are false for it,
    // so it would reach the integer cast.
    v = v == v ? v : 0.0;
    v = v < -2147483648.0 ? -2147483648.0 : v;
    // 1.0f scales to 2147483648, one above the largest int32, and is cut to 2147483647; the added
    // 0.5 is then truncated away.
    v = v > 2147483647.0 ? 2147483647.0 : v;
    v += v < 0 ? -0.5 : 0.5;
    out[i] = uint32_t(int32_t(v));
  }
}

AudioFileWriter::~AudioFileWriter() { Close(); }

bool AudioFileWriter::Open(const std::string& path, int sampleRate, int channels, AudioFileFormat format) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    Log::Error("Cannot write the audio output to " + path + ": " + engine::ErrorText(errno));
    return false;
  }
  path_ = path;
  sampleRate_ = sampleRate;
  channels_ = channels;
  format_ = format;
  framesWritten_ = 0;
  failed_ = false;
  // A multiple of the channel count, so a full buffer in Drain ends on a frame boundary.
  buffer_.resize(size_t(8192) * size_t(channels));
  words_.resize(buffer_.size());
  if (!WriteHeader()) {
    Log::Error("Cannot write the audio output to " + path + ": " + engine::ErrorText(errno));
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

namespace {

// A chunk's four-character name, without the text's terminating zero.
void PutTag(uint8_t* at, const char (&tag)[5]) { std::copy_n(tag, 4, at); }

}  // namespace

bool AudioFileWriter::WriteHeader() {
  const bool isFloat = format_ == AudioFileFormat::Float32;
  const size_t headerBytes = HeaderBytes(format_);
  const uint64_t dataBytes = uint64_t(framesWritten_) * uint64_t(channels_) * 4;
  uint8_t h[58] = {};
  PutTag(h, "RIFF");
  // The RIFF size leaves out the first 8 bytes: 100 stereo Int32 frames are 800 data bytes, giving
  // 44 - 8 + 800 = 836.
  Put32(h + 4, uint32_t(headerBytes - 8 + dataBytes));
  PutTag(h + 8, "WAVE");
  PutTag(h + 12, "fmt ");
  Put32(h + 16, isFloat ? 18 : 16);
  Put16(h + 20, isFloat ? 3 : 1);  // IEEE float or integer PCM
  Put16(h + 22, uint32_t(channels_));
  Put32(h + 24, uint32_t(sampleRate_));
  Put32(h + 28, uint32_t(sampleRate_) * uint32_t(channels_) * 4);
  Put16(h + 32, uint32_t(channels_) * 4);
  Put16(h + 34, 32);
  uint8_t* data = h + 36;
  if (isFloat) {
    Put16(h + 36, 0);  // no extra format bytes
    PutTag(h + 38, "fact");
    Put32(h + 42, 4);
    Put32(h + 46, uint32_t(framesWritten_));
    data = h + 50;
  }
  PutTag(data, "data");
  Put32(data + 4, uint32_t(dataBytes));
  // The old end is remembered so that the next samples are appended there. In a new file it is 0,
  // and the position stays just behind the header.
  const long end = std::ftell(file_);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, headerBytes, file_) != headerBytes) return false;
  return end <= 0 || std::fseek(file_, end, SEEK_SET) == 0;
}

void AudioFileWriter::Drain(SampleFifo& fifo) {
  if (!file_) return;
  bool wrote = false;
  for (;;) {
    // Rounds down to whole frames: 5 waiting stereo samples give 4, and the fifth stays for a
    // later drain.
    const size_t whole = fifo.Available() / size_t(channels_) * size_t(channels_);
    if (whole == 0) break;
    const size_t n = fifo.Read(buffer_.data(), std::min(whole, buffer_.size()));
    if (format_ == AudioFileFormat::Float32)
      std::memcpy(words_.data(), buffer_.data(), n * sizeof(float));
    else
      ToInt32(std::span<const float>(buffer_.data(), n), words_.data());
    if constexpr (std::endian::native == std::endian::big) {
      for (size_t i = 0; i < n; ++i) words_[i] = __builtin_bswap32(words_[i]);
    }
    if (std::fwrite(words_.data(), sizeof(uint32_t), n, file_) != n && !failed_) {
      failed_ = true;
      Log::Error("Writing the audio output to " + path_ + " failed: " + engine::ErrorText(errno));
    }
    framesWritten_ += (long long)(n / size_t(channels_));
    wrote = true;
  }
  if (wrote && !failed_ && !WriteHeader()) {
    failed_ = true;
    Log::Error("Writing the audio output to " + path_ + " failed: " + engine::ErrorText(errno));
  }
}

void AudioFileWriter::Close() {
  if (!file_) return;
  if (!failed_ && !WriteHeader()) {
    failed_ = true;
    Log::Error("Finishing the audio output file " + path_ + " failed");
  }
  // fclose writes out what stdio still buffers, so a full disk may not show until here.
  if (std::fclose(file_) != 0 && !failed_) {
    failed_ = true;
    Log::Error("Finishing the audio output file " + path_ + " failed: " + engine::ErrorText(errno));
  }
  // Cleared even after a failure, which makes a second Close do nothing; Open and the destructor
  // rely on that.
  file_ = nullptr;
}

}  // namespace engine
