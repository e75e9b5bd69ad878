/*
 * Owns the single bridge member behind the facade, creating it when first needed.
 */
#include "events/native_bridge.h"

#include "engine/json/json_node.h"

#if defined(__ANDROID__)
#include "events/android_bridge.h"
#elif defined(__linux__)
#include "events/linux_bridge.h"
#else
#include "events/mock_bridge.h"
#endif

namespace events {
namespace {

// A function-local static, so the slot is ready even when first used during static initialisation.
std::unique_ptr<INativeBridge>& Slot() {
  static std::unique_ptr<INativeBridge> slot;
  return slot;
}

// Android must be tested first, because its toolchain defines __linux__ too; the includes above
// keep the same order.
std::unique_ptr<INativeBridge> CreateBuildMember() {
#if defined(__ANDROID__)
  return std::make_unique<AndroidBridge>();
#elif defined(__linux__)
  return std::make_unique<LinuxBridge>();
#else
  return std::make_unique<MockBridge>();
#endif
}

}  // namespace

INativeBridge& NativeBridge::Implementation() {
  auto& slot = Slot();
  if (!slot) slot = CreateBuildMember();
  return *slot;
}

// Destroys the previous member, so references obtained from Implementation() become invalid and
// its debug mode setting is lost.
void NativeBridge::SetImplementation(std::unique_ptr<INativeBridge> bridge) { Slot() = std::move(bridge); }

std::vector<std::string> NativeBridge::GetSocialNetworks() {
  const std::string text = Implementation().GetSocialNetworks();
  std::vector<std::string> networks;
  if (text.empty()) return networks;
  const engine::JsonNode array = engine::JsonNode::Parse(text);
  for (std::size_t i = 0; i < array.Count(); ++i) networks.push_back(array[i].Value());
  return networks;
}

}  // namespace events
