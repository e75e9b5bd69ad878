/*
 * Reads JSON text into a variant tree and writes trees back as text. Parsing feeds parser events
 * to a builder that fills the caller's value in place, and a failure resets that value to null.
 * Both serializers share one recursive writer and differ only in its separator, and finite numbers
 * get their text from one formatter. Read accessors probe the variant and fall back when the kind
 * does not match, while the builders replace a value of the wrong kind.
 */
#include "engine/json/json_value.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Look-ups that miss return a reference, so they need an object that outlives the call.
const JsonValue& SharedNull() {
  static const JsonValue null;
  return null;
}

// Builds the tree straight from nlohmann's event parser, which is iterative, and refuses documents
// deeper than the limit before they are built.
class TreeBuilder {
 public:
  explicit TreeBuilder(JsonValue& root) : root_(root) {}

  bool null() { return Add(JsonValue()); }
  bool boolean(bool value) { return Add(JsonValue(value)); }
  bool number_integer(nlohmann::json::number_integer_t value) { return Add(JsonValue(value)); }
  bool number_unsigned(nlohmann::json::number_unsigned_t value) { return Add(JsonValue(value)); }
  bool number_float(nlohmann::json::number_float_t value, const std::string&) { return Add(JsonValue(value)); }
  bool string(std::string& value) { return Add(JsonValue(std::move(value))); }
  bool binary(nlohmann::json::binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(JsonValue::MakeObject()); }
  bool key(std::string& key) {
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(JsonValue::MakeArray()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) { return false; }

 private:
  // Stores a value where the parse stands: as the root when no container is open, else at the end
  // of the innermost array or under the last key of the innermost object. Returns its address in
  // the tree so that Open can descend into it.
  JsonValue* Place(JsonValue value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    JsonValue& parent = *open_.back();
    if (auto* elements = parent.MutableElements()) {
      elements->push_back(std::move(value));
      return &elements->back();
    }
    // Assignment, so a later duplicate key replaces the earlier value.
    JsonValue& slot = (*parent.MutableMembers())[std::move(key_)];
    slot = std::move(value);
    return &slot;
  }
  bool Add(JsonValue value) {
    Place(std::move(value));
    return true;
  }
  // Element pointers stay valid: a container only grows again once its open child is closed.
  bool Open(JsonValue container) {
    // The root container counts as a level: 512 nested arrays are accepted, and the 513th returns
    // false, which stops the parser.
    if (open_.size() >= JsonValue::kMaxDepth) return false;
    open_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  JsonValue& root_;
  std::vector<JsonValue*> open_;
  // Set by key() and consumed by the next Place into an object. A nested object can reuse it
  // because its own slot already exists by then.
  std::string key_;
};

void WriteText(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // would be escaped as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          // Other control characters are not allowed raw in JSON text.
          static const char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[(c >> 4) & 0xf];
          out += hex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

bool JsonValue::Parse(std::string_view text, JsonValue& out) {
  // Reset before the NUL check, so that early return leaves null too.
  out = JsonValue();
  // nlohmann stops at a NUL byte as if the text ended there; JSON text never holds one.
  if (text.find('\0') != std::string_view::npos) return false;
  try {
    TreeBuilder builder(out);
    if (nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder)) return true;
  } catch (...) {
    // Only allocation failures get here; the event parser reports syntax errors by return value.
  }
  // Discards a partly built tree: the builder writes straight into out, so "[1,2" would otherwise
  // leave an array of two numbers.
  out = JsonValue();
  return false;
}

std::string JsonValue::NumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0.0) return "0";
  // Fifteen significant digits, correctly rounded: "d.dddddddddddddde±x".
  char scientific[64];
  // The longest form has 16 characters up to the 'e' and five more such as "e-308", 21 in all, so
  // it fits the buffer.
  const auto result =
      std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value), std::chars_format::scientific, 14);
  const std::string_view form(scientific, static_cast<std::size_t>(result.ptr - scientific));
  const std::size_t e = form.find('e');
  std::string digits;
  for (const char c : form.substr(0, e)) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  const std::string_view exponentText = form.substr(e + 1);
  // from_chars accepts a minus sign but not a plus, so the plus that to_chars writes for exponents
  // from zero up is skipped.
  std::from_chars(exponentText.data() + (exponentText[0] == '+' ? 1 : 0), exponentText.data() + exponentText.size(),
                  exponent);

  std::string out = value < 0 ? "-" : "";
  const int before = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  // 0.00123 has digits "123" and exponent -3, so before is -2 and two zeros go between "0." and
  // the digits.
  if (before <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-before), '0');
    out += digits;
  } else if (before >= count) {
    // 2048 has four digits and before is 4, so nothing is appended; 1e21 has the digit "1" and
    // before is 22, so 21 zeros follow.
    out += digits;
    out.append(static_cast<std::size_t>(before - count), '0');
  } else {
    // 12.5 has digits "125" and before is 2, which splits them into "12" and "5".
    out += digits.substr(0, static_cast<std::size_t>(before));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(before));
  }
  return out;
}

// Appends to out instead of returning text, so nested containers fill one buffer.
void JsonValue::Write(std::string& out, bool compact) const {
  const char* separator = compact ? "," : ", ";
  switch (GetKind()) {
    case Kind::Null:
      out += "null";
      break;
    case Kind::Bool:
      out += std::get<bool>(value_) ? "true" : "false";
      break;
    case Kind::Number: {
      const double number = std::get<double>(value_);
      // NumberText would give NaN or Infinity here, which JSON does not allow.
      out += std::isfinite(number) ? NumberText(number) : "null";
      break;
    }
    case Kind::String:
      WriteText(out, std::get<std::string>(value_));
      break;
    case Kind::Array: {
      out += '[';
      bool first = true;
      for (const auto& element : std::get<Array>(value_)) {
        if (!first) out += separator;
        first = false;
        element.Write(out, compact);
      }
      out += ']';
      break;
    }
    case Kind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : std::get<Object>(value_)) {
        if (!first) out += separator;
        first = false;
        WriteText(out, key);
        out += ':';
        member.Write(out, compact);
      }
      out += '}';
      break;
    }
  }
}

std::string JsonValue::Serialize() const {
  std::string out;
  Write(out, false);
  return out;
}

std::string JsonValue::SerializeCompact() const {
  std::string out;
  Write(out, true);
  return out;
}

std::string JsonValue::ToText() const {
  switch (GetKind()) {
    case Kind::Null:
      return {};
    case Kind::Bool:
      return std::get<bool>(value_) ? "True" : "False";
    case Kind::Number:
      return NumberText(std::get<double>(value_));
    case Kind::String:
      return std::get<std::string>(value_);
    case Kind::Array:
    case Kind::Object:
      break;
  }
  // Only arrays and objects reach this point.
  return Serialize();
}

bool JsonValue::AsBool(bool fallback) const {
  const bool* value = std::get_if<bool>(&value_);
  return value ? *value : fallback;
}

double JsonValue::AsNumber(double fallback) const {
  const double* value = std::get_if<double>(&value_);
  return value ? *value : fallback;
}

std::string JsonValue::AsString(std::string_view fallback) const {
  const std::string* value = std::get_if<std::string>(&value_);
  return value ? *value : std::string(fallback);
}

const JsonValue* JsonValue::Find(std::string_view key) const {
  const Object* members = std::get_if<Object>(&value_);
  if (!members) return nullptr;
  // The map has no look-up by string view, so each search builds a temporary string.
  const auto it = members->find(std::string(key));
  return it == members->end() ? nullptr : &it->second;
}

// The reference points into this tree or at the shared null, so it must not be kept across a
// change to the tree.
const JsonValue& JsonValue::operator[](std::string_view key) const {
  const JsonValue* member = Find(key);
  return member ? *member : SharedNull();
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
  const Array* elements = std::get_if<Array>(&value_);
  return elements && index < elements->size() ? (*elements)[index] : SharedNull();
}

std::size_t JsonValue::Size() const {
  if (const Array* elements = std::get_if<Array>(&value_)) return elements->size();
  if (const Object* members = std::get_if<Object>(&value_)) return members->size();
  return 0;
}

const JsonValue::Array& JsonValue::Elements() const {
  // Static, so the reference returned for other kinds stays valid after the call.
  static const Array empty;
  const Array* elements = std::get_if<Array>(&value_);
  return elements ? *elements : empty;
}

const JsonValue::Object& JsonValue::Members() const {
  static const Object empty;
  const Object* members = std::get_if<Object>(&value_);
  return members ? *members : empty;
}

JsonValue& JsonValue::Set(std::string key, JsonValue value) {
  // Drops whatever the value held: Set on the number 5 leaves an object with just the new member.
  if (!IsObject()) value_ = Object{};
  std::get<Object>(value_)[std::move(key)] = std::move(value);
  return *this;
}

JsonValue& JsonValue::Push(JsonValue value) {
  if (!IsArray()) value_ = Array{};
  std::get<Array>(value_).push_back(std::move(value));
  return *this;
}

// False both when the key is absent and when this is not an object; neither case changes the
// value.
bool JsonValue::Remove(std::string_view key) {
  Object* members = std::get_if<Object>(&value_);
  return members && members->erase(std::string(key)) > 0;
}

}  // namespace engine
