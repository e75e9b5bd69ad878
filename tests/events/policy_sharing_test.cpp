// Policy forwards and the state re-check, sharing through the bridge, and the connectivity probe's
// interval.
#include <gtest/gtest.h>

#include "events/ad.h"
#include "events/internet.h"
#include "events/mock_bridge.h"
#include "events/policy.h"
#include "events/sharing.h"
#include "events_world.h"

namespace {

// The native side's consent state for the re-check.
class ConsentBridge : public events::MockBridge {
 public:
  // All false by default, so a test names only the consents it grants. The three overrides read
  // these fields at each call, and every other operation keeps the mock's behaviour.
  bool baseAccepted = false, registerAccepted = false, registerRevoked = false;
  bool IsBasePolicyAccepted() override { return baseAccepted; }
  bool IsRegisterPolicyAccepted() override { return registerAccepted; }
  bool IsRegisterPolicyRevoked() override { return registerRevoked; }
};

// Each state is judged separately: base and register consent both raise Accepted, so having both
// raises it twice, and a revocation does not suppress a base acceptance. With true, false, true
// the list is Accepted then Revoked.
TEST(PolicyTest, ReCheckRaisesEachStateOnItsOwnWithTheTypeInItsJsonForm) {
  struct Case {
    bool base, registerAccepted, registerRevoked;
    std::vector<std::string> raised;
  };
  // The type is expected with its JSON quotes, so the listener receives "gdpr" as seven characters
  // counting the quotes, not six letters.
  const std::vector<Case> cases = {
      {false, false, false, {}},
      {true, false, false, {"Accepted(\"gdpr\")"}},
      {false, false, true, {"Revoked(\"gdpr\")"}},
      {false, true, false, {"Accepted(\"gdpr\")"}},
      {true, true, false, {"Accepted(\"gdpr\")", "Accepted(\"gdpr\")"}},
      {true, false, true, {"Accepted(\"gdpr\")", "Revoked(\"gdpr\")"}},
  };
  for (const Case& c : cases) {
    // A new world per row, so that subscriptions and the bridge from one row do not affect the
    // next.
    events_tests::EventsWorld w;
    auto bridge = std::make_unique<ConsentBridge>();
    // The flags must be set before the bridge is handed over below, since the move leaves this
    // pointer null.
    bridge->baseAccepted = c.base;
    bridge->registerAccepted = c.registerAccepted;
    bridge->registerRevoked = c.registerRevoked;
    events::NativeBridge::SetImplementation(std::move(bridge));
    std::vector<std::string> raised;
    // Both events write to one list, which lets the comparison check their order as well as their
    // number.
    events::Policy::Accepted.SubscribeForever([&](const std::string& t) { raised.push_back("Accepted(" + t + ")"); });
    events::Policy::Revoked.SubscribeForever([&](const std::string& t) { raised.push_back("Revoked(" + t + ")"); });
    w.Send("CheckStatusPolicy", R"({"type":"gdpr"})");
    // Appends the three flags in table order, so a failure shows which row it came from.
    EXPECT_EQ(raised, c.raised) << c.base << c.registerAccepted << c.registerRevoked;
  }
}

// Keeps the bridge the world starts with, whose policy queries all answer false, so neither event
// has a reason to fire.
TEST(PolicyTest, OnThisBuildsMemberTheReCheckRaisesNothing) {
  events_tests::EventsWorld w;
  int raised = 0;
  events::Policy::Accepted.SubscribeForever([&](const std::string&) { ++raised; });
  events::Policy::Revoked.SubscribeForever([&](const std::string&) { ++raised; });
  w.Send("CheckStatusPolicy", R"({"type":"base"})");
  EXPECT_EQ(raised, 0);
}

TEST(PolicyTest, ForwardsReachTheirNativeMethods) {
  events_tests::EventsWorld w;
  // Start-up makes native calls of its own; they are dropped so that the list below holds only the
  // forwards.
  w.statics.native->ClearCalls();
  w.statics.native->SetResult("getPrivacyUrl", engine::NativeResult{std::string("https://example.org/privacy")});
  w.statics.native->SetResult("isPolicyReady", engine::NativeResult{true});
  EXPECT_EQ(events::Policy::GetPrivacyUrl(), "https://example.org/privacy");
  EXPECT_TRUE(events::Policy::IsReady());
  events::Policy::ShowPolicyContent();
  events::Policy::ShowRegisterPolicyContent();
  events::Policy::GetRegisterText();
  events::Policy::GetEulaUrl();
  events::Policy::GetTosUrl();
  // Answered without a native call, which is why eight forwards give only seven methods below.
  EXPECT_FALSE(events::Policy::IsBasePolicyAccepted());
  EXPECT_EQ(w.statics.Methods(),
            (std::vector<std::string>{"getPrivacyUrl", "isPolicyReady", "showPolicyContent",
                                      "showRegisterPolicyContent", "getRegisterText", "getEulaUrl", "getTosUrl"}));
}

TEST(SharingTest, ShareSendsTheNetworkAndParametersAndTheAnswerComesBackQuoted) {
  events_tests::EventsWorld w;  // start-up has taken the class handle
  w.statics.native->ClearCalls();
  events::Sharing::Share("twitter", {{"text", "my mix"}, {"url", "https://example.org/?a=1&b=2"}});
  const auto calls = w.statics.native->Calls();
  ASSERT_EQ(calls.size(), 1u);
  // The ? and & in the address must arrive unchanged, so nothing on the way may escape or split
  // it.
  EXPECT_EQ(calls[0].args, (std::vector<engine::NativeArg>{
                               std::string("twitter"),
                               engine::NativeTextMap{{"text", "my mix"}, {"url", "https://example.org/?a=1&b=2"}}}));

  std::vector<std::string> errors;
  events::Sharing::Error.SubscribeForever([&](const std::string& t) { errors.push_back(t); });
  w.Send("onShareHandler", R"({"network":"twitter","result":"error","errorText":"browser exited with status 1"})");
  // The error text keeps its JSON quotes, as the policy type does.
  EXPECT_EQ(errors, std::vector<std::string>{"\"browser exited with status 1\""});
}

// Intervals below one second are raised to one: 0 and -5 both reach the native side as 1, while 7
// passes unchanged.
TEST(InternetTest, RepeatedProbesAreAtLeastOneSecondApart) {
  events_tests::EventsWorld w;
  w.statics.native->ClearCalls();
  events::Internet::StartInternetChecking("https://example.org/", 0);
  events::Internet::StartInternetChecking("https://example.org/", -5);
  events::Internet::StartInternetChecking("https://example.org/", 7);
  events::Internet::CheckInternetAccess("https://example.org/");
  events::Internet::StopInternetChecking();
  const auto calls = w.statics.native->Calls();
  ASSERT_EQ(calls.size(), 5u);
  // The interval is the second argument, after the address. std::get throws if it was sent as
  // another type, so the type is checked too.
  EXPECT_EQ(std::get<std::int32_t>(calls[0].args[1]), 1);
  EXPECT_EQ(std::get<std::int32_t>(calls[1].args[1]), 1);
  EXPECT_EQ(std::get<std::int32_t>(calls[2].args[1]), 7);
  EXPECT_EQ(calls[3].method, "checkInternetAccess");
  EXPECT_EQ(calls[4].method, "stopInternetChecking");
}

}  // namespace
