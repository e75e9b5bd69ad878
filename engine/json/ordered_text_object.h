#pragma once
// A text-to-text map written as a JSON object in the JSON writer's form ({"b":"1", "a":"2"}) with
// its entries in their own order, which a JsonValue object (a hash table) would not keep. Any
// thread.
#include <string>
#include <utility>
#include <vector>

namespace engine {

std::string SerializeOrderedTextObject(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace engine
