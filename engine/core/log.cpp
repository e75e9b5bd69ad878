/*
 * Sends each line to standard error, to the log file if one is open, and then to the subscribers.
 * The stream, path and echo flag share one state, and its mutex is held from the echo through a
 * possible rotation, so threads cannot mix their lines or write while the files are being renamed.
 */
#include "engine/core/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace engine {
namespace {

constexpr std::uintmax_t kRotateBytes = 1024 * 1024;
constexpr int kKeptFiles = 3;

struct LogState {
  std::mutex mutex;
  std::ofstream file;
  std::string path;
  bool echo = true;
};

// Created on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
  static LogState state;
  return state;
}

std::string Timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// twindeck.log -> twindeck.log.1 -> ... -> twindeck.log.3 (dropped).
void RotateLocked(LogState& s) {
  // The caller holds the mutex. The stream is closed first, since an open one would go on writing
  // to the renamed file.
  s.file.close();
  std::error_code ec;
  // Goes from the oldest down so that each target name is already free or expendable: .2 replaces
  // .3, .1 becomes .2, then the current file becomes .1. Missing files are skipped.
  for (int i = kKeptFiles; i >= 1; --i) {
    const std::string from = i == 1 ? s.path : s.path + "." + std::to_string(i - 1);
    const std::string to = s.path + "." + std::to_string(i);
    if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
  }
  s.file.open(s.path, std::ios::app);
}

}  // namespace

Event<const std::string&, const std::string&, LogLevel> Log::messageReceived;

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Exception:
      return "exception";
  }
  return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Exception(std::string_view text) { Write(LogLevel::Exception, text); }

void Log::Write(LogLevel level, std::string_view text) {
  // A string_view need not end in a null character, which the %s below relies on.
  const std::string line(text);
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Turning the echo off silences Info only; warnings and worse still reach standard error.
    if (s.echo || level != LogLevel::Info) {
      std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
    }
    if (s.file.is_open()) {
      s.file << Timestamp() << " [" << LevelName(level) << "] " << line << '\n';
      // Flushed for each line, so the size read below includes it and it is not left in the
      // stream's buffer if the program crashes.
      s.file.flush();
      std::error_code ec;
      // On failure file_size returns the largest possible value, which would pass the comparison;
      // the ec test prevents a rotation then.
      if (std::filesystem::file_size(s.path, ec) >= kRotateBytes && !ec) RotateLocked(s);
    }
  }
  // Subscribers (the in-app console) run outside the lock so they may log themselves.
  messageReceived.Raise(line, std::string(), level);
}

void Log::OpenFile(const std::string& folder) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Opening a stream that is already open fails, so an earlier file is closed first.
  s.file.close();
  s.path = (std::filesystem::path(folder) / "twindeck.log").string();
  s.file.open(s.path, std::ios::app);
  if (!s.file.is_open()) std::fprintf(stderr, "[error] cannot open log file %s\n", s.path.c_str());
}

void Log::CloseFile() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.file.close();
}

std::string Log::FilePath() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.path;
}

void Log::SetEchoToStderr(bool echo) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.echo = echo;
}

}  // namespace engine
