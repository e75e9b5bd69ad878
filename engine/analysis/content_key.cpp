/*
 * Builds a text key from a clip's frame count, channels, frequency and a SHA-256 of its samples.
 * ContentKey picks the frame ranges and HashFrames feeds them block by block into one shared
 * digest, so their order matters. A failed read or digest step gives an empty key, never a partial
 * one.
 */
#include "engine/analysis/content_key.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/audio/sound_clip.h"

namespace engine {
namespace {

// Changing this changes the keys of long clips, so results stored under the old ones are no longer
// found.
constexpr size_t kEdgeBytes = 1 << 20;

struct DigestDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

bool HashFrames(EVP_MD_CTX* ctx, const SoundClip& clip, size_t from, size_t count) {
  std::vector<float> block(4096 * static_cast<size_t>(clip.channels()));
  for (size_t at = from; at < from + count;) {
    const size_t n = std::min<size_t>(4096, from + count - at);
    if (!clip.GetData(block.data(), n, at)) return false;
    if (EVP_DigestUpdate(ctx, block.data(), n * clip.channels() * sizeof(float)) != 1) return false;
    at += n;
  }
  return true;
}

}  // namespace

std::string ContentKey(const SoundClip& clip) {
  const size_t frames = clip.samples();
  if (frames == 0 || clip.channels() <= 0) return {};
  // In frames: stereo gives 1048576 / (4 * 2) = 131072. The floor of 1 keeps a huge channel count
  // from hashing nothing.
  const size_t edge = std::max<size_t>(1, kEdgeBytes / (sizeof(float) * clip.channels()));
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
  bool ok = true;
  // Up to twice the edge, two ranges would overlap or meet, so the whole clip is hashed once.
  if (frames <= 2 * edge) {
    ok = HashFrames(ctx.get(), clip, 0, frames);
  } else {
    ok = HashFrames(ctx.get(), clip, 0, edge) && HashFrames(ctx.get(), clip, frames - edge, edge);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok || EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return {};
  std::string key =
      std::to_string(frames) + "x" + std::to_string(clip.channels()) + "@" + std::to_string(clip.frequency()) + ":";
  char hex[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    key += hex;
  }
  return key;
}

}  // namespace engine
