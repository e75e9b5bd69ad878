/*
 * Fills the profile's text fields through chainable setters, parsing the birthday on the way.
 */
#include "events/fb.h"

#include "events/social_text.h"

namespace events {

FB& FB::SetGender(std::string text) {
  gender = std::move(text);
  return *this;
}

FB& FB::SetMaritalStatus(std::string text) {
  maritalStatus = std::move(text);
  return *this;
}

FB& FB::SetBirthday(const std::string& text) {
  const auto pieces = SplitDropEmpty(text, '/');
  int month = 0, day = 0, year = 0;
  // "3/15/1990" gives month 3, day 15, year 1990; a third piece that is not a number falls through
  // to month and day.
  if (pieces.size() >= 3 && WholeNumber(pieces[2], year) && WholeNumber(pieces[1], day) &&
      WholeNumber(pieces[0], month)) {
    SetFullDate(year, month, day);
  } else if (pieces.size() >= 2 && WholeNumber(pieces[1], day) && WholeNumber(pieces[0], month)) {
    SetMonthDay(month, day);
  } else {
    // Unusable text also wipes an earlier birthday and age.
    birthday.clear();
    age.clear();
  }
  return *this;
}

}  // namespace events
