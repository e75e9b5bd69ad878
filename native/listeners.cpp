/*
 * Keeps one object name per group and turns group messages into native messages for that object.
 * The ad helpers build their JSON and go through Post, which looks the target up at the moment of
 * sending, so a change of listener affects the next message.
 */
#include "native/listeners.h"

#include "engine/core/log.h"
#include "engine/json/json_value.h"
#include "engine/native/native_messages.h"

namespace native {

// A later object silently replaces the earlier one.
void Listeners::Add(const std::string& group, const std::string& objectName) { objects_[group] = objectName; }

void Listeners::Remove(const std::string& group, const std::string& objectName) {
  auto it = objects_.find(group);
  // The name check keeps an object that was already replaced from removing its successor.
  if (it != objects_.end() && it->second == objectName) objects_.erase(it);
}

std::string Listeners::Target(const std::string& group) const {
  auto it = objects_.find(group);
  return it == objects_.end() ? std::string() : it->second;
}

bool Listeners::Post(const std::string& group, const std::string& method, const std::string& text) const {
  const std::string target = Target(group);
  // An object registered under an empty name counts as no listener.
  if (target.empty()) {
    engine::Log::Info("Native services: no " + group + " listener for " + method + " " + text);
    return false;
  }
  engine::NativeMessages::Post(target, method, text);
  return true;
}

bool Listeners::PostAdEvent(const std::string& group, const std::string& event) const {
  engine::JsonValue message = engine::JsonValue::MakeObject();
  message.Set("bannerType", group).Set("event", event);
  return Post(group, "onAdEvent", message.Serialize());
}

// Uses the same onAdEvent method as other ad events; the receiver tells a reward by "success" and
// its "data".
bool Listeners::PostReward(const std::string& group, int reward) const {
  engine::JsonValue message = engine::JsonValue::MakeObject();
  message.Set("bannerType", group)
      .Set("event", "success")
      .Set("data", engine::JsonValue::MakeObject().Set("reward", reward));
  return Post(group, "onAdEvent", message.Serialize());
}

}  // namespace native
