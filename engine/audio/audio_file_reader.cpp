/*
 * Opens a sound file through one of two private readers and returns it as an AudioFileReader.
 * AudioFileReader::Open checks the path, settles the type and picks MpegReader for MPEG or
 * SndfileReader for the other known types. Each reader's own Open checks the format before it
 * fills channels_, frequency_ and frames_, so a reader that is handed back is ready for Read and
 * Seek. A failed open gives a null pointer and a text in `error`.
 */
#include "engine/audio/audio_file_reader.h"

#include <mpg123.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

namespace engine {
namespace {

class SndfileReader : public AudioFileReader {
 public:
  static std::unique_ptr<AudioFileReader> Open(const std::string& path, AudioType type, std::string& error) {
    // The reader owns the file once sf_open succeeds, so the early returns below close it through
    // the destructor.
    auto reader = std::make_unique<SndfileReader>();
    SF_INFO info{};
    const std::string kind = AudioTypeName(type);
    {
      // A failed open leaves its message in libsndfile's one global buffer.
      static std::mutex openMutex;
      // Held until the message is copied into `error`; otherwise another thread's failed open here
      // could replace the text first.
      std::lock_guard<std::mutex> lock(openMutex);
      reader->file_ = sf_open(path.c_str(), SFM_READ, &info);
      if (!reader->file_) {
        error = "not a readable " + kind + " file: " + sf_strerror(nullptr);
        return nullptr;
      }
    }
    if (!SndfileFormatIs(info.format, type)) {
      error = "not a " + kind + " file";
      return nullptr;
    }
    // The limits are inclusive: 8 channels at 384000 Hz pass, 9 channels do not. A file that
    // cannot seek is refused because Seek must work.
    if (info.channels <= 0 || info.channels > 8 || info.samplerate <= 0 || info.samplerate > 384000 ||
        info.frames <= 0 || !info.seekable) {
      error = kind + " file holds no audio that can be streamed";
      return nullptr;
    }
    reader->channels_ = info.channels;
    reader->frequency_ = info.samplerate;
    reader->frames_ = info.frames;
    return reader;
  }
  ~SndfileReader() override {
    if (file_) sf_close(file_);
  }
  int64_t Read(float* out, int64_t count) override {
    const sf_count_t n = sf_readf_float(file_, out, count);
    // An error counts when no frames came with it; 0 without an error is the end of the file.
    return sf_error(file_) != SF_ERR_NO_ERROR && n <= 0 ? -1 : n;
  }
  bool Seek(int64_t frame) override { return sf_seek(file_, frame, SEEK_SET) == frame; }

 private:
  SNDFILE* file_ = nullptr;
};

class MpegReader : public AudioFileReader {
 public:
  static std::unique_ptr<AudioFileReader> Open(const std::string& path, std::string& error) {
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { mpg123_init(); });
    auto reader = std::make_unique<MpegReader>();
    int err = MPG123_OK;
    reader->handle_ = mpg123_new(nullptr, &err);
    if (!reader->handle_) {
      error = std::string("MPEG decoder could not start: ") + mpg123_plain_strerror(err);
      return nullptr;
    }
    mpg123_handle* h = reader->handle_;
    // The flags and the 16-bit output of the whole-file decoder, so both give the same samples.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN | MPG123_GAPLESS, 0);
    // Empties the list of accepted output formats, so the loop below leaves 16-bit mono and stereo
    // as the sole choices.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
      mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(h, path.c_str()) != MPG123_OK || mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) {
      error = std::string("not an MPEG audio stream: ") + mpg123_strerror(h);
      return nullptr;
    }
    if (rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
      error = "MPEG stream has an unsupported format";
      return nullptr;
    }
    // Narrows the choice to the format just found, since channels_ and frequency_ are stored once
    // and Read sizes its buffer by the channel count.
    mpg123_format_none(h);
    mpg123_format(h, rate, channels, encoding);
    // The scan reads every frame header: the exact length, and the index that seeks use.
    if (mpg123_scan(h) != MPG123_OK || mpg123_length(h) <= 0) {
      error = std::string("MPEG stream could not be scanned: ") + mpg123_strerror(h);
      return nullptr;
    }
    reader->channels_ = channels;
    reader->frequency_ = static_cast<int>(rate);
    reader->frames_ = mpg123_length(h);
    return reader;
  }
  ~MpegReader() override {
    if (handle_) mpg123_delete(handle_);
  }
  int64_t Read(float* out, int64_t count) override {
    pcm_.resize(static_cast<size_t>(count * channels_));
    size_t bytes = 0;
    int64_t got = 0;
    while (got < count) {
      // The bytes still missing: with 400 of 1000 stereo frames read, 600 * 2 * 2 = 2400.
      const size_t want = static_cast<size_t>(count - got) * static_cast<size_t>(channels_) * sizeof(int16_t);
      const int r = mpg123_read(handle_, pcm_.data() + got * channels_, want, &bytes);
      // Counted before `r` is tested, since the last samples can arrive together with MPG123_DONE.
      got += static_cast<int64_t>(bytes / (sizeof(int16_t) * static_cast<size_t>(channels_)));
      if (r == MPG123_DONE) break;
      if (r != MPG123_OK && r != MPG123_NEW_FORMAT) return got > 0 ? got : -1;
      // Success without data would otherwise repeat forever; after MPG123_NEW_FORMAT an empty
      // result is normal and the loop goes on.
      if (bytes == 0 && r == MPG123_OK) break;
    }
    // Full scale maps to -32768 -> -1.0 and 32767 -> just under 1.0.
    for (int64_t i = 0; i < got * channels_; ++i) out[i] = pcm_[static_cast<size_t>(i)] * (1.0f / 32768.0f);
    return got;
  }
  bool Seek(int64_t frame) override { return mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) == frame; }

 private:
  mpg123_handle* handle_ = nullptr;
  std::vector<int16_t> pcm_;
};

}  // namespace

std::unique_ptr<AudioFileReader> AudioFileReader::Open(const std::string& path, AudioType type, std::string& error) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file passes, while a directory or a pipe
  // is refused before a decoder opens it.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file: " + path;
    return nullptr;
  }
  // An extension that is not recognised leaves the type Unknown, which falls through to the last
  // error below.
  if (type == AudioType::Unknown) type = AudioTypeFromExtension(path);
  try {
    if (type == AudioType::Mpeg) return MpegReader::Open(path, error);
    if (type != AudioType::Unknown) return SndfileReader::Open(path, type, error);
  } catch (const std::exception& e) {
    error = std::string("cannot read: ") + e.what();
    return nullptr;
  }
  error = "not a kind of audio file that is streamed";
  return nullptr;
}

}  // namespace engine
