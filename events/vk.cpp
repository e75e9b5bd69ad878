/*
 * Translates VK's numeric codes and dotted dates into the text fields of the base class. Each
 * setter returns the object, so calls can be chained.
 */
#include "events/vk.h"

#include "events/social_text.h"

namespace events {

VK& VK::SetGender(int code) {
  if (code == 1) gender = "female";
  if (code == 2) gender = "male";
  return *this;
}

VK& VK::SetMaritalStatus(int code) {
  static const char* const kStatuses[] = {"single",           "in a relationship",  "engaged", "married",
                                          "it's complicated", "actively searching", "in love"};
  // Codes start at 1 and the array at 0: code 7 reads index 6, "in love".
  maritalStatus = code >= 1 && code <= 7 ? kStatuses[code - 1] : "unknown";
  return *this;
}

VK& VK::SetBirthday(const std::string& text) {
  const auto pieces = SplitDropEmpty(text, '.');
  int day = 0, month = 0, year = 0;
  // Pieces after the third are ignored.
  if (pieces.size() >= 3 && WholeNumber(pieces[0], day) && WholeNumber(pieces[1], month) &&
      WholeNumber(pieces[2], year)) {
    SetFullDate(year, month, day);
  } else {
    birthday.clear();
    age.clear();
  }
  return *this;
}

}  // namespace events
