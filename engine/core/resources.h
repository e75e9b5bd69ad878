#pragma once
// Packaged resources: files under the data folder, addressed by folder and name without
// extension ("Snd/preset4", "Image/checkbox_true"). Listing order is stable: sorted by file name.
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

  // Releasing assets nothing references any more: each asset cache (clips, textures) registers
  // a releaser that drops its entries whose only owner is the cache itself.
  static int RegisterReleaser(std::function<void()> releaser);
  static void UnregisterReleaser(int id);
  static void UnloadUnusedAssets();
};

}  // namespace engine
