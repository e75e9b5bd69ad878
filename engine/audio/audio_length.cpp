#include "engine/audio/audio_length.h"

#include <mpg123.h>
#include <sndfile.h>

#include <mutex>

namespace engine {
namespace {

AudioLength Failure(std::string text) { return AudioLength{0, std::move(text)}; }

AudioLength MeasureMpeg(const std::string& path) {
  static std::once_flag initOnce;
  std::call_once(initOnce, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return Failure(std::string("MPEG decoder could not start: ") + mpg123_plain_strerror(err));
  struct Closer {
    mpg123_handle* h;
    ~Closer() { mpg123_delete(h); }
  } closer{h};
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN | MPG123_GAPLESS, 0);
  if (mpg123_open(h, path.c_str()) != MPG123_OK)
    return Failure(std::string("MPEG stream could not be opened: ") + mpg123_strerror(h));
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
    return Failure("not an MPEG audio stream (no frame found)");
  // The scan walks the frame headers only; a LAME/Info header would give the length at once, but
  // a cut-off file would then be measured as if whole.
  if (mpg123_scan(h) != MPG123_OK)
    return Failure(std::string("MPEG stream could not be scanned: ") + mpg123_strerror(h));
  const off_t samples = mpg123_length(h);
  if (samples <= 0) return Failure("MPEG stream holds no audio");
  return AudioLength{double(samples) / double(rate), {}};
}

// For a compressed format libsndfile gives the length its header (FLAC's stream info, the last
// Ogg page) states.
AudioLength MeasureWithSndfile(const std::string& path, AudioType type) {
  const std::string kind = AudioTypeName(type);
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return Failure(kind + " file could not be opened: " + sf_strerror(nullptr));
  sf_close(f);
  if (!SndfileFormatIs(info.format, type)) return Failure("not a " + kind + " file");
  if (info.samplerate <= 0 || info.frames <= 0) return Failure(kind + " file holds no audio");
  return AudioLength{double(info.frames) / double(info.samplerate), {}};
}

}  // namespace

AudioLength MeasureAudioFile(const std::string& path, AudioType type) {
  if (type == AudioType::Mpeg) return MeasureMpeg(path);
  if (type == AudioType::Unknown) return Failure("not a kind of audio file that is measured");
  return MeasureWithSndfile(path, type);
}

}  // namespace engine
