/*
 * Keeps the one bridge object behind the facade in a function-local static slot, fills that slot
 * lazily, and answers the info getters from NativeInfo without touching the bridge.
 */
#include "analytics/native_bridge.h"

#include "analytics/linux_bridge.h"
#include "analytics/native_info.h"

namespace Omnistat {
namespace {

std::unique_ptr<INativeBridge>& Slot() {
  static std::unique_ptr<INativeBridge> slot;
  return slot;
}

}  // namespace

INativeBridge& NativeBridge::Implementation() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<LinuxBridge>();
  return *slot;
}

// This assignment destroys the previous object, so references obtained earlier from
// Implementation() must not be used afterwards.
void NativeBridge::SetImplementation(std::unique_ptr<INativeBridge> bridge) { Slot() = std::move(bridge); }

std::string NativeBridge::GetAppID() { return NativeInfo::GetAppID(); }
std::string NativeBridge::GetURL() { return NativeInfo::GetURL(); }
std::string NativeBridge::GetDeviceInfo() { return NativeInfo::GetDeviceInfo(); }
std::string NativeBridge::GetGeoInfo() { return NativeInfo::GetGeoInfo(); }
std::string NativeBridge::GetAppInfo() { return NativeInfo::GetAppInfo(); }

}  // namespace Omnistat
