#pragma once
// The playing length of an audio file, learnt without decoding it: libmpg123 scans the MPEG
// frame headers, libsndfile reads the header of a WAV, FLAC, Ogg Vorbis or Opus file. Thread-safe; reads the file, so
// it belongs on a worker thread for anything long. Never throws.
#include <string>

#include "engine/audio/audio_decoder.h"

namespace engine {

struct AudioLength {
  double seconds = 0;  // 0 on failure
  std::string error;   // empty on success
};

// `type` Unknown gives an error.
AudioLength MeasureAudioFile(const std::string& path, AudioType type);

}  // namespace engine
