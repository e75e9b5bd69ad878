/*
 * Copies the configuration from the source tree's resources folder into a test's data folder,
 * replacing files of the same name, and reads single resource files as text.
 */
#include "velto_config_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

void CopyVeltoConfig(const std::string& dataFolder) {
  const fs::path from = fs::path(TWINDECK_SOURCE_DIR) / "resources";
  fs::create_directories(dataFolder);
  for (const char* name : {"velto_builds.txt", "velto_project.txt"})
    fs::copy_file(from / name, fs::path(dataFolder) / name, fs::copy_options::overwrite_existing);
  fs::copy(from / "CustomCode", fs::path(dataFolder) / "CustomCode",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string ShippedVeltoFile(const std::string& name) {
  // Binary mode keeps line endings as stored. A file that can't be opened yields an empty string.
  std::ifstream in(fs::path(TWINDECK_SOURCE_DIR) / "resources" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testing_support
