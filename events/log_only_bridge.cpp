/*
 * Turns an operation into one debug line and hands its answer back. The typed helpers convert the
 * answer to text, pass it to Report with a kind, and return it whether or not debug mode let the
 * line through.
 */
#include "events/log_only_bridge.h"

#include "events/events_log.h"

namespace events {
namespace {

// Searching resumes after the inserted text, so a replacement containing the token cannot loop
// forever.
void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

void LogOnlyBridge::Report(const std::string& operation, Kind kind, const std::string& result,
                           const std::string& arg) const {
  if (!debugMode_) return;
  std::string line;
  if (auto it = lines_.irregular.find(operation); it != lines_.irregular.end()) {
    line = it->second;
  } else {
    // Only lines that are not irregular get here. With the flag off iOS logs "Call iOS.
    // IsPolicyReady"; with it on macOS logs "Call macOS. IsPolicyReady: False".
    const bool withResult = kind == Kind::Query || (kind != Kind::Command && lines_.textAndPolicyResults);
    line = lines_.prefix + operation + (withResult ? ": {result}" : "");
  }
  ReplaceAll(line, "{arg}", arg);
  ReplaceAll(line, "{result}", result);
  EventsLog().Log(line);
}

bool LogOnlyBridge::Query(const std::string& operation, bool result) const {
  Report(operation, Kind::Query, BoolText(result));
  return result;
}

std::int32_t LogOnlyBridge::Query(const std::string& operation, std::int32_t result) const {
  Report(operation, Kind::Query, std::to_string(result));
  return result;
}

std::string LogOnlyBridge::Text(const std::string& operation, std::string result) const {
  Report(operation, Kind::TextGetter, result);
  return result;
}

bool LogOnlyBridge::Policy(const std::string& operation) const {
  Report(operation, Kind::PolicyQuery, BoolText(false));
  return false;
}

}  // namespace events
