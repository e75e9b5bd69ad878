/*
 * Walks a parsed JSON tree by pointer: each node pairs a raw pointer into the tree with shared
 * ownership of the whole document, so a child keeps the document alive after its parent node is
 * gone. A null pointer marks the placeholder, and look-ups test for it before they touch the tree.
 */
#include "engine/json/json_node.h"

namespace engine {

JsonNode::JsonNode(JsonValue value) {
  // The node pointer comes from the shared heap object, not from the argument, so it stays valid
  // when the node is copied or moved.
  document_ = std::make_shared<const JsonValue>(std::move(value));
  node_ = document_.get();
}

JsonNode JsonNode::Parse(std::string_view text) {
  JsonValue value;
  if (!JsonValue::Parse(text, value)) return JsonNode();
  return JsonNode(std::move(value));
}

JsonNode JsonNode::operator[](std::string_view key) const {
  const JsonValue* member = node_ ? node_->Find(key) : nullptr;
  return member ? JsonNode(document_, member) : JsonNode();
}

JsonNode JsonNode::operator[](std::size_t index) const {
  if (!node_ || !node_->IsArray() || index >= node_->Size()) return JsonNode();
  return JsonNode(document_, &node_->Elements()[index]);
}

std::vector<std::string> JsonNode::Keys() const {
  std::vector<std::string> keys;
  if (!node_) return keys;
  for (const auto& member : node_->Members()) keys.push_back(member.first);
  return keys;
}

std::string JsonNode::ToString() const { return node_ ? node_->SerializeCompact() : "null"; }

std::string JsonNode::Value() const {
  if (!node_) return {};
  switch (node_->GetKind()) {
    case JsonValue::Kind::String:
      return node_->AsString();
    case JsonValue::Kind::Number:
      return JsonValue::NumberText(node_->AsNumber());
    case JsonValue::Kind::Bool:
      return node_->AsBool() ? "true" : "false";
    default:
      return {};
  }
}

}  // namespace engine
