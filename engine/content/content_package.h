#pragma once
// A content package unpacked in the content cache: its address, version and checksum, the folder
// that holds its files and the scene paths its manifest lists. Mount() makes its files visible
// through Resources as an extra read-only root. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ContentPackage {
 public:
  ContentPackage(std::string address, int version, std::uint32_t checksum, std::string folder,
                 std::vector<std::string> scenePaths);

  const std::string& address() const { return address_; }
  int version() const { return version_; }
  std::uint32_t checksum() const { return checksum_; }
  const std::string& folder() const { return folder_; }
  const std::vector<std::string>& GetAllScenePaths() const { return scenePaths_; }

  void Mount() const;
  void Unmount() const;

 private:
  std::string address_;
  int version_;
  std::uint32_t checksum_;
  std::string folder_;
  std::vector<std::string> scenePaths_;
};

using ContentPackagePtr = std::shared_ptr<const ContentPackage>;

}  // namespace engine
