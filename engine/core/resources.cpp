#include "engine/core/resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/paths.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

std::map<int, std::function<void()>>& Releasers() {
  static std::map<int, std::function<void()>> releasers;
  return releasers;
}

// Resource names never leave the data folder: no absolute paths, no "..".
bool SafeRelative(const std::string& path) {
  const fs::path p(path);
  if (p.is_absolute()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace

std::vector<ResourceEntry> Resources::List(const std::string& folder) {
  std::vector<ResourceEntry> out;
  if (!SafeRelative(folder)) return out;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(Paths::DataPath()) / folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path& p = it->path();
    out.push_back({p.stem().string(), p.filename().string(), p.string()});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.fileName < b.fileName; });
  return out;
}

std::optional<ResourceEntry> Resources::Find(const std::string& path) {
  if (!SafeRelative(path)) return std::nullopt;
  const fs::path full = fs::path(Paths::DataPath()) / path;
  std::error_code ec;
  if (fs::is_regular_file(full, ec)) return ResourceEntry{full.stem().string(), full.filename().string(), full.string()};
  const std::string stem = full.filename().string();
  for (const auto& e : List(fs::path(path).parent_path().string()))
    if (e.name == stem) return e;
  return std::nullopt;
}

std::optional<std::vector<unsigned char>> Resources::LoadBytes(const std::string& path) {
  const auto entry = Find(path);
  if (!entry) return std::nullopt;
  std::ifstream in(entry->fullPath, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
  auto bytes = LoadBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

int Resources::RegisterReleaser(std::function<void()> releaser) {
  static int next = 1;
  Releasers()[next] = std::move(releaser);
  return next++;
}

void Resources::UnregisterReleaser(int id) { Releasers().erase(id); }

void Resources::UnloadUnusedAssets() {
  for (auto& [id, release] : Releasers()) release();
}

}  // namespace engine
