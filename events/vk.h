#pragma once
// VK user data: gender and marital status by VK's codes, a birthday written day.month.year.
#include <string>

#include "events/velto_social_api.h"

namespace events {

class VK : public VeltoSocialAPI {
 public:
  // 1 "female", 2 "male"; any other code leaves the gender as it was.
  VK& SetGender(int code);
  // 1 "single" ... 7 "in love"; any other code "unknown".
  VK& SetMaritalStatus(int code);
  VK& SetBirthday(const std::string& text);
};

}  // namespace events
