#pragma once
// The framework's tagged logger: every line is the logger's tag followed by the message, written
// to the platform log at its level. Any thread may log; logging never fails towards the caller.
// While the plugin host is starting, lines also go straight to the in-app console's lists (the
// direct feed), so that start-up lines are kept whether or not the console exists yet.
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace framework {

// The kinds of console lines.
enum class LogKind { Error, Assert, Warning, Info, Exception };

class VeltoLogger {
 public:
  // A new logger with that tag; a tag that does not end in a space gets one appended.
  static std::shared_ptr<VeltoLogger> GetInstance(std::string_view logPrefix);
  // The shared logger with an empty tag; its HandleLog is what the console attaches to the log.
  static VeltoLogger& Logger();

  explicit VeltoLogger(std::string_view logPrefix);

  void Log(std::string_view message) const;
  void LogWarning(std::string_view message) const;
  void LogError(std::string_view message) const;
  // The exception's text at exception level, without the tag.
  void LogException(const std::exception& exception) const;
  void LogException(std::string_view text) const;

  // Adds one line to the console's lists (VeltoLoggerConsole::logs and collapsedLogs, at most 30
  // entries each). A line that opens with "[" and a date-time "YYYY-MM-DD HH:MM:SS" followed by
  // two characters keeps that as its time stamp. Main thread only.
  static void HandleLog(const std::string& logString, const std::string& stackTrace, LogKind type);

  const std::string& logPrefix() const { return logPrefix_; }

 private:
  void Write(LogKind kind, std::string_view text, bool tagged) const;
  std::string logPrefix_;
};

}  // namespace framework
