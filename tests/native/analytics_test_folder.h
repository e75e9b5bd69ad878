#pragma once
// A fresh temporary folder for an analytics store, removed with everything in it.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace native_test {

class AnalyticsTestFolder {
 public:
  AnalyticsTestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twindeck-analytics-XXXXXX").string();
    if (const char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~AnalyticsTestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  AnalyticsTestFolder(const AnalyticsTestFolder&) = delete;
  AnalyticsTestFolder& operator=(const AnalyticsTestFolder&) = delete;

  std::string Database() const { return path_ + "/analytics.db"; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace native_test
