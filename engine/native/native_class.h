#pragma once
// Calling static methods of named "native" classes, the way a phone build reaches its platform's
// libraries. On this desktop build the classes are in-process services registered by the app (and
// recording fakes in tests). Main thread and worker threads may call; registration is rare.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// A text-to-text map argument (a phone's hash map); keeps the order in which entries were added.
using NativeTextMap = std::vector<std::pair<std::string, std::string>>;
using NativeArg = std::variant<std::string, std::int32_t, bool, float, NativeTextMap>;
using NativeResult = std::variant<std::monostate, std::string, std::int32_t, bool, float>;

// A missing class, a missing method, a method that failed or answered another type.
class NativeCallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What stands behind a class name. Throws (NativeCallError or anything else) when the method does
// not exist or fails; may be called from any thread that calls NativeClass.
class NativeClassImpl {
 public:
  virtual ~NativeClassImpl() = default;
  virtual NativeResult CallStatic(const std::string& method, const std::vector<NativeArg>& args) = 0;
};

class NativeClass {
 public:
  // The handle of a registered class, or nullptr when no class has that name.
  static std::shared_ptr<NativeClass> Find(const std::string& className);
  // A later registration under the same name replaces the earlier one (existing handles keep theirs).
  static void Register(const std::string& className, std::shared_ptr<NativeClassImpl> impl);
  static void Unregister(const std::string& className);
  static void UnregisterAll();

  NativeClass(std::string name, std::shared_ptr<NativeClassImpl> impl);
  const std::string& name() const { return name_; }

  // Calls a static method with int, bool, float, text (std::string or const char*) and
  // NativeTextMap arguments. R is void or the result type: std::string, std::int32_t, bool,
  // float. Throws NativeCallError when the method fails or answers another type.
  template <typename R = void, typename... Args>
  R CallStatic(const std::string& method, Args&&... args) const {
    std::vector<NativeArg> list;
    list.reserve(sizeof...(Args));
    (list.push_back(ToArg(std::forward<Args>(args))), ...);
    NativeResult result = Invoke(method, list);
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      if (auto* value = std::get_if<R>(&result)) return std::move(*value);
      throw NativeCallError(name_ + "." + method + " answered an unexpected type");
    }
  }

 private:
  NativeResult Invoke(const std::string& method, const std::vector<NativeArg>& args) const;

  static NativeArg ToArg(const char* text) { return std::string(text ? text : ""); }
  static NativeArg ToArg(std::string text) { return text; }
  static NativeArg ToArg(std::int32_t value) { return value; }
  static NativeArg ToArg(bool value) { return value; }
  static NativeArg ToArg(float value) { return value; }
  static NativeArg ToArg(NativeTextMap map) { return map; }

  std::string name_;
  std::shared_ptr<NativeClassImpl> impl_;
};

}  // namespace engine
