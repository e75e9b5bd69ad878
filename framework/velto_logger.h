#pragma once
// The framework's tagged logger: every line is the logger's tag followed by the message, written
// to the platform log at its level. Any thread may log.
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace framework {

class VeltoLogger {
 public:
  // A new logger with that tag; a tag that does not end in a space gets one appended.
  static std::shared_ptr<VeltoLogger> GetInstance(std::string_view logPrefix);
  // The shared logger with an empty tag.
  static VeltoLogger& Logger();

  explicit VeltoLogger(std::string_view logPrefix);

  void Log(std::string_view message) const;
  void LogWarning(std::string_view message) const;
  void LogError(std::string_view message) const;
  // The exception's text at exception level, without the tag.
  void LogException(const std::exception& exception) const;
  void LogException(std::string_view text) const;

  const std::string& logPrefix() const { return logPrefix_; }

 private:
  std::string logPrefix_;
};

}  // namespace framework
