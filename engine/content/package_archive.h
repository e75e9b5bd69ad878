#pragma once
// The content package format: an uncompressed tar archive holding "manifest.json" (the package
// version and its scene names) and resource files under their folders ("Snd/Extra/Loop.mp3").
// Packages are data only: unpacking takes regular files and folders and refuses anything else
// (links, devices, absolute names, ".."). Any thread; the functions share no state.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct PackageManifest {
  int version = 1;
  std::vector<std::string> scenes;  // scene paths as the packer wrote them ("Scenes/Console")
};

class PackageArchive {
 public:
  static constexpr const char* kManifestName = "manifest.json";

  // Unpacks `archivePath` into `folder`, which must not exist yet; every file is synced to disk.
  // On a refused entry or a broken archive nothing is left behind and `error` says why.
  static bool Extract(const std::string& archivePath, const std::string& folder, std::string& error);
  // Writes the manifest and every regular file under `sourceFolder` (sorted, so the same folder
  // gives the same bytes) to `archivePath`. A manifest file in the folder is replaced by `manifest`.
  static bool Write(const std::string& sourceFolder, const PackageManifest& manifest, const std::string& archivePath,
                    std::string& error);
  // The manifest of an unpacked package.
  static std::optional<PackageManifest> ReadManifest(const std::string& folder, std::string& error);
  static std::string ManifestText(const PackageManifest& manifest);
  static std::optional<PackageManifest> ParseManifest(const std::string& text, std::string& error);
};

}  // namespace engine
