// The native messages to "VeltoEvents" and the events they raise, as tables of payloads.
#include <gtest/gtest.h>

#include "events/ad.h"
#include "events/internet.h"
#include "events/policy.h"
#include "events/sharing.h"
#include "events_world.h"

namespace {

using events::Ad;
using events_tests::EventsWorld;

// Subscribes to every event of the advertising, policy, sharing and connectivity APIs and writes
// what was raised as "Class.Event" or "Class.Event(argument)".
class Raised {
 public:
  Raised() {
    Add(Ad::Unknown, "Ad.Unknown");
    Add(Ad::CrossClicked, "Ad.CrossClicked");
    Add(Ad::Interstitial::Ready, "Interstitial.Ready");
    Add(Ad::Interstitial::CommercialReady, "Interstitial.CommercialReady");
    Add(Ad::Interstitial::Impression, "Interstitial.Impression");
    Add(Ad::Interstitial::Closed, "Interstitial.Closed");
    Add(Ad::Interstitial::Unknown, "Interstitial.Unknown");
    Add(Ad::RewardedVideo::Ready, "RewardedVideo.Ready");
    Add(Ad::RewardedVideo::Impression, "RewardedVideo.Impression");
    Add(Ad::RewardedVideo::Closed, "RewardedVideo.Closed");
    Add(Ad::RewardedVideo::Unknown, "RewardedVideo.Unknown");
    Ad::RewardedVideo::Success.SubscribeForever(
        [this](int r) { got.push_back("RewardedVideo.Success(" + std::to_string(r) + ")"); });
    Ad::FinishDisableAd.SubscribeForever(
        [this](bool ok) { got.push_back(std::string("Ad.FinishDisableAd(") + (ok ? "true)" : "false)")); });
    Ad::FinishEnableAd.SubscribeForever(
        [this](bool ok) { got.push_back(std::string("Ad.FinishEnableAd(") + (ok ? "true)" : "false)")); });
    Add(events::Policy::Ready, "Policy.Ready");
    Add(events::Policy::Shown, "Policy.Shown");
    AddText(events::Policy::Error, "Policy.Error");
    AddText(events::Policy::Accepted, "Policy.Accepted");
    AddText(events::Policy::Revoked, "Policy.Revoked");
    Add(events::Sharing::Completed, "Sharing.Completed");
    Add(events::Sharing::Canceled, "Sharing.Canceled");
    AddText(events::Sharing::Error, "Sharing.Error");
    Add(events::Internet::Succeeded, "Internet.Succeeded");
    Add(events::Internet::NotEstablished, "Internet.NotEstablished");
    Add(events::VeltoEvents::InterstitialLoadedEvent, "InterstitialLoaded");
    Add(events::VeltoEvents::InterstitialFailedEvent, "InterstitialFailed");
  }
  std::vector<std::string> got;

 private:
  void Add(engine::Event<>& e, const std::string& name) {
    e.SubscribeForever([this, name] { got.push_back(name); });
  }
  void AddText(engine::Event<const std::string&>& e, const std::string& name) {
    e.SubscribeForever([this, name](const std::string& t) { got.push_back(name + "(" + t + ")"); });
  }
};

// One message and its complete outcome. The two line fields leave out the "VeltoEvents: " tag,
// which RunCases puts in front before comparing.
struct MessageCase {
  const char* method;
  std::string payload;
  std::vector<std::string> raised;
  std::string debugLine;  // with debug mode on; "" for none
  std::string errorLine;  // at error level; "" for none
};

// Each case gets a new world, so no lock, flag or subscriber is carried from one payload to the
// next. The world must come before Raised, because building it resets the plugin's statics, and
// the log is cleared after that so that lines written during startup don't count.
void RunCases(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.payload);
    EventsWorld w([](events::VeltoEvents& p) { p.DebugMode = true; });
    Raised raised;
    w.log.Clear();
    w.Send(c.method, c.payload);
    EXPECT_EQ(raised.got, c.raised);
    std::vector<std::string> infos, errors;
    // Whatever is not at error level lands in `infos`, warnings and exception entries included, so
    // an unexpected one breaks the comparison with the single debug line.
    for (const auto& l : w.log.lines) (l.level == engine::LogLevel::Error ? errors : infos).push_back(l.text);
    EXPECT_EQ(infos, c.debugLine.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{"VeltoEvents: " + c.debugLine});
    EXPECT_EQ(errors, c.errorLine.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{"VeltoEvents: " + c.errorLine});
  }
}

// Shares its name with the class from the using-declaration: a call Ad(...) finds this function,
// while Ad:: still finds the class. The arguments are pasted in without escaping, so they must not
// contain quotes or backslashes.
std::string Ad(const char* bannerType, const char* event) {
  return std::string(R"({"bannerType":")") + bannerType + R"(","event":")" + event + R"("})";
}

// The reward is inserted as raw JSON, which lets a case choose its type: Reward("7") holds a
// number, Reward("\"7\"") a string, and Reward("null") or Reward("true") a literal.
std::string Reward(const std::string& reward) {
  return R"({"bannerType":"rewardedVideo","event":"success","data":{"reward":)" + reward + "}}";
}

// The event falls back in two steps. A known banner type with an event it does not handle raises
// that type's own Unknown, as with "click" for an interstitial or "commercialReady" for a rewarded
// video; another banner type, even "banner", raises Ad.Unknown. Neither is an error. A payload
// that fails to parse still raises an event, chosen by what was read: without "bannerType" it is
// Ad.Unknown, but with "interstitial" read and "event" missing or a number it is
// Interstitial.Unknown.
TEST(MessageHandlersTest, AdMessagesRaiseTheirEventForEveryBannerType) {
  RunCases({
      {"onAdEvent", Ad("interstitial", "ready"), {"Interstitial.Ready"}, "Interstitial ready event handled", ""},
      {"onAdEvent",
       Ad("interstitial", "commercialReady"),
       {"Interstitial.CommercialReady"},
       "Interstitial commercial ready event handled",
       ""},
      {"onAdEvent",
       Ad("interstitial", "imp"),
       {"Interstitial.Impression"},
       "Interstitial impression event handled",
       ""},
      {"onAdEvent", Ad("interstitial", "closed"), {"Interstitial.Closed"}, "Interstitial closed event handled", ""},
      {"onAdEvent", Ad("interstitial", "click"), {"Interstitial.Unknown"}, "", ""},
      {"onAdEvent", Ad("rewardedVideo", "ready"), {"RewardedVideo.Ready"}, "Rewarded video ready event handled", ""},
      {"onAdEvent",
       Ad("rewardedVideo", "imp"),
       {"RewardedVideo.Impression"},
       "Rewarded video impression event handled",
       ""},
      {"onAdEvent", Ad("rewardedVideo", "closed"), {"RewardedVideo.Closed"}, "Rewarded video closed event handled", ""},
      {"onAdEvent", Ad("rewardedVideo", "commercialReady"), {"RewardedVideo.Unknown"}, "", ""},
      {"onAdEvent", Ad("banner", "imp"), {"Ad.Unknown"}, "", ""},
      {"onAdEvent", Ad("video", "ready"), {"Ad.Unknown"}, "", ""},
      // Malformed or incomplete: the line with the message text; what was read before keeps its value.
      {"onAdEvent", "{not json", {"Ad.Unknown"}, "", "Error Parse Event. json : {not json"},
      {"onAdEvent", "[1,2]", {"Ad.Unknown"}, "", "Error Parse Event. json : [1,2]"},
      {"onAdEvent", R"({"event":"imp"})", {"Ad.Unknown"}, "", R"(Error Parse Event. json : {"event":"imp"})"},
      {"onAdEvent",
       R"({"bannerType":"interstitial"})",
       {"Interstitial.Unknown"},
       "",
       R"(Error Parse Event. json : {"bannerType":"interstitial"})"},
      {"onAdEvent",
       R"({"bannerType":"interstitial","event":7})",
       {"Interstitial.Unknown"},
       "",
       R"(Error Parse Event. json : {"bannerType":"interstitial","event":7})"},
  });
}

// Success is raised even when the reward can't be read, with 0 as its value, so a listener can't
// tell a failed parse from a reward of 0; the error line makes the difference. Halves go to the
// even neighbour: 2.5 gives 2 and 3.5 gives 4. A string holding a number is accepted, and null
// counts as 0 without an error. The range is tested at its edges: -2147483648 passes, while
// 2147483648 is one above the largest 32-bit value and gives 0.
TEST(MessageHandlersTest, RewardIsAWholeNumberOrAParseFailure) {
  // Named because the same text is both the payload and part of the expected error line. The
  // reason after it shows the number written out, 1000000000000, not the "1e12" that was sent.
  const std::string p1e12 = Reward("1e12");
  const std::string noData = R"({"bannerType":"rewardedVideo","event":"success"})";
  // Expected in the failing cases too, followed by "0": the debug line reports the value handed to
  // the event, not the text received.
  const char* handled = "Rewarded video success event handled with value: ";
  RunCases({
      {"onAdEvent", Reward("7"), {"RewardedVideo.Success(7)"}, std::string(handled) + "7", ""},
      {"onAdEvent", Reward("\"7\""), {"RewardedVideo.Success(7)"}, std::string(handled) + "7", ""},
      {"onAdEvent", Reward("2.5"), {"RewardedVideo.Success(2)"}, std::string(handled) + "2", ""},
      {"onAdEvent", Reward("3.5"), {"RewardedVideo.Success(4)"}, std::string(handled) + "4", ""},
      {"onAdEvent",
       Reward("-2147483648"),
       {"RewardedVideo.Success(-2147483648)"},
       std::string(handled) + "-2147483648",
       ""},
      {"onAdEvent", Reward("null"), {"RewardedVideo.Success(0)"}, std::string(handled) + "0", ""},
      {"onAdEvent",
       p1e12,
       {"RewardedVideo.Success(0)"},
       std::string(handled) + "0",
       "Error Parse Event. json : " + p1e12 + "\nreward 1000000000000 is outside the 32-bit range"},
      {"onAdEvent",
       Reward("2147483648"),
       {"RewardedVideo.Success(0)"},
       std::string(handled) + "0",
       "Error Parse Event. json : " + Reward("2147483648") + "\nreward 2147483648 is outside the 32-bit range"},
      {"onAdEvent",
       Reward("\"lots\""),
       {"RewardedVideo.Success(0)"},
       std::string(handled) + "0",
       "Error Parse Event. json : " + Reward("\"lots\"") + "\nreward \"lots\" is not a whole number"},
      {"onAdEvent",
       Reward("true"),
       {"RewardedVideo.Success(0)"},
       std::string(handled) + "0",
       "Error Parse Event. json : " + Reward("true") + "\nreward is not a number"},
      {"onAdEvent",
       noData,
       {"RewardedVideo.Success(0)"},
       std::string(handled) + "0",
       "Error Parse Event. json : " + noData + "\nmember \"data\" is missing or not an object"},
  });
}

// The handlers differ in how they treat input they don't know. An unknown policy event raises
// nothing and writes nothing, while a missing "type" still raises the event with "none" and adds
// an error line. Sharing compares its result with case, stays silent on broken JSON, and passes
// "errorText" on as JSON text, so the quotes remain and a missing member becomes null.
// Connectivity takes just the exact text "true" as success, so "True" means not established. The
// disable-ads answer, in contrast, accepts "SUCCESS" in capitals.
TEST(MessageHandlersTest, PolicyShareInternetAndAnswerMessages) {
  RunCases({
      {"onPolicyHandler", R"({"event":"ready","type":"base"})", {"Policy.Ready"}, "Policy ready event handled", ""},
      {"onPolicyHandler", R"({"event":"shown","type":"base"})", {"Policy.Shown"}, "Policy shown event handled", ""},
      {"onPolicyHandler",
       R"({"event":"error","type":"register"})",
       {"Policy.Error(register)"},
       "Policy error event handled: register",
       ""},
      {"onPolicyHandler",
       R"({"event":"accepted","type":"base"})",
       {"Policy.Accepted(base)"},
       "Policy accepted event handled: base",
       ""},
      {"onPolicyHandler",
       R"({"event":"revoked","type":"register"})",
       {"Policy.Revoked(register)"},
       "Policy revoked event handled: register",
       ""},
      {"onPolicyHandler", R"({"event":"later","type":"base"})", {}, "", ""},
      {"onPolicyHandler", "nonsense", {}, "", "Error Parse Event. json: nonsense"},
      {"onPolicyHandler",
       R"({"event":"accepted"})",
       {"Policy.Accepted(none)"},
       "Policy accepted event handled: none",
       R"(Error Parse Event. json: {"event":"accepted"})"},
      {"onShareHandler", R"({"network":"vk","result":"complete"})", {"Sharing.Completed"}, "", ""},
      {"onShareHandler", R"({"network":"vk","result":"canceled"})", {"Sharing.Canceled"}, "", ""},
      {"onShareHandler",
       R"({"network":"vk","result":"error","errorText":"opener failed: 1"})",
       {"Sharing.Error(\"opener failed: 1\")"},
       "",
       ""},
      {"onShareHandler", R"({"network":"vk","result":"error"})", {"Sharing.Error(null)"}, "", ""},
      {"onShareHandler", R"({"network":"vk","result":"COMPLETE"})", {}, "", ""},
      {"onShareHandler", "{broken", {}, "", ""},
      {"onInternetConnection", "true", {"Internet.Succeeded"}, "", ""},
      {"onInternetConnection", "false", {"Internet.NotEstablished"}, "", ""},
      {"onInternetConnection", "True", {"Internet.NotEstablished"}, "", ""},
      {"AdDisabledMessageHandler",
       "SUCCESS",
       {"Ad.FinishDisableAd(true)"},
       "Disable Ads event handled with message: SUCCESS",
       ""},
      {"AdDisabledMessageHandler",
       "failed",
       {"Ad.FinishDisableAd(false)"},
       "Disable Ads event handled with message: failed",
       ""},
      {"AdEnabledMessageHandler",
       "success",
       {"Ad.FinishEnableAd(true)"},
       "Enable Ads event handled with message: success",
       ""},
      {"onCrossClicked", "", {"Ad.CrossClicked"}, "Cross clicked event handled", ""},
      {"onInterstitialLoaded", "", {"InterstitialLoaded"}, "interstitialLoadedEvent", ""},
      {"onInterstitialFailed", "", {"InterstitialFailed"}, "", ""},
  });
}

}  // namespace
