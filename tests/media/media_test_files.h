/*
 * Ties a uniquely named folder on disk to an object's lifetime, and lets tests check WAV files by
 * loading all the bytes and then reading little-endian fields at known offsets.
 */
#pragma once
// Files for the media tests: a temporary folder removed again at the end, and WAV reading.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace media_test {

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "twindeck-media-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in `templ` itself. On failure the path stays
    // empty and the destructor deletes nothing.
    path_ = mkdtemp(templ.data()) ? templ : std::string();
  }
  ~TempDir() {
    // With an error code remove_all reports failure without throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  // A file that cannot be opened gives an empty vector.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reading past the end throws through at().
inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
}
inline uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
inline std::string Text4(const std::vector<uint8_t>& b, size_t at) {
  return std::string(b.begin() + long(at), b.begin() + long(at) + 4);
}

// The 16-bit samples after a 44-byte header.
inline std::vector<int16_t> Pcm16Samples(const std::vector<uint8_t>& b) {
  std::vector<int16_t> out;
  // An odd last byte is ignored, and input of 44 bytes or fewer gives no samples.
  for (size_t i = 44; i + 1 < b.size(); i += 2) out.push_back(int16_t(U16(b, i)));
  return out;
}

}  // namespace media_test
