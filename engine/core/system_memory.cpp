/*
 * Works out how many megabytes the program may use. MegaBytes takes a number from the environment
 * if there is a usable one; otherwise it starts from physical memory and lowers that figure by the
 * limit files that LimitFiles derives from the process's cgroup text. A file that cannot be opened
 * reads as empty text, which ParseLimit rejects, so it leaves the figure alone.
 */
#include "engine/core/system_memory.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace engine {
namespace {

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file in every folder from `group` up to the hierarchy's root, innermost first.
void AddWithParents(std::vector<std::string>& out, const std::filesystem::path& base, const std::string& group,
                    const char* file) {
  // "/a/b" gives base/a/b/file, base/a/file and base/file. The leading slash has to go first,
  // because joining an absolute path would discard `base`.
  for (std::filesystem::path p = std::filesystem::path(group).relative_path();; p = p.parent_path()) {
    out.push_back((base / p / file).lexically_normal().string());
    if (p.empty()) break;
  }
}

}  // namespace

std::optional<long long> SystemMemory::ParseLimit(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one positive number that fits: "12MB", "0", "max" and an overflowing
  // value all give none.
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

std::vector<std::string> SystemMemory::LimitFiles(std::string_view procSelfCgroup, const std::string& cgroupRoot) {
  std::vector<std::string> out;
  std::istringstream lines{std::string(procSelfCgroup)};
  for (std::string line; std::getline(lines, line);) {
    // "hierarchy-id:controllers:path"; v2 is "0::path".
    const auto first = line.find(':');
    const auto second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    // Only the first two colons split the line, so the path may contain more of them.
    const std::string group = line.substr(second + 1);
    if (controllers.empty()) {
      AddWithParents(out, cgroupRoot, group, "memory.max");
    } else {
      std::istringstream names(controllers);
      for (std::string name; std::getline(names, name, ',');)
        if (name == "memory")
          AddWithParents(out, std::filesystem::path(cgroupRoot) / "memory", group, "memory.limit_in_bytes");
    }
  }
  return out;
}

int SystemMemory::MegaBytes() {
  if (const char* forced = std::getenv("TWINDECK_MEMORY_MB"); forced && *forced) {
    // The cap keeps the value inside an int.
    if (const auto mb = ParseLimit(forced)) return static_cast<int>(std::min<long long>(*mb, 1 << 30));
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // Zero means the physical size is unknown; the first limit found below then replaces it whatever
  // its size.
  long long bytes = pages > 0 && pageSize > 0 ? static_cast<long long>(pages) * pageSize : 0;
  for (const std::string& file : LimitFiles(ReadSmallFile("/proc/self/cgroup"), "/sys/fs/cgroup"))
    if (const auto limit = ParseLimit(ReadSmallFile(file)); limit && (bytes == 0 || *limit < bytes)) bytes = *limit;
  return static_cast<int>(bytes / (1024 * 1024));
}

}  // namespace engine
