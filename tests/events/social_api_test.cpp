// Social user data: FB and VK birthdays against an injected today, genders and marital codes,
// and the JSON that SetNativeSDK logs.
#include <gtest/gtest.h>

#include "events/fb.h"
#include "events/vk.h"
#include "events_test_support.h"

namespace {

using std::chrono::year;

// Pins today to December 25, 2026, so the expected ages do not depend on the day the tests run.
// The constructor body runs after the members are built, so the date is set once the statics
// exist.
class SocialApiTest : public ::testing::Test {
 protected:
  SocialApiTest() { events::SetTodayForTesting(year{2026} / 12 / 25); }
  events_tests::EventsStatics statics;
  events_tests::LogCapture log;
};

// Age is the number of days divided by 365.25 and rounded down. From December 26, 2000 it is 9495
// days, about 25.996, hence 25. For December 26, 2030 it is -1462 days, about -4.003, hence -5.
TEST_F(SocialApiTest, BirthdaysAndAgesFromBothDateForms) {
  struct Case {
    const char* network;
    const char* text;
    const char* birthday;
    const char* age;
  };
  // FB text puts the month first, VK text the day first. A missing year also differs: FB keeps
  // month and day under year 0000 with no age, while VK gives no birthday at all.
  const std::vector<Case> cases = {
      {"FB", "10/02/2000", "2000:10:02", "26"},  // October 2, 2000: 9580 days / 365.25
      {"FB", "12/26/2000", "2000:12:26", "25"},  // a day short of 26 years
      {"FB", "12/25", "0000:12:25", ""},
      {"FB", "02/29", "", ""},  // year 1 has no 29 February
      {"FB", "02/29/2024", "2024:02:29", "2"},
      {"FB", "13/01/2000", "", ""},
      {"FB", "10//02//2000", "2000:10:02", "26"},  // empty pieces dropped
      {"FB", "10/02/abc", "0000:10:02", ""},       // falls back to month and day
      {"FB", "10/02/10000", "", ""},               // years beyond 9999 are no dates
      {"FB", "10/02/0", "", ""},
      {"FB", "4294967306/02/2000", "", ""},      // overflowing: not a whole number
      {"FB", "12/26/2030", "2030:12:26", "-5"},  // a future date: a negative age, rounded down
      {"FB", "", "", ""},
      {"VK", "20.02.1990", "1990:02:20", "36"},
      {"VK", "20.02", "", ""},
      {"VK", "31.04.1990", "", ""},
      {"VK", "20.x.1990", "", ""},
      {"VK", "20.02.99999999999", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.network) + " " + c.text);
    // Declared outside the branches because the FB or VK object is gone by the time the values are
    // checked.
    events::VeltoSocialAPI record;
    if (std::string(c.network) == "FB") {
      events::FB fb;
      // The stale values show that a rejected date clears both fields instead of leaving what was
      // there before.
      fb.birthday = fb.age = "stale";
      record = fb.SetBirthday(c.text);
    } else {
      events::VK vk;
      vk.birthday = vk.age = "stale";
      record = vk.SetBirthday(c.text);
    }
    EXPECT_EQ(record.birthday, c.birthday);
    EXPECT_EQ(record.age, c.age);
  }
}

// Code 3 is tried straight after code 2, so the "male" it gives can only be the value kept from
// the call before.
TEST_F(SocialApiTest, GendersAndMaritalCodes) {
  events::VK vk;
  EXPECT_EQ(vk.SetGender(2).gender, "male");
  EXPECT_EQ(vk.SetGender(3).gender, "male") << "an unknown code keeps the earlier gender";
  EXPECT_EQ(vk.SetGender(1).gender, "female");
  // Codes 0 and 8 lie just outside the named range of 1 to 7. Unlike an unknown gender code, they
  // replace the earlier status with "unknown".
  const std::vector<std::pair<int, const char*>> statuses = {
      {0, "unknown"}, {1, "single"},           {2, "in a relationship"},  {3, "engaged"},
      {4, "married"}, {5, "it's complicated"}, {6, "actively searching"}, {7, "in love"},
      {8, "unknown"}};
  for (const auto& [code, text] : statuses) EXPECT_EQ(vk.SetMaritalStatus(code).maritalStatus, text) << code;

  events::FB fb;
  // The setters chain on the same object: the status set by the second call is found in fb itself
  // on the next line.
  EXPECT_EQ(fb.SetGender("male").SetMaritalStatus("single").gender, "male");
  EXPECT_EQ(fb.maritalStatus, "single");
}

TEST_F(SocialApiTest, SetNativeSdkLogsTheRecordAsJsonAndTurnsTheBridgeDebugOn) {
  events::FB fb;
  // The quote inside the gender checks escaping: unescaped, it would end the JSON string early and
  // the parse below would fail.
  fb.SetBirthday("10/02/2000").SetGender("ma\"le").SetMaritalStatus("single");
  EXPECT_FALSE(events::NativeBridge::GetDebugMode());
  fb.ConfigureFinished();
  EXPECT_TRUE(events::NativeBridge::GetDebugMode());
  EXPECT_TRUE(statics.native->Calls().empty()) << "nothing goes to the native side";
  ASSERT_EQ(log.lines.size(), 1u);
  const std::string prefix = "VeltoEvents: json social: ";
  // Searching backwards from position 0 can only match at the start, so this is a "begins with"
  // test.
  ASSERT_EQ(log.lines[0].text.rfind(prefix, 0), 0u);
  engine::JsonValue json;
  ASSERT_TRUE(engine::JsonValue::Parse(log.lines[0].text.substr(prefix.size()), json));
  EXPECT_EQ(json["gender"].AsString(), "ma\"le");
  EXPECT_EQ(json["birthday"].AsString(), "2000:10:02");
  EXPECT_EQ(json["marital_status"].AsString(), "single");
  EXPECT_EQ(json["age"].AsString(), "26");
  // With the four keys read above, this rules out additional ones.
  EXPECT_EQ(json.Size(), 4u);
}

}  // namespace
