#pragma once
// The platform log: standard error plus a log file in the persistent folder, rotated at 1 MB
// (three old files kept). Main thread and worker threads may log; the audio thread never does.
#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Exception(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Raised for every line, on the thread that logged it: text, stack trace (may be empty), level.
  static Event<const std::string&, const std::string&, LogLevel> messageReceived;

  // Starts writing to <folder>/twindeck.log; before this, lines go to standard error only.
  static void OpenFile(const std::string& folder);
  static void CloseFile();
  static std::string FilePath();
  // Quiet mode keeps standard error clean in tests; the file and the notification still get every line.
  static void SetEchoToStderr(bool echo);
  static const char* LevelName(LogLevel level);
};

}  // namespace engine
