/*
 * Overrides the operations whose answers depend on the ad flag or the screen, logging through the
 * base class.
 */
#include "events/mock_bridge.h"

#include "engine/core/device.h"
#include "events/velto_events.h"

namespace events {

void MockBridge::DisableAd(const std::string& objectName) {
  // Set before the handler runs, so a handler that asks IsAdDisabled already sees the new state.
  adDisabled_ = true;
  if (VeltoEvents::Instance) VeltoEvents::Instance->AdDisabledMessageHandler("success");
  Report("DisableAd", Kind::Command, {}, objectName);
}

void MockBridge::EnableAd(const std::string& objectName) {
  adDisabled_ = false;
  if (VeltoEvents::Instance) VeltoEvents::Instance->AdEnabledMessageHandler("success");
  Report("EnableAd", Kind::Command, {}, objectName);
}

std::int32_t MockBridge::GetBannerWidth() { return Query("GetBannerWidth", engine::Device::ScreenWidth() / 2); }

std::int32_t MockBridge::GetBannerHeight() {
  // Multiplying first matters in integer arithmetic: width 1080 gives 54000 / 320 = 168, while 50
  // / 320 alone would be 0.
  return Query("GetBannerHeight", engine::Device::ScreenWidth() * 50 / 320);
}

}  // namespace events
