// twindeck-pack: packs a folder into a content package ("package", a tar archive with its
// manifest) and writes the "info.json" beside it (size in bytes, version, CRC-32), ready to be
// put under AssetBundles/<platform>/ of the data folder or on a web server.
#include <zlib.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/content/package_archive.h"
#include "tools/guarded_main.h"

namespace fs = std::filesystem;

namespace {

// CRC-32 and length of a file, read in blocks.
bool Checksum(const std::string& path, std::uint32_t& crc, std::uint64_t& size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // With a null buffer zlib returns the starting value for a running CRC.
  uLong c = crc32(0L, Z_NULL, 0);
  std::vector<char> block(1 << 20);
  size = 0;
  // The last read usually comes up short and sets the end-of-file state, but gcount still tells
  // how much arrived, so that part is counted before the loop ends. A file of 2.5 MiB takes blocks
  // of 1, 1 and 0.5 MiB.
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    c = crc32(c, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(n));
    size += n;
  }
  // uLong can be 64 bits wide, but a CRC-32 fits in 32, so nothing is lost.
  crc = static_cast<std::uint32_t>(c);
  return true;
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  CLI::App cli{"Packs a folder into a Twin Deck content package and its info.json"};
  std::string folder;
  std::string out = ".";
  engine::PackageManifest manifest;
  cli.add_option("DIR", folder, "Folder to pack (its files keep their paths inside the package)")
      ->required()
      ->check(CLI::ExistingDirectory);
  // The upper bound is the largest 32-bit int; 0 and negative versions are refused.
  cli.add_option("--version", manifest.version, "Package version (a new version replaces the cached copy)")
      ->required()
      ->check(CLI::Range(1, 2147483647));
  cli.add_option("--out", out, "Folder for \"package\" and \"info.json\" (default: the current folder)");
  cli.add_option("--scene", manifest.scenes, "A scene path the package lists (repeatable), e.g. Scenes/Console");
  CLI11_PARSE(cli, argc, argv);

  std::error_code ec;
  // A folder that already exists is no error. This must come before the comparison below, which
  // needs both paths to exist.
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "twindeck-pack: %s cannot be created: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  // Compares the folders themselves, not their spelling, so "." and the full path count as the
  // same. Otherwise the package would be written among the files being packed.
  if (fs::equivalent(folder, out, ec)) {
    std::fprintf(stderr, "twindeck-pack: --out must not be the packed folder itself\n");
    return 2;
  }
  const std::string packagePath = (fs::path(out) / "package").string();
  // The archive grows under a temporary name, so a failure while packing leaves an earlier package
  // untouched.
  const std::string temp = packagePath + ".part";
  std::string error;
  if (!engine::PackageArchive::Write(folder, manifest, temp, error)) {
    std::fprintf(stderr, "twindeck-pack: %s\n", error.c_str());
    fs::remove(temp, ec);
    return 1;
  }
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  // Measured on the finished file as read back from disk, so that size and checksum describe the
  // bytes that are then renamed to the package.
  if (!Checksum(temp, crc, size)) {
    std::fprintf(stderr, "twindeck-pack: %s cannot be read back\n", temp.c_str());
    return 1;
  }
  fs::rename(temp, packagePath, ec);
  const nlohmann::json info = {{"size", size}, {"version", manifest.version}, {"checksum", crc}};
  std::ofstream(fs::path(out) / "info.json") << info.dump(2) << "\n";
  // The cast matches %llu on platforms where uint64_t is a different type.
  std::printf("%s: %llu bytes, version %d, checksum %u\n", packagePath.c_str(), static_cast<unsigned long long>(size),
              manifest.version, crc);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::GuardedMain("twindeck-pack", 1, [&] { return Run(argc, argv); });
}
