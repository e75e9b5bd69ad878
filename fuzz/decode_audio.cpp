// libFuzzer entry for the audio decoder: any bytes, under every declared type and sniffing.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/audio_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the declared type so one corpus covers every decoder path.
  const auto type = static_cast<engine::AudioType>(data[0] % 5);
  const std::span<const unsigned char> bytes(data + 1, size - 1);
  engine::DecodedAudio decoded = engine::DecodeAudio(bytes, type, "fuzz");
  if (decoded.clip) {
    float first[2] = {};
    if (decoded.clip->samples() > 0) decoded.clip->GetData(first, 1, 0);
  }
  return 0;
}
