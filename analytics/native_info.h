#pragma once
// Texts the native side may hand the plugin (app id, statistics address, device, geo and app
// information, payment). Nothing in this application stores them, so the getters answer empty
// text. Main thread.
#include <string>
#include <vector>

namespace Omnistat {

class NativeInfo {
 public:
  static void SetParams(std::string appID, std::string payment);

  static std::string GetAppID() { return appID; }
  static std::string GetURL() { return url; }
  static std::string GetDeviceInfo() { return deviceInfo; }
  static std::string GetGeoInfo() { return geoInfo; }
  static std::string GetAppInfo() { return appInfo; }

  static inline std::string appID;
  static inline std::string url;
  static inline std::string deviceInfo;
  static inline std::string geoInfo;
  static inline std::string appInfo;
  static inline std::string payment;
  static inline std::vector<std::string> allowedPaymentTypes;
};

inline void NativeInfo::SetParams(std::string appIDValue, std::string paymentValue) {
  appID = std::move(appIDValue);
  payment = std::move(paymentValue);
}

}  // namespace Omnistat
