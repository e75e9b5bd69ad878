#pragma once
// The desktop stand-in for the analytics native library, registered by the app under the class
// name "com.qtx.analytics.EventGenerator". It accepts exactly the methods and argument types the
// analytics bridge sends; each call becomes a row (now, this run's session, method, arguments as
// JSON) handed to the writer, but only while `consent` answers true at the moment of the call:
// an event made before the user agreed is never kept. Any other method or signature throws
// NativeCallError. Any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/native/native_class.h"
#include "native/analytics_writer.h"

namespace native {

class AnalyticsEventGenerator : public engine::NativeClassImpl {
 public:
  static constexpr const char* kClassName = "com.qtx.analytics.EventGenerator";

  // `now` gives milliseconds since the epoch (the wall clock unless a test fixes it).
  // `consent` is called on the calling thread; empty means always.
  explicit AnalyticsEventGenerator(std::shared_ptr<AnalyticsWriter> writer, std::function<bool()> consent = {},
                                   std::string session = NewSession(), std::function<std::int64_t()> now = {});

  engine::NativeResult CallStatic(const std::string& method, const std::vector<engine::NativeArg>& args) override;

  const std::string& session() const { return session_; }

  // 32 random hexadecimal digits.
  static std::string NewSession();
  // The arguments as a JSON array in the JSON writer's form; a map becomes an object in its order.
  static std::string ArgumentsJson(const std::vector<engine::NativeArg>& args);

 private:
  std::shared_ptr<AnalyticsWriter> writer_;
  std::function<bool()> consent_;
  std::string session_;
  std::function<std::int64_t()> now_;
};

}  // namespace native
