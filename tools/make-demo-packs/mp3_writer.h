#pragma once
// MP3 encoding (libmp3lame: CBR 192 kbps, joint stereo, with the info frame that lets decoders
// trim the encoder delay) and crash-safe file writing. Safe to use from several threads at once.
#include <filesystem>
#include <string>
#include <vector>

#include "stereo_buffer.h"

namespace demo_packs {

class Mp3Writer {
 public:
  // Encodes the whole buffer; false with `error` set when the encoder refuses.
  static bool Encode(const StereoBuffer& audio, std::vector<unsigned char>& mp3, std::string& error);
  // Highest absolute sample of the decoded stream in dBFS (what a player will output); false when it
  // does not decode.
  static bool DecodedPeakDb(const std::vector<unsigned char>& mp3, float& peakDb);
  // Writes `bytes` to a hidden temporary file in `tempDir` (same file system as `path`) and renames
  // it over `path`, so an interrupted run never leaves a partial file under the final name.
  static bool WriteAtomically(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
                              const std::filesystem::path& tempDir, std::string& error);
};

}  // namespace demo_packs
