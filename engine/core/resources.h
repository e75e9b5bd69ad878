#pragma once
// Packaged resources: files under the data folder, addressed by folder and name without
// extension ("Snd/preset4", "Image/checkbox_true"). Listing order is stable: sorted by file name.
// Content packages can be mounted as extra read-only roots: look-ups search the data folder first,
// then the mounted roots in mount order, and a folder's listing merges all of them (the first
// root holding a file name wins). Main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ResourceEntry {
  std::string name;      // file name without extension ("Night Drive 124")
  std::string fileName;  // with extension
  std::string fullPath;  // absolute path on disk
};

class Resources {
 public:
  // Files (not folders) directly inside the data folder's `folder`, sorted by file name.
  static std::vector<ResourceEntry> List(const std::string& folder);
  // The file `path` (folder/name, with or without extension) inside the data folder.
  static std::optional<ResourceEntry> Find(const std::string& path);
  static std::optional<std::string> LoadText(const std::string& path);
  static std::optional<std::vector<unsigned char>> LoadBytes(const std::string& path);

  // Adds `root` (a folder) after the data folder and the roots mounted before; mounting it twice
  // keeps one. Unmount removes it again.
  static void Mount(const std::string& root);
  static void Unmount(const std::string& root);
  static std::vector<std::string> MountedRoots();
  // Changes whenever a root is mounted or unmounted, for caches of look-ups.
  static long RootsGeneration();

  // Releasing assets nothing references any more: each asset cache (clips, textures) registers
  // a releaser that drops its entries whose only owner is the cache itself.
  static int RegisterReleaser(std::function<void()> releaser);
  static void UnregisterReleaser(int id);
  static void UnloadUnusedAssets();
};

}  // namespace engine
