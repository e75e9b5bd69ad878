#pragma once
// Facebook user data: a birthday written month/day/year (or month/day).
#include <string>

#include "events/velto_social_api.h"

namespace events {

class FB : public VeltoSocialAPI {
 public:
  FB& SetGender(std::string text);
  FB& SetMaritalStatus(std::string text);
  FB& SetBirthday(const std::string& text);
};

}  // namespace events
