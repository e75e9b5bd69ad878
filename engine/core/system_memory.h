#pragma once
// The memory the program may use, in megabytes: the smaller of the machine's physical memory and
// the memory limit of the process's control group (cgroup v2 memory.max or v1
// memory.limit_in_bytes, the tightest along the group's path). TWINDECK_MEMORY_MB overrides it
// (tests, or trying the quality tiers). Any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SystemMemory {
 public:
  static int MegaBytes();
  // A limit file's value in bytes; none for "max" or text that is not a number.
  static std::optional<long long> ParseLimit(std::string_view text);
  // The limit files that apply to the group listed in `procSelfCgroup` (the text of
  // /proc/self/cgroup), innermost first, under the mount point `cgroupRoot`.
  static std::vector<std::string> LimitFiles(std::string_view procSelfCgroup, const std::string& cgroupRoot);
};

}  // namespace engine
