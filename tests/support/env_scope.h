#pragma once
// Environment variables for one test: the named ones are unset on construction and restored to
// what they were on destruction. Main thread; not for tests that run threads reading them.
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class EnvScope {
 public:
  EnvScope(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  ~EnvScope() {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

  static void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The variables that decide the system language.
#define TWINDECK_LOCALE_VARIABLES "LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"

}  // namespace testing_support
