#pragma once
// A data folder with the two configuration files, a headless world on a fixed clock and the error
// lines logged, for the tests of the configuration reader and the plugin host.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/json/json_value.h"
#include "support/velto_config_files.h"
#include "support/world.h"

namespace framework_test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twindeck-fw-XXXXXX").string();
    if (const char* dir = mkdtemp(pattern.data())) path_ = dir;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The shipped configuration, as trees that a test edits before writing them.
inline engine::JsonValue ShippedJson(const std::string& name) {
  engine::JsonValue v;
  engine::JsonValue::Parse(testing_support::ShippedVeltoFile(name), v);
  return v;
}

// Every line logged at error level (and, with `all`, every line) while it lives.
class LogLines {
 public:
  LogLines() {
    handle_ = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel level) {
          all.push_back(text);
          if (level == engine::LogLevel::Error) errors.push_back(text);
          if (level == engine::LogLevel::Warning) warnings.push_back(text);
        });
  }
  ~LogLines() { handle_.Reset(); }
  bool Contains(const std::string& text) const {
    for (const auto& l : all)
      if (l == text) return true;
    return false;
  }
  std::vector<std::string> all, errors, warnings;

 private:
  engine::Subscription handle_;
};

// Points the data folder at a fresh folder holding the shipped configuration.
class DataFolder {
 public:
  DataFolder() : previous_(engine::Paths::DataPath()) {
    testing_support::CopyVeltoConfig(dir_.path());
    engine::Paths::SetDataPath(dir_.path());
  }
  ~DataFolder() { engine::Paths::SetDataPath(previous_); }
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  void Write(const std::string& name, const engine::JsonValue& json) const { Write(name, json.Serialize()); }
  void Remove(const std::string& name) const { std::filesystem::remove_all(dir_ / name); }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::string previous_;
};

}  // namespace framework_test
