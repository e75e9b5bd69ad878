#pragma once
// A decoded JSON tree: null, boolean, number (always a 64-bit float), text, array or object (a hash
// table: no key order; a later duplicate key replaces the earlier). Parse and Serialize are the
// JSON reader and writer; ToText is the text form through which callers turn a value into an
// integer, a float or a text. A plain value type, safe to copy; nothing here throws. Any thread:
// values share nothing, so distinct values may be used on distinct threads at once, and one value
// may be read from several threads while none writes it.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };
  using Array = std::vector<JsonValue>;
  using Object = std::unordered_map<std::string, JsonValue>;

  // Deeper documents are refused by Parse, which keeps every walk of a tree off the stack limit.
  static constexpr std::size_t kMaxDepth = 512;

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  JsonValue(bool value) : value_(value) {}
  template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
  JsonValue(T value) : value_(static_cast<double>(value)) {}
  JsonValue(const char* text) : value_(std::string(text ? text : "")) {}
  JsonValue(std::string text) : value_(std::move(text)) {}
  JsonValue(std::string_view text) : value_(std::string(text)) {}
  JsonValue(Array elements) : value_(std::move(elements)) {}
  JsonValue(Object members) : value_(std::move(members)) {}
  static JsonValue MakeArray() { return JsonValue(Array{}); }
  static JsonValue MakeObject() { return JsonValue(Object{}); }

  // False for anything that is not exactly one JSON value (then `out` is null): malformed or
  // truncated text, trailing garbage, NUL bytes, bad escapes or UTF-8, numbers beyond a double, nesting
  // deeper than kMaxDepth.
  static bool Parse(std::string_view text, JsonValue& out);
  // The writer: ", " between members and elements, "key":value, escapes for the quote, the
  // backslash and control characters (\b \f \n \r \t, others as \u00XX), numbers in their text
  // form; a number that is not finite is written as null.
  std::string Serialize() const;
  // The same without spaces: {"a":1,"b":[1,2]}.
  std::string SerializeCompact() const;
  // A text itself; a number as NumberText; "True" or "False"; empty for null; arrays and objects
  // as Serialize.
  std::string ToText() const;
  // At most 15 significant digits in plain decimal form with "." whatever the locale, never an
  // exponent: 2048, 0.95, 0.3 for 0.1 + 0.2, 1e21 as "1000000000000000000000", -0 as "0".
  // "NaN", "Infinity" and "-Infinity" for the values JSON cannot hold.
  static std::string NumberText(double value);

  Kind GetKind() const { return static_cast<Kind>(value_.index()); }
  bool IsNull() const { return GetKind() == Kind::Null; }
  bool IsBool() const { return GetKind() == Kind::Bool; }
  bool IsNumber() const { return GetKind() == Kind::Number; }
  bool IsString() const { return GetKind() == Kind::String; }
  bool IsArray() const { return GetKind() == Kind::Array; }
  bool IsObject() const { return GetKind() == Kind::Object; }

  // The value when it is of that kind, else the fallback.
  bool AsBool(bool fallback = false) const;
  double AsNumber(double fallback = 0.0) const;
  std::string AsString(std::string_view fallback = {}) const;

  // A member or element; a shared null when it is missing or this is not an object or array.
  const JsonValue& operator[](std::string_view key) const;
  const JsonValue& operator[](std::size_t index) const;
  const JsonValue* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Elements of an array or members of an object; 0 for the other kinds.
  std::size_t Size() const;
  // Empty for the other kinds.
  const Array& Elements() const;
  const Object& Members() const;

  // Builders. Set turns a value that is not an object into an empty object first; Push does the
  // same with arrays. Both return this value for chaining.
  JsonValue& Set(std::string key, JsonValue value);
  JsonValue& Push(JsonValue value);
  bool Remove(std::string_view key);
  Array* MutableElements() { return std::get_if<Array>(&value_); }
  Object* MutableMembers() { return std::get_if<Object>(&value_); }

  bool operator==(const JsonValue& other) const { return value_ == other.value_; }

 private:
  void Write(std::string& out, bool compact) const;

  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value_;
};

}  // namespace engine
