#include "engine/audio/audio_decoder.h"

#include <mpg123.h>
#include <sndfile.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Decoded clips hold at most this many samples (all channels): about 100 minutes of 44.1 kHz
// stereo, far above any file the console accepts, and it keeps a forged header from asking for
// terabytes.
constexpr size_t kMaxSamples = size_t(1) << 29;

std::atomic<std::uint64_t> decodeCalls{0};

struct MemoryReader {
  std::span<const unsigned char> bytes;
  size_t position = 0;
};

DecodedAudio Failure(std::string text) { return DecodedAudio{nullptr, std::move(text)}; }

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// ---- MPEG through libmpg123, reading from memory ----

ssize_t MpgRead(void* handle, void* buffer, size_t count) {
  auto* r = static_cast<MemoryReader*>(handle);
  const size_t n = std::min(count, r->bytes.size() - r->position);
  std::memcpy(buffer, r->bytes.data() + r->position, n);
  r->position += n;
  return static_cast<ssize_t>(n);
}

off_t MpgSeek(void* handle, off_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(handle);
  off_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<off_t>(r->position);
  else if (whence == SEEK_END)
    base = static_cast<off_t>(r->bytes.size());
  else if (whence != SEEK_SET)
    return -1;
  const off_t target = base + offset;
  if (target < 0 || target > static_cast<off_t>(r->bytes.size())) return -1;
  r->position = static_cast<size_t>(target);
  return target;
}

struct MpgHandle {
  mpg123_handle* h = nullptr;
  ~MpgHandle() {
    if (h) mpg123_delete(h);  // closes the stream too
  }
};

DecodedAudio DecodeMpeg(std::span<const unsigned char> bytes, std::string name) {
  static std::once_flag initOnce;
  std::call_once(initOnce, [] { mpg123_init(); });

  int err = MPG123_OK;
  MpgHandle mh;
  mh.h = mpg123_new(nullptr, &err);
  if (!mh.h) return Failure(std::string("MPEG decoder could not start: ") + mpg123_plain_strerror(err));
  mpg123_param(mh.h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN | MPG123_GAPLESS, 0);
  // Only 16-bit output, at whatever rate and channel count the stream has.
  mpg123_format_none(mh.h);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(mh.h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

  MemoryReader reader{bytes, 0};
  if (mpg123_replace_reader_handle(mh.h, MpgRead, MpgSeek, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh.h, &reader) != MPG123_OK)
    return Failure(std::string("MPEG stream could not be opened: ") + mpg123_strerror(mh.h));

  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mh.h, &rate, &channels, &encoding) != MPG123_OK)
    return Failure("not an MPEG audio stream (no frame found)");
  if (rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16)
    return Failure("MPEG stream has an unsupported format");
  // Fix the format so a later frame cannot switch it.
  mpg123_format_none(mh.h);
  mpg123_format(mh.h, rate, channels, encoding);

  // A LAME/Info header (it carries the encoder delay) states the exact length; a stream that
  // decodes shorter than that was cut off. Without one the length is an estimate from the size.
  long encoderDelay = -1;
  double unused = 0;
  mpg123_getstate(mh.h, MPG123_ENC_DELAY, &encoderDelay, &unused);
  const off_t announced = mpg123_length(mh.h);
  const size_t ch = static_cast<size_t>(channels);
  // No layer 3 stream carries more than about 24 samples per byte (32 kbit/s at 48 kHz stereo);
  // a header that announces more is not believed, nor allowed to size the storage.
  const size_t plausible = bytes.size() * 48;
  const bool exact = encoderDelay >= 0 && announced > 0 && static_cast<size_t>(announced) * ch <= plausible;
  if (announced > 0 && static_cast<size_t>(announced) > kMaxSamples / ch) return Failure("MPEG stream is too long");

  // Decoded straight into the clip's storage, sized for the announced length.
  const size_t minRoom = 1152 * 2 * 4;
  size_t capacity = announced > 0 ? std::min(static_cast<size_t>(announced) * ch, plausible) : minRoom;
  // Each read wants `minRoom` free, so an exact length gets that much on top (trimmed at the end):
  // otherwise the storage would grow, and be copied, for the last frames of every song.
  capacity += exact ? minRoom : capacity / 50 + minRoom;
  SampleBuffer<int16_t> samples(std::min(capacity, kMaxSamples));
  size_t got = 0;
  // A read that decodes consumes input, so the reads are bounded by the input's size; idle reads
  // (format messages) are few.
  const size_t maxReads = bytes.size() + 64;
  bool finished = false;
  for (size_t reads = 0; reads < maxReads && !finished; ++reads) {
    if (samples.size() - got < minRoom) {
      if (samples.size() >= kMaxSamples) return Failure("MPEG stream is too long");
      samples.Grow(std::min(kMaxSamples, std::max(samples.size() + samples.size() / 4, got + minRoom)));
    }
    size_t done = 0;
    const int r = mpg123_read(mh.h, samples.data() + got, (samples.size() - got) * sizeof(int16_t), &done);
    got += done / sizeof(int16_t);
    if (r == MPG123_DONE)
      finished = true;
    else if (r == MPG123_NEW_FORMAT || r == MPG123_OK)
      continue;
    else
      return Failure(std::string("MPEG stream is corrupt: ") + mpg123_strerror(mh.h));
  }
  if (!finished) return Failure("MPEG stream did not end");
  samples.Shrink(got);
  if (samples.size() < static_cast<size_t>(channels)) return Failure("MPEG stream holds no audio");
  std::string warning;
  if (exact && got < static_cast<size_t>(announced) * ch)
    warning = "MPEG stream is truncated: " + std::to_string(got / ch) + " of " + std::to_string(announced) +
              " frames present";
  auto clip = SoundClip::CreatePcm16(std::move(name), std::move(samples), channels, static_cast<int>(rate));
  if (!clip) return Failure("MPEG stream has an unsupported format");
  return DecodedAudio{std::move(clip), {}, std::move(warning)};
}

// ---- WAV, FLAC and Ogg through libsndfile's virtual I/O ----

sf_count_t SfLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size()); }

sf_count_t SfSeek(sf_count_t offset, int whence, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<sf_count_t>(r->position);
  else if (whence == SEEK_END)
    base = static_cast<sf_count_t>(r->bytes.size());
  const sf_count_t target = std::clamp<sf_count_t>(base + offset, 0, static_cast<sf_count_t>(r->bytes.size()));
  r->position = static_cast<size_t>(target);
  return target;
}

sf_count_t SfRead(void* buffer, sf_count_t count, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  if (count <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(count), r->bytes.size() - r->position);
  std::memcpy(buffer, r->bytes.data() + r->position, n);
  r->position += n;
  return static_cast<sf_count_t>(n);
}

sf_count_t SfWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t SfTell(void* user) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->position); }

struct SndHandle {
  SNDFILE* f = nullptr;
  ~SndHandle() {
    if (f) sf_close(f);
  }
};

// Subformats of at most 16 bits are kept as int16; everything else as float.
bool FitsPcm16(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
      return true;
    default:
      return false;
  }
}

uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// libsndfile quietly reads what there is of a cut-off WAV; the RIFF data chunk's declared size
// tells. Sizes 0 and 0xFFFFFFFF are what streaming writers leave: unknown, not truncated.
std::string WavTruncation(std::span<const unsigned char> b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return {};
  size_t pos = 12;
  while (pos + 8 <= b.size()) {  // every step moves at least 8 bytes on
    const uint32_t size = Le32(b.data() + pos + 4);
    if (std::memcmp(b.data() + pos, "data", 4) == 0) {
      const uint64_t present = b.size() - (pos + 8);
      if (size != 0 && size != 0xFFFFFFFFu && size > present)
        return "WAV file is truncated: its data chunk holds " + std::to_string(present) + " of " +
               std::to_string(size) + " bytes";
      return {};
    }
    pos += 8 + size_t(size) + (size & 1);
  }
  return {};
}

DecodedAudio DecodeWithSndfile(std::span<const unsigned char> bytes, AudioType type, std::string name) {
  MemoryReader reader{bytes, 0};
  SF_VIRTUAL_IO io{SfLength, SfSeek, SfRead, SfWrite, SfTell};
  SF_INFO info{};
  SndHandle sf;
  const std::string kind = AudioTypeName(type);
  {
    // A failed open leaves its message in libsndfile's one global buffer: decoders on other
    // threads must not open at the same moment.
    static std::mutex openMutex;
    std::lock_guard<std::mutex> lock(openMutex);
    sf.f = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!sf.f) return Failure("not a readable " + kind + " file: " + sf_strerror(nullptr));
  }
  if (!SndfileFormatIs(info.format, type)) return Failure("not a " + kind + " file");
  std::string warning = type == AudioType::Wav ? WavTruncation(bytes) : std::string();
  if (info.channels <= 0 || info.channels > 8 || info.samplerate <= 0 || info.samplerate > 384000)
    return Failure(kind + " file has an unsupported format");
  if (info.frames <= 0) return Failure(kind + " file holds no audio");
  if (static_cast<uint64_t>(info.frames) > kMaxSamples / static_cast<uint64_t>(info.channels))
    return Failure(kind + " file is too long");

  // libsndfile reports the frame count the header announces (for plain PCM capped to the bytes
  // present); reading fewer frames than that means the data were cut off. Storage grows with what
  // is actually decoded, so a header announcing more than the file holds costs nothing.
  const size_t frames = static_cast<size_t>(info.frames);
  const size_t channels = static_cast<size_t>(info.channels);
  const size_t chunkFrames = 16384;
  const size_t firstReserve = std::min(frames, bytes.size() + chunkFrames) * channels;
  auto readAll = [&](auto& samples, auto readFrames) {
    size_t got = 0;
    while (got < frames) {
      if (samples.size() < (got + chunkFrames) * channels)
        samples.Grow(std::min(frames * channels, std::max(samples.size() * 2, (got + chunkFrames) * channels)));
      const sf_count_t want = static_cast<sf_count_t>(std::min(chunkFrames, frames - got));
      const sf_count_t n = readFrames(sf.f, samples.data() + got * channels, want);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    samples.Shrink(got * channels);
    return got;
  };
  // What a cut-off file holds still plays; only a file with nothing readable is refused.
  auto checkRead = [&](size_t got) {
    if (got >= frames) return true;
    if (warning.empty())
      warning = kind + " file is truncated or corrupt: " + std::to_string(got) + " of " + std::to_string(frames) +
                " frames readable";
    return got > 0;
  };
  SoundClipPtr clip;
  if (FitsPcm16(info.format)) {
    SampleBuffer<int16_t> samples(firstReserve);
    const size_t got = readAll(samples, [](SNDFILE* f, int16_t* p, sf_count_t n) { return sf_readf_short(f, p, n); });
    if (!checkRead(got)) return Failure(warning);
    clip = SoundClip::CreatePcm16(std::move(name), std::move(samples), info.channels, info.samplerate);
  } else {
    SampleBuffer<float> samples(firstReserve);
    const size_t got = readAll(samples, [](SNDFILE* f, float* p, sf_count_t n) { return sf_readf_float(f, p, n); });
    if (!checkRead(got)) return Failure(warning);
    clip = SoundClip::CreateFloat(std::move(name), std::move(samples), info.channels, info.samplerate);
  }
  if (!clip) return Failure(kind + " file has an unsupported format");
  return DecodedAudio{std::move(clip), {}, std::move(warning)};
}

AudioType Sniff(std::span<const unsigned char> b) {
  auto starts = [&](size_t at, const char* text) {
    const size_t n = std::strlen(text);
    return b.size() >= at + n && std::memcmp(b.data() + at, text, n) == 0;
  };
  if (starts(0, "RIFF") || starts(0, "RF64")) return AudioType::Wav;
  if (starts(0, "fLaC")) return AudioType::Flac;
  if (starts(0, "OggS")) return AudioType::OggVorbis;
  if (starts(0, "ID3")) return AudioType::Mpeg;
  if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0) return AudioType::Mpeg;
  return AudioType::Unknown;
}

DecodedAudio DecodeByType(std::span<const unsigned char> bytes, AudioType type, std::string name) {
  try {
    if (bytes.empty()) return Failure("empty input: no audio data");
    if (type == AudioType::Unknown) type = Sniff(bytes);
    switch (type) {
      case AudioType::Mpeg:
        return DecodeMpeg(bytes, std::move(name));
      case AudioType::Wav:
      case AudioType::Flac:
      case AudioType::OggVorbis:
      case AudioType::Opus:
        return DecodeWithSndfile(bytes, type, std::move(name));
      case AudioType::Unknown:
        break;
    }
    return Failure("unrecognised audio format");
  } catch (const std::bad_alloc&) {
    return Failure("out of memory while decoding");
  } catch (const std::exception& e) {
    return Failure(std::string("decoding failed: ") + e.what());
  }
}

}  // namespace

DecodedAudio DecodeAudio(std::span<const unsigned char> bytes, AudioType type, std::string name) {
  decodeCalls.fetch_add(1, std::memory_order_relaxed);
  const std::string logName = name;
  DecodedAudio decoded = DecodeByType(bytes, type, std::move(name));
  if (!decoded.warning.empty())
    Log::Warning("AudioDecoder: " + logName + ": " + decoded.warning + "; playing what it holds");
  return decoded;
}

std::uint64_t DecodeAudioCalls() { return decodeCalls.load(std::memory_order_relaxed); }

AudioType AudioTypeFromExtension(std::string_view extension) {
  const size_t dot = extension.rfind('.');
  const size_t slash = extension.find_last_of("/\\");
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
    extension = extension.substr(dot + 1);
  const std::string ext = Lower(extension);
  if (ext == "mp3" || ext == "mpeg" || ext == "mpga") return AudioType::Mpeg;
  if (ext == "wav" || ext == "wave") return AudioType::Wav;
  if (ext == "ogg" || ext == "oga") return AudioType::OggVorbis;
  if (ext == "flac") return AudioType::Flac;
  if (ext == "opus") return AudioType::Opus;
  return AudioType::Unknown;
}

const char* AudioTypeName(AudioType type) {
  switch (type) {
    case AudioType::Mpeg:
      return "MP3";
    case AudioType::Wav:
      return "WAV";
    case AudioType::Flac:
      return "FLAC";
    case AudioType::OggVorbis:
      return "Ogg Vorbis";
    case AudioType::Opus:
      return "Opus";
    case AudioType::Unknown:
      break;
  }
  return "audio";
}

bool SndfileFormatIs(int format, AudioType type) {
  const int major = format & SF_FORMAT_TYPEMASK;
  switch (type) {
    case AudioType::Wav:
      return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
    case AudioType::Flac:
      return major == SF_FORMAT_FLAC;
    case AudioType::OggVorbis:
    case AudioType::Opus:
      return major == SF_FORMAT_OGG;
    case AudioType::Mpeg:
    case AudioType::Unknown:
      break;
  }
  return true;
}

}  // namespace engine
