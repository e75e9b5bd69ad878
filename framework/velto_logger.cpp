/*
 * Builds a line from an optional time stamp, the tag and the text, writes it to the engine log
 * and, while the host is starting, also hands it to the console. Console lines end in HandleLog,
 * which splits the stamp off again and files the rest in the full and the collapsed list. The
 * format made by Now and the shape checked by IsDateTime must therefore stay in step. Write
 * catches standard exceptions raised while a line is built or delivered.
 */
#include "framework/velto_logger.h"

#include <chrono>
#include <ctime>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "framework/velto_logger_console.h"

namespace framework {
namespace {

engine::LogLevel LevelOf(LogKind kind) {
  switch (kind) {
    case LogKind::Error:
    case LogKind::Assert:
      return engine::LogLevel::Error;
    case LogKind::Warning:
      return engine::LogLevel::Warning;
    case LogKind::Exception:
      return engine::LogLevel::Exception;
    case LogKind::Info:
      break;
  }
  return engine::LogLevel::Info;
}

constexpr std::size_t kStampLength = 19;  // YYYY-MM-DD HH:MM:SS

std::string Now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// "YYYY-MM-DD HH:MM:SS" with plausible fields; the text is already in the default format.
bool IsDateTime(std::string_view s) {
  if (s.size() != kStampLength) return false;
  static constexpr std::string_view shape = "0000-00-00 00:00:00";
  int fields[6] = {};
  int field = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (shape[i] == '0') {
      if (s[i] < '0' || s[i] > '9') return false;
      fields[field] = fields[field] * 10 + (s[i] - '0');
    } else {
      if (s[i] != shape[i]) return false;
      // Each of the five separators starts the next number, so "12:30" leaves 12 in one field and
      // 30 in the next.
      ++field;
    }
  }
  // Ranges are checked field by field, so day 31 passes in any month; second 60 allows for a leap
  // second.
  return fields[1] >= 1 && fields[1] <= 12 && fields[2] >= 1 && fields[2] <= 31 && fields[3] < 24 && fields[4] < 60 &&
         fields[5] <= 60;
}

}  // namespace

std::shared_ptr<VeltoLogger> VeltoLogger::GetInstance(std::string_view logPrefix) {
  return std::make_shared<VeltoLogger>(logPrefix);
}

VeltoLogger& VeltoLogger::Logger() {
  static VeltoLogger logger("");
  return logger;
}

VeltoLogger::VeltoLogger(std::string_view logPrefix) : logPrefix_(logPrefix) {
  if (!logPrefix_.empty() && logPrefix_.back() != ' ') logPrefix_ += ' ';
}

void VeltoLogger::Log(std::string_view message) const { Write(LogKind::Info, message, true); }
void VeltoLogger::LogWarning(std::string_view message) const { Write(LogKind::Warning, message, true); }
void VeltoLogger::LogError(std::string_view message) const { Write(LogKind::Error, message, true); }
void VeltoLogger::LogException(const std::exception& exception) const {
  Write(LogKind::Exception, exception.what(), false);
}
void VeltoLogger::LogException(std::string_view text) const { Write(LogKind::Exception, text, false); }

void VeltoLogger::Write(LogKind kind, std::string_view text, bool tagged) const {
  try {
    std::string line;
    // The stamp goes before the tag, because HandleLog looks for it at the start of the line.
    if (tagged && VeltoLoggerConsole::timestampLines.load(std::memory_order_relaxed) &&
        engine::Device::IsDevelopmentBuild())
      line.append("[").append(Now()).append("] ");
    if (tagged) line += logPrefix_;
    line += text;
    if (!VeltoLoggerConsole::HostStarting()) {
      engine::Log::Write(LevelOf(kind), line);
      return;
    }
    // The console's own log tap skips this line: it is collected here, once.
    {
      const VeltoLoggerConsole::DirectFeed feeding;
      engine::Log::Write(LevelOf(kind), line);
    }
    VeltoLoggerConsole::Collect(line, {}, kind);
  } catch (const std::exception& e) {
    engine::Log::Exception(e.what());
  }
}

void VeltoLogger::HandleLog(const std::string& logString, const std::string& stackTrace, LogKind type) {
  using Entry = VeltoLoggerConsole::Log;
  auto& logs = VeltoLoggerConsole::logs;
  auto& collapsed = VeltoLoggerConsole::collapsedLogs;
  if (!logs) logs.emplace();
  if (!collapsed) collapsed.emplace();
  // Trimmed before the new line is added, so neither list exceeds 30 entries.
  if (logs->size() >= VeltoLoggerConsole::kMaxLines) logs->erase(logs->begin());
  if (collapsed->size() >= VeltoLoggerConsole::kMaxLines) collapsed->erase(collapsed->begin());

  Entry entry;
  entry.type = type;
  entry.stackTrace = stackTrace;
  // The stamp sits at 1..19; the message starts at 22, which must not lie past the end.
  if (logString.size() >= kStampLength + 3 && IsDateTime(std::string_view(logString).substr(1, kStampLength))) {
    entry.timestamp = "[" + logString.substr(1, kStampLength) + "] ";
    entry.message = logString.substr(kStampLength + 3);
  } else {
    entry.message = logString;
  }

  // Counts only what is still in logs: with two equal lines there, the new one gets 3, and since
  // at most 29 remain after trimming, the count never passes 30.
  int count = 0;
  for (const Entry& e : *logs)
    if (e.message == entry.message && e.stackTrace == entry.stackTrace) ++count;
  ++count;  // the new one
  // A repeated line updates its collapsed entry in place, which keeps its position and its first
  // time stamp.
  for (Entry& e : *collapsed) {
    if (e.message == entry.message && e.stackTrace == entry.stackTrace) {
      e.logCount = count;
      logs->push_back(std::move(entry));
      return;
    }
  }
  entry.logCount = count;
  collapsed->push_back(entry);
  // The collapsed copy carries the count; entries of the full list stay at 1.
  entry.logCount = 1;
  logs->push_back(std::move(entry));
}

}  // namespace framework
