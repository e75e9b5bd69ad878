#pragma once
// A social network's user data (gender, birthday "yyyy:MM:dd", marital status, age in whole
// years), filled by the FB and VK setters and logged by SetNativeSDK; nothing goes to the native
// side. Main thread only.
#include <string>
#include <string_view>

namespace events {

class VeltoSocialAPI {
 public:
  std::string gender;
  std::string birthday;
  std::string maritalStatus;
  std::string age;

  void ConfigureFinished() { SetNativeSDK(); }
  // Logs "json social: " and the four values as JSON, then switches the bridge's debug flag on.
  void SetNativeSDK();

 protected:
  // A whole number that fits 32 bits, spaces around it allowed.
  static bool WholeNumber(std::string_view text, int& value);
  // Sets birthday and age from a full date; both empty when it is no valid date in years 1-9999.
  void SetFullDate(int year, int month, int day);
  // Sets "0000:MM:dd" and an empty age when month and day exist in year 1, else both empty.
  void SetMonthDay(int month, int day);
};

}  // namespace events
