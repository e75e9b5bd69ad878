#pragma once
// The mock member: debug lines only ("Call Mock. ..."), plus ResumeApp and the info getters, each
// writing its name and answering what NativeInfo holds.
#include <string>

#include "analytics/debug_line_bridge.h"
#include "analytics/native_info.h"

namespace Omnistat {

class MockBridge : public DebugLineBridge {
 public:
  MockBridge() : DebugLineBridge("Call Mock. ") {}

  void ANlogRevenue(const std::string&, float, std::int32_t) override { Debug("ANlogRevenue."); }
  void ANlogRevenueWithData(const std::string&, float, std::int32_t, const std::string&, const std::string&,
                            const std::string&) override {
    Debug("ANlogRevenueWithData.");
  }

  void ResumeApp() const { Debug("ResumeApp"); }
  std::string GetAppID() const { return Answer("GetAppID", NativeInfo::GetAppID()); }
  std::string GetURL() const { return Answer("GetURL", NativeInfo::GetURL()); }
  std::string GetDeviceInfo() const { return Answer("GetDeviceInfo", NativeInfo::GetDeviceInfo()); }
  std::string GetGeoInfo() const { return Answer("GetGeoInfo", NativeInfo::GetGeoInfo()); }
  std::string GetAppInfo() const { return Answer("GetAppInfo", NativeInfo::GetAppInfo()); }

 private:
  std::string Answer(std::string_view name, std::string value) const {
    Debug(name);
    return value;
  }
};

}  // namespace Omnistat
