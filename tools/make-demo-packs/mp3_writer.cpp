/*
 * Encodes float stereo audio to an MP3 stream in memory, measures the peak of such a stream by
 * decoding it again, and puts finished bytes on disk through a temporary file and a rename. The
 * steps share no data except the byte vector the caller passes along. The set-up mutex is the only
 * shared state; encoding and decoding themselves run outside it, each call on its own LAME handle.
 */
#include "mp3_writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

namespace demo_packs {
namespace {

constexpr int kBitrateKbps = 192;
constexpr int kQuality = 7;  // 0 best … 9 fastest; 7 is LAME's "fast" setting
constexpr int kChunkFrames = 1152 * 32;

// lame_init fills shared lookup tables on first use; serialise set-up so threads do not race on them.
std::mutex& SetupMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// The result counts only when true is returned: a failure during set-up leaves mp3 as it was, a
// later one leaves a partial stream in it.
bool Mp3Writer::Encode(const StereoBuffer& audio, std::vector<unsigned char>& mp3, std::string& error) {
  for (size_t i = 0; i < audio.Frames(); ++i)
    if (!std::isfinite(audio.left[i]) || !std::isfinite(audio.right[i])) {
      error = "non-finite sample at frame " + std::to_string(i);
      return false;
    }
  lame_global_flags* gf = nullptr;
  {
    std::lock_guard<std::mutex> lock(SetupMutex());
    gf = lame_init();
    if (gf == nullptr) {
      error = "lame_init failed";
      return false;
    }
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, kBitrateKbps);
    lame_set_quality(gf, kQuality);
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
      lame_close(gf);
      error = "lame_init_params failed";
      return false;
    }
  }
  mp3.clear();
  // Multiplies before dividing to keep precision: 192 kbps is 24000 bytes for each second of
  // audio, plus some slack for padding and the info frame.
  mp3.reserve(audio.Frames() * kBitrateKbps / 8 * 1000 / kSampleRate + 16384);
  // LAME's worst case for one call is 1.25 bytes per sample plus 7200, here 46080 + 7200 = 53280
  // bytes.
  std::vector<unsigned char> chunk(static_cast<size_t>(1.25 * kChunkFrames) + 7200);
  bool ok = true;
  for (size_t at = 0; at < audio.Frames() && ok; at += kChunkFrames) {
    int frames = static_cast<int>(std::min<size_t>(kChunkFrames, audio.Frames() - at));
    int bytes = lame_encode_buffer_ieee_float(gf, audio.left.data() + at, audio.right.data() + at, frames, chunk.data(),
                                              static_cast<int>(chunk.size()));
    if (bytes < 0) {
      error = "lame_encode_buffer_ieee_float failed (" + std::to_string(bytes) + ")";
      ok = false;
    } else {
      mp3.insert(mp3.end(), chunk.begin(), chunk.begin() + bytes);
    }
  }
  if (ok) {
    // The encoder still holds samples from the last calls; without the flush the end of the audio
    // would be lost. The info tag below also needs the final totals, so it has to come after this.
    int bytes = lame_encode_flush(gf, chunk.data(), static_cast<int>(chunk.size()));
    if (bytes < 0) {
      error = "lame_encode_flush failed";
      ok = false;
    } else {
      mp3.insert(mp3.end(), chunk.begin(), chunk.begin() + bytes);
    }
  }
  if (ok) {
    // The first frame of the stream was reserved for the info tag; fill it in now that the totals are known.
    unsigned char tag[2880];
    size_t tagBytes = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (tagBytes > 0 && tagBytes <= mp3.size()) std::memcpy(mp3.data(), tag, tagBytes);
  }
  lame_close(gf);
  return ok;
}

bool Mp3Writer::DecodedPeakDb(const std::vector<unsigned char>& mp3, float& peakDb) {
  hip_t hip = nullptr;
  {
    std::lock_guard<std::mutex> lock(SetupMutex());
    hip = hip_decode_init();
  }
  if (hip == nullptr) return false;
  // Chunks smaller than one frame, so a call never completes more than two frames.
  constexpr size_t kChunk = 512;
  std::vector<short> left(1152 * 4), right(1152 * 4);
  int peak = 0;
  bool ok = true;
  for (size_t at = 0; at < mp3.size() && ok; at += kChunk) {
    size_t len = std::min(kChunk, mp3.size() - at);
    // A result of 0 only means that the decoder needs more input before it can finish a frame, so
    // the loop goes on.
    int samples = hip_decode(hip, const_cast<unsigned char*>(mp3.data() + at), len, left.data(), right.data());
    if (samples < 0) {
      ok = false;
      break;
    }
    for (int i = 0; i < samples; ++i)
      peak = std::max({peak, std::abs(static_cast<int>(left[i])), std::abs(static_cast<int>(right[i]))});
  }
  hip_decode_exit(hip);
  // Silence gets a fixed -200 because log10(0) has no finite value. A peak of 16384 gives about -6
  // dBFS.
  peakDb = peak > 0 ? 20.0f * std::log10(peak / 32768.0f) : -200.0f;
  return ok;
}

bool Mp3Writer::WriteAtomically(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
                                const std::filesystem::path& tempDir, std::string& error) {
  // The parent folder is part of the temporary name, so equally named files from different folders
  // do not collide in a shared tempDir. Two simultaneous writes to the same path would still use
  // the same temporary file.
  std::string tempName(1, '.');
  tempName.append(path.parent_path().filename().string()).append("-").append(path.filename().string()).append(".tmp");
  const std::filesystem::path temp = tempDir / tempName;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create " + temp.string();
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Buffered data may reach the disk only here, so the stream is closed before the check; a full
    // disk would otherwise go unnoticed until after the rename.
    out.close();
    if (!out) {
      error = "cannot write " + temp.string();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot rename " + temp.string() + " to " + path.string() + ": " + ec.message();
    // Reuses ec, so the message above must be built first.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace demo_packs
