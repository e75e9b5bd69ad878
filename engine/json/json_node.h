#pragma once
// A read-only walk over a parsed JSON document. Looking up a missing key or position gives a
// placeholder node, and every look-up on a placeholder gives another, so chains such as
// node["data"]["reward"] never fail. Malformed text parses to a placeholder. Nodes share the
// document they came from and are cheap to copy; nothing here throws. Any thread: the shared
// document is never changed after parsing, so nodes of one document may be read on several
// threads at once.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json_value.h"

namespace engine {

class JsonNode {
 public:
  // A placeholder.
  JsonNode() = default;
  explicit JsonNode(JsonValue value);
  static JsonNode Parse(std::string_view text);

  JsonNode operator[](std::string_view key) const;
  JsonNode operator[](std::size_t index) const;

  // A placeholder: a missing entry or a failed parse.
  bool IsMissing() const { return node_ == nullptr; }
  // A JSON null or a placeholder.
  bool IsNull() const { return node_ == nullptr || node_->IsNull(); }
  bool IsBool() const { return node_ && node_->IsBool(); }
  bool IsNumber() const { return node_ && node_->IsNumber(); }
  bool IsString() const { return node_ && node_->IsString(); }
  bool IsArray() const { return node_ && node_->IsArray(); }
  bool IsObject() const { return node_ && node_->IsObject(); }

  // Elements of an array or members of an object; 0 otherwise.
  std::size_t Count() const { return node_ ? node_->Size() : 0; }
  bool HasKey(std::string_view key) const { return node_ && node_->Contains(key); }
  // The members' keys, in no particular order.
  std::vector<std::string> Keys() const;

  // Compact JSON text: a string keeps its double quotes ("\"complete\""); a placeholder is "null".
  std::string ToString() const;
  // A string's own text without quotes; a number in its text form (JsonValue::NumberText); "true"
  // or "false"; empty for null, placeholders, arrays and objects.
  std::string Value() const;
  double AsNumber(double fallback = 0.0) const { return node_ ? node_->AsNumber(fallback) : fallback; }
  bool AsBool(bool fallback = false) const { return node_ ? node_->AsBool(fallback) : fallback; }

  // The value behind the node; nullptr for a placeholder.
  const JsonValue* Get() const { return node_; }

 private:
  JsonNode(std::shared_ptr<const JsonValue> document, const JsonValue* node)
      : document_(std::move(document)), node_(node) {}

  std::shared_ptr<const JsonValue> document_;
  const JsonValue* node_ = nullptr;
};

}  // namespace engine
