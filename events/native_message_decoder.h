#pragma once
// Turns the native side's messages into the events of Ad, Policy, Sharing and Internet. A message
// that cannot be decoded is logged and raises the "unknown" event of its kind (or nothing where
// the kind has none). `debug` adds a log line for every message handled. Main thread only.
#include <string>

namespace events::native_message_decoder {

void AdEvent(const std::string& json, bool debug);
void PolicyEvent(const std::string& json, bool debug);
void ShareEvent(const std::string& json);
void InternetConnection(const std::string& text);
// "success" in any case is a success.
void AdDisabled(const std::string& result, bool debug);
void AdEnabled(const std::string& result, bool debug);
void CheckStatusPolicy(const std::string& json);

}  // namespace events::native_message_decoder
