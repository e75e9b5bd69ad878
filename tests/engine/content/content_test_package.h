#pragma once
// A content package built on the spot: a source folder with a few files, packed into a tar with
// its manifest, with the CRC-32 and size the info file would carry.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/content/package_archive.h"

namespace content_test {

struct TestPackage {
  std::string path;
  std::string bytes;
  std::uint32_t crc = 0;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::uint32_t Crc(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Packs `files` (relative name -> content) with `scenes` into `folder`/package-<version>.tar.
inline TestPackage MakePackage(const std::filesystem::path& folder, int version,
                               const std::vector<std::pair<std::string, std::string>>& files,
                               std::vector<std::string> scenes = {"Scenes/Console"}) {
  const auto source = folder / ("source-" + std::to_string(version));
  for (const auto& [name, text] : files) WriteFile(source / name, text);
  TestPackage p;
  p.path = (folder / ("package-" + std::to_string(version) + ".tar")).string();
  std::string error;
  engine::PackageArchive::Write(source.string(), {version, std::move(scenes)}, p.path, error);
  p.bytes = ReadFile(p.path);
  p.crc = Crc(p.bytes);
  return p;
}

}  // namespace content_test
