/*
 * Resolves resource names against an ordered list of roots, the data folder first and then the
 * mounts, and reads the files found. LoadText goes through LoadBytes, which goes through Find,
 * which falls back on List, so the same path check and root order hold for all four. Separately it
 * keeps a table of release callbacks that UnloadUnusedAssets runs on request.
 */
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
std::vector<std::string>& Mounts() {
  static std::vector<std::string> mounts;
  return mounts;
}

long g_mountGeneration = 0;

std::vector<std::string> Roots() {
  std::vector<std::string> roots{Paths::DataPath()};
  roots.insert(roots.end(), Mounts().begin(), Mounts().end());
  return roots;
}

// Compares whole path components, so "a/../b" is refused while "a..b" passes. An empty path passes
// too and makes List read the roots themselves.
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
  for (const std::string& root : Roots()) {
    std::error_code ec;
    // A folder missing under one root only sets ec and ends this root's loop; the other roots are
    // still read.
    for (fs::directory_iterator it(fs::path(root) / folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const fs::path& p = it->path();
      const std::string fileName = p.filename().string();
      if (std::any_of(out.begin(), out.end(), [&](const auto& e) { return e.fileName == fileName; })) continue;
      out.push_back({p.stem().string(), fileName, p.string()});
    }
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.fileName < b.fileName; });
  return out;
}

std::optional<ResourceEntry> Resources::Find(const std::string& path) {
  if (!SafeRelative(path)) return std::nullopt;
  for (const std::string& root : Roots()) {
    const fs::path full = fs::path(root) / path;
    std::error_code ec;
    if (fs::is_regular_file(full, ec))
      return ResourceEntry{full.stem().string(), full.filename().string(), full.string()};
  }
  // No root has the exact file, so "Snd/preset4" now matches a listed file whose name without
  // extension is "preset4". With both an .ogg and a .wav present the .ogg wins, as the list is
  // sorted.
  const std::string stem = fs::path(path).filename().string();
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

void Resources::Mount(const std::string& root) {
  auto& mounts = Mounts();
  if (std::find(mounts.begin(), mounts.end(), root) != mounts.end()) return;
  mounts.push_back(root);
  // Moves only on a real change, so a repeated mount does not make caches look everything up
  // again.
  ++g_mountGeneration;
}

void Resources::Unmount(const std::string& root) {
  if (std::erase(Mounts(), root) > 0) ++g_mountGeneration;
}

std::vector<std::string> Resources::MountedRoots() { return Mounts(); }

long Resources::RootsGeneration() { return g_mountGeneration; }

int Resources::RegisterReleaser(std::function<void()> releaser) {
  static int next = 1;
  Releasers()[next] = std::move(releaser);
  return next++;
}

void Resources::UnregisterReleaser(int id) { Releasers().erase(id); }

void Resources::UnloadUnusedAssets() {
  // Runs in order of registration. A releaser must not unregister itself here, as that would erase
  // the map entry being visited.
  for (auto& [id, release] : Releasers()) release();
}

}  // namespace engine
