// The bridge family: the wire contract of this build's member over the native-class seam, the
// class handle and Share rules, failures, and the lines and answers of the other members.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/device.h"
#include "events/ad.h"
#include "events/android_bridge.h"
#include "events/ios_bridge.h"
#include "events/mac_bridge.h"
#include "events/mock_bridge.h"
#include "events/tvos_bridge.h"
#include "events/uwp_bridge.h"
#include "events_test_support.h"

namespace {

using engine::NativeArg;
using engine::NativeResult;
using events::INativeBridge;
using events_tests::EventsStatics;
using events_tests::LogCapture;

// Capitalised to match how the bridges write a bool into their lines, as in "IsAdDisabled: True".
// One helper can therefore check both the answer and the text that ends up in the log.
std::string Text(bool v) { return v ? "True" : "False"; }
// Takes the integer answers, which the overload set keeps apart from bool: a width of 640 becomes
// "640", not "True". Operations that answer with a string need no overload, since their lambdas
// return the string as it is.
std::string Text(std::int32_t v) { return std::to_string(v); }

// One row of the wire table: the call to make, what must cross the seam, and what must come back.
// The operation text only labels a failing row. The method name is used twice, once to install the
// native answer and once to check which method was called.
struct WireCase {
  const char* operation;
  // Every answer is turned into text so that void, bool, integer and string operations fit in one
  // table with a single comparison.
  std::function<std::string(INativeBridge&)> call;  // the answer as text ("" for none)
  const char* method;
  // The alternative held matters as well as the value: an int32_t 45 would not equal a string
  // "45". Rows wrap literals in S so that a string is stored; under older std::variant conversion
  // rules a bare char pointer could be taken as a bool.
  std::vector<NativeArg> args;
  // Left as {} where the operation has no answer to pass on. RemoveAdListener is given true
  // although its caller gets nothing back, so a native answer to a void operation must do no harm.
  NativeResult answer;  // what the native side returns
  std::string expected;
  std::string line;  // after "Call Linux. "
};

// Builds the table afresh for its caller. Void operations use the comma operator: the call runs
// first, then the empty S() becomes the lambda's result. S is only a type alias, so the lambdas
// can use it without capturing anything.
std::vector<WireCase> WireCases() {
  using S = std::string;
  // The rows spell out irregular cases that a general rule would get wrong. EnableCross, DisableAd
  // and EnableAd send a callback name after the object name. IsCommercialReady calls
  // isCommercialInterstitialReady and logs IS_COMMERCIAL_READY. GetBannerWidth logs no answer,
  // while getCurrentInterstitialDelay logs 60. When adding an operation, copy its exact spelling
  // in all three places: method, arguments and line.
  return {
      {"NewSceneEvent",
       [](INativeBridge& b) { return b.NewSceneEvent(), S(); },
       "newScene",
       {},
       {},
       "",
       "NewScene. From: com.qtx.events.Event.newScene"},
      {"ResumeSceneEvent",
       [](INativeBridge& b) { return b.ResumeSceneEvent(), S(); },
       "resumeScene",
       {},
       {},
       "",
       "ResumeSceneEvent"},
      {"PauseSceneEvent",
       [](INativeBridge& b) { return b.PauseSceneEvent(), S(); },
       "pauseScene",
       {},
       {},
       "",
       "PauseSceneEvent"},
      {"ApplicationInactiveEvent",
       [](INativeBridge& b) { return b.ApplicationInactiveEvent(), S(); },
       "applicationInactive",
       {},
       {},
       "",
       "ApplicationInactiveEvent"},
      {"RemoveAdListener",
       [](INativeBridge& b) { return b.RemoveAdListener("VeltoEvents", "banner"), S(); },
       "removeAdListener",
       {S("VeltoEvents"), S("banner")},
       NativeResult{true},
       "",
       "RemoveAdListener. gameObjectName: VeltoEvents; bannerType: banner"},
      {"IsAdDisabled",
       [](INativeBridge& b) { return Text(b.IsAdDisabled()); },
       "isAdDisabled",
       {},
       NativeResult{true},
       "True",
       "IsAdDisabled: True"},
      {"EnableCross",
       [](INativeBridge& b) { return b.EnableCross("VeltoEvents"), S(); },
       "enableCross",
       {S("VeltoEvents"), S("onCrossClicked")},
       {},
       "",
       "EnableCross. gameObjectName: VeltoEvents"},
      {"DisableAd",
       [](INativeBridge& b) { return b.DisableAd("VeltoEvents"), S(); },
       "disableAd",
       {S("VeltoEvents"), S("AdDisabledMessageHandler")},
       {},
       "",
       "DisableAd. gameObjectName: VeltoEvents"},
      {"EnableAd",
       [](INativeBridge& b) { return b.EnableAd("VeltoEvents"), S(); },
       "enableAd",
       {S("VeltoEvents"), S("AdEnabledMessageHandler")},
       {},
       "",
       "EnableAd. gameObjectName: VeltoEvents"},
      {"SetBannerVisible",
       [](INativeBridge& b) { return b.SetBannerVisible(false), S(); },
       "setBannerVisible",
       {false},
       {},
       "",
       "SetBannerVisible to False"},
      {"SetInterstitialListener",
       [](INativeBridge& b) { return Text(b.SetInterstitialListener("VeltoEvents")); },
       "setInterstitialListener",
       {S("VeltoEvents")},
       NativeResult{true},
       "True",
       "SetInterstitialListener. gameObjectName: VeltoEvents"},
      {"RemoveInterstitialListener",
       [](INativeBridge& b) { return b.RemoveInterstitialListener(), S(); },
       "removeInterstitialListener",
       {},
       {},
       "",
       "RemoveInterstitialListener"},
      {"IsInterstitialReady",
       [](INativeBridge& b) { return Text(b.IsInterstitialReady()); },
       "isInterstitialReady",
       {},
       NativeResult{true},
       "True",
       "IsInterstitialReady: True"},
      {"IsPolicyReady",
       [](INativeBridge& b) { return Text(b.IsPolicyReady()); },
       "isPolicyReady",
       {},
       NativeResult{true},
       "True",
       "IsPolicyReady: True"},
      {"setInterstitialDelay",
       [](INativeBridge& b) { return Text(b.setInterstitialDelay(45)); },
       "setInterstitialDelay",
       {std::int32_t{45}},
       NativeResult{true},
       "True",
       "setInterstitialDelay: True"},
      {"getCurrentInterstitialDelay",
       [](INativeBridge& b) { return Text(b.getCurrentInterstitialDelay()); },
       "getCurrentInterstitialDelay",
       {},
       NativeResult{std::int32_t{60}},
       "60",
       "getCurrentInterstitialDelay: 60"},
      {"ShowInterstitial",
       [](INativeBridge& b) { return b.ShowInterstitial(), S(); },
       "showInterstitial",
       {},
       {},
       "",
       "ShowInterstitial"},
      {"ShowPolicyContent",
       [](INativeBridge& b) { return b.ShowPolicyContent(), S(); },
       "showPolicyContent",
       {},
       {},
       "",
       "ShowPolicyContent"},
      {"ShowRegisterPolicyContent",
       [](INativeBridge& b) { return b.ShowRegisterPolicyContent(), S(); },
       "showRegisterPolicyContent",
       {},
       {},
       "",
       "ShowRegisterPolicyContent"},
      {"TimeAfterInterstitial",
       [](INativeBridge& b) { return Text(b.TimeAfterInterstitial()); },
       "timeAfterInterstitial",
       {},
       NativeResult{std::int32_t{12}},
       "12",
       "TimeAfterInterstitial: 12"},
      {"ShowRewardedVideo",
       [](INativeBridge& b) { return b.ShowRewardedVideo(), S(); },
       "showRewardedVideo",
       {},
       {},
       "",
       "ShowRewardedVideo"},
      {"IsRewardedVideoReady",
       [](INativeBridge& b) { return Text(b.IsRewardedVideoReady()); },
       "isRewardedVideoReady",
       {},
       NativeResult{true},
       "True",
       "IsRewardedVideoReady: True"},
      {"IsCommercialReady",
       [](INativeBridge& b) { return Text(b.IsCommercialReady()); },
       "isCommercialInterstitialReady",
       {},
       NativeResult{true},
       "True",
       "IS_COMMERCIAL_READY: True"},
      {"GetBannerWidth",
       [](INativeBridge& b) { return Text(b.GetBannerWidth()); },
       "getBannerWidth",
       {},
       NativeResult{std::int32_t{640}},
       "640",
       "GetBannerWidth"},
      {"GetBannerHeight",
       [](INativeBridge& b) { return Text(b.GetBannerHeight()); },
       "getBannerHeight",
       {},
       NativeResult{std::int32_t{100}},
       "100",
       "GetBannerHeight"},
      {"GetPrivacyUrl",
       [](INativeBridge& b) { return b.GetPrivacyUrl(); },
       "getPrivacyUrl",
       {},
       NativeResult{S("https://p")},
       "https://p",
       "GetPrivacyUrl"},
      {"GetEulaUrl",
       [](INativeBridge& b) { return b.GetEulaUrl(); },
       "getEulaUrl",
       {},
       NativeResult{S("https://e")},
       "https://e",
       "GetEulaUrl"},
      {"GetTosUrl",
       [](INativeBridge& b) { return b.GetTosUrl(); },
       "getTosUrl",
       {},
       NativeResult{S("https://t")},
       "https://t",
       "GetTosUrl"},
      {"GetRegisterText",
       [](INativeBridge& b) { return b.GetRegisterText(); },
       "getRegisterText",
       {},
       NativeResult{S("Sign up")},
       "Sign up",
       "GetRegisterText"},
      {"GetSocialNetworks",
       [](INativeBridge& b) { return b.GetSocialNetworks(); },
       "getSocialNetworks",
       {},
       NativeResult{S("[\"vk\"]")},
       "[\"vk\"]",
       "GetSocialNetworks"},
      {"CheckInternetAccess",
       [](INativeBridge& b) { return b.CheckInternetAccess("https://x.test/"), S(); },
       "checkInternetAccess",
       {S("https://x.test/")},
       {},
       "",
       "CheckInternetAccess"},
      {"StartInternetChecking",
       [](INativeBridge& b) { return b.StartInternetChecking("https://x.test/", 5), S(); },
       "startInternetChecking",
       {S("https://x.test/"), std::int32_t{5}},
       {},
       "",
       "StartInternetChecking"},
      {"StopInternetChecking",
       [](INativeBridge& b) { return b.StopInternetChecking(), S(); },
       "stopInternetChecking",
       {},
       {},
       "",
       "StopInternetChecking"},
  };
}

// GoogleTest builds a new fixture for each test, so a test starts with its own recorder and log
// capture. Members are destroyed in reverse order, so the capture ends before the statics do.
class NativeBridgeTest : public ::testing::Test {
 protected:
  // Its native member is the recording class the bridges find under AndroidBridge::kClassName.
  // Tests set answers and failures on it and read back the calls it received.
  EventsStatics statics;
  // Collects what is logged while the test runs. Texts() is compared as a whole list in most
  // tests, so one extra line fails them as surely as a missing one.
  LogCapture log;
};

// Runs each row twice, with debug mode on and then off. For setInterstitialDelay the bridge is
// given 45, the recorder must hold one int32_t 45, the answer true must come back as "True", and
// the only line must be "VeltoEvents: Call Linux. setInterstitialDelay: True".
TEST_F(NativeBridgeTest, LinuxMemberSendsEachOperationWithItsArgumentsTypesAnswerAndDebugLine) {
  for (const WireCase& c : WireCases()) {
    SCOPED_TRACE(c.operation);
    // A new bridge per row, so each operation is also the first one its bridge makes and must
    // obtain the native class by itself.
    events::LinuxBridge bridge;
    bridge.SetDebugMode(true);
    // The recorder is shared by all rows, so it must be emptied here; otherwise the count of one
    // below would include the previous row's calls.
    statics.native->ClearCalls();
    // Has to come before the call, because the bridge reads the answer during it.
    statics.native->SetResult(c.method, c.answer);
    log.Clear();

    EXPECT_EQ(c.call(bridge), c.expected);
    // Held by value, so the checks below work on a snapshot that later calls on the recorder
    // cannot change.
    const auto calls = statics.native->Calls();
    // An ASSERT rather than an EXPECT, because indexing an empty list below would be undefined. It
    // leaves the whole test, so the rows after a failing one are not run.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, c.method);
    EXPECT_EQ(calls[0].args, c.args);  // variant equality: same types and values
    ASSERT_EQ(log.Texts(), std::vector<std::string>{"VeltoEvents: Call Linux. " + c.line});

    // Debug mode off: the same call, no line.
    log.Clear();
    // Switching the mode on the same bridge shows that the setting is read at each call and not
    // fixed at the first. The second call is still recorded, and the next row's ClearCalls drops
    // it.
    bridge.SetDebugMode(false);
    c.call(bridge);
    EXPECT_TRUE(log.lines.empty());
  }
}

// Kept out of the wire table because this operation logs even with debug mode off, and logs more
// when the native method fails.
TEST_F(NativeBridgeTest, AddAdListenerAnnouncesItselfAndNamesAFailure) {
  events::LinuxBridge bridge;
  // Debug mode has not been set on this bridge, so the single line expected below is the
  // announcement alone.
  bridge.AddAdListener("VeltoEvents", "policy");
  ASSERT_EQ(statics.native->Calls().size(), 1u);
  EXPECT_EQ(statics.native->Calls()[0].args,
            (std::vector<NativeArg>{std::string("VeltoEvents"), std::string("policy")}));
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"VeltoEvents: TRYING TO ADD LISTENER"});

  log.Clear();
  // Makes the recorder's method of this name fail from here on, while the bridge and its class
  // handle stay the same.
  statics.native->Fail("addAdListener");
  bridge.SetDebugMode(true);
  bridge.AddAdListener("VeltoEvents", "banner");
  // Four entries in a fixed order: the announcement, the line naming the failure, the exception
  // itself, then the debug line. The count is asserted first so that the indexes below are valid.
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[1].text, "VeltoEvents: EXCEPTION AT ADD LISTENER");
  EXPECT_EQ(log.lines[2].level, engine::LogLevel::Exception);
  // The debug line is still written after the failure, so the failure must not leave the operation
  // early.
  EXPECT_EQ(log.lines[3].text,
            "VeltoEvents: Call Linux. AddAdListener. gameObjectName: VeltoEvents; bannerType: banner");
}

// Covers three ways a call can go wrong: no class, a failing method, and an answer of the wrong
// type. In each one the caller gets false, 0 or an empty string and nothing is thrown out of the
// bridge.
TEST_F(NativeBridgeTest, FailuresGiveTheDefaultAfterOneExceptionEntry) {
  // Done before the bridge is first used, since a bridge that already held the handle would go on
  // using it.
  engine::NativeClass::Unregister(events::AndroidBridge::kClassName);
  events::LinuxBridge bridge;
  EXPECT_FALSE(bridge.IsInterstitialReady());
  EXPECT_EQ(bridge.getCurrentInterstitialDelay(), 0);
  EXPECT_EQ(bridge.GetPrivacyUrl(), "");
  // One entry for each of the three calls: a failed lookup is not remembered as final, and each
  // call tries and reports again.
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 3);

  // The class is looked up again once it exists; a failing method or a wrong answer type is one entry too.
  engine::NativeClass::Register(events::AndroidBridge::kClassName, statics.native);
  log.Clear();
  statics.native->Fail("isInterstitialReady");
  // The text "60" stands where an int32_t is wanted. It must not be parsed into 60; the mismatch
  // counts as a failure and gives 0.
  statics.native->SetResult("getCurrentInterstitialDelay", NativeResult{std::string("60")});
  EXPECT_FALSE(bridge.IsInterstitialReady());
  EXPECT_EQ(bridge.getCurrentInterstitialDelay(), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 2);
  // Only the two later calls are listed, although the recorder was never cleared, so the three
  // calls made without a class did not reach it. The failing method does appear, because the
  // recorder notes a call even when it fails.
  EXPECT_EQ(statics.Methods(), (std::vector<std::string>{"isInterstitialReady", "getCurrentInterstitialDelay"}));
}

// The counterpart of the failure test: a lookup that succeeds is kept for the life of the bridge,
// while one that fails is repeated.
TEST_F(NativeBridgeTest, ClassHandleIsTakenOnFirstUseAndKept) {
  events::LinuxBridge bridge;
  // The first use, which takes the handle. Without it the bridge would pick up the class
  // registered below instead.
  bridge.ShowInterstitial();
  // A class registered later does not replace the handle the bridge holds.
  auto later = std::make_shared<testing_support::RecordingNativeClass>();
  // Takes over the name in the registry, so a second lookup would now find this object and its
  // call list would not stay empty.
  engine::NativeClass::Register(events::AndroidBridge::kClassName, later);
  bridge.ShowRewardedVideo();
  EXPECT_EQ(statics.Methods(), (std::vector<std::string>{"showInterstitial", "showRewardedVideo"}));
  EXPECT_TRUE(later->Calls().empty());
}

// Share differs from the other operations in that it does not obtain the class handle itself. On a
// bridge that has made no other native call it sends nothing and writes only its debug line.
TEST_F(NativeBridgeTest, ShareSendsNothingBeforeTheClassHandleExistsThenAMapInKeyOrder) {
  events::LinuxBridge bridge;
  bridge.SetDebugMode(true);
  bridge.Share("vk", {{"url", "https://a"}, {"text", "hi"}});
  EXPECT_TRUE(statics.native->Calls().empty());
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"VeltoEvents: Call Linux. Share"});

  // Any operation that looks the class up would do here; its answer is not used. Its own call is
  // then cleared so that the next count covers Share alone.
  bridge.IsAdDisabled();
  statics.native->ClearCalls();
  bridge.Share("vk", {{"url", "https://a"}, {"text", "hi"}});
  const auto calls = statics.native->Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "share");
  // The call gave url first, yet the map is expected with text first, since the keys are in sorted
  // order. It travels as one argument after the network name, not as separate pairs.
  EXPECT_EQ(calls[0].args,
            (std::vector<NativeArg>{std::string("vk"), engine::NativeTextMap{{"text", "hi"}, {"url", "https://a"}}}));

  log.Clear();
  statics.native->Fail("share");
  // An empty parameter map is still sent. The failing method must leave one exception entry and
  // must not throw into the caller.
  bridge.Share("vk", {});
  EXPECT_EQ(log.Count(engine::LogLevel::Exception), 1);
}

// These operations are answered by the bridge itself: the policy queries give false, the error
// text is empty, and the recorder must stay untouched. Their lines are still checked in call
// order.
TEST_F(NativeBridgeTest, OrientationAndPolicyStateMakeNoNativeCall) {
  events::LinuxBridge bridge;
  bridge.SetDebugMode(true);
  // Taller than wide, which is what makes the expected line say Portrait.
  engine::Device::SetScreenSize(720, 1280);
  bridge.OrientationChangeEvent();
  EXPECT_FALSE(bridge.IsPolicyShown());
  EXPECT_FALSE(bridge.IsBasePolicyRequired());
  EXPECT_FALSE(bridge.IsRegisterPolicyRequired());
  EXPECT_FALSE(bridge.IsBasePolicyAccepted());
  EXPECT_FALSE(bridge.IsRegisterPolicyAccepted());
  EXPECT_FALSE(bridge.IsRegisterPolicyRevoked());
  EXPECT_EQ(bridge.GetPolicyError(), "");
  bridge.StartGDPR();
  EXPECT_TRUE(statics.native->Calls().empty());
  // The policy lines go to the console log, without the plugin's tag.
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{"VeltoEvents: Call Linux. OrientationChangeEvent. orientation: Portrait",
                                      "Call Linux. IsPolicyShown", "Call Linux. IsBasePolicyRequired",
                                      "Call Linux. IsRegisterPolicyRequired", "Call Linux. IsBasePolicyAccepted",
                                      "Call Linux. IsRegisterPolicyAccepted", "Call Linux. IsRegisterPolicyRevoked",
                                      "Call Linux. GetPolicyError", "Call Linux. StartGDPR"}));
  // The screen size is static state that outlives this test, so it is set back to landscape. The
  // checks above are EXPECTs, so this line is reached even when one of them fails.
  engine::Device::SetScreenSize(1280, 720);
}

// The recorder is the same one the Linux tests use, and only the prefix of the line changes. One
// irregular operation is enough to show that the method name and the line text are shared.
TEST_F(NativeBridgeTest, AndroidMemberSpeaksTheSameWireWithItsOwnPrefix) {
  events::AndroidBridge bridge;
  bridge.SetDebugMode(true);
  // False is set explicitly, to show a real negative answer being passed on. A failure would also
  // return false, but would add an exception entry to the log compared below.
  statics.native->SetResult("isCommercialInterstitialReady", NativeResult{false});
  EXPECT_FALSE(bridge.IsCommercialReady());
  EXPECT_EQ(statics.Methods(), std::vector<std::string>{"isCommercialInterstitialReady"});
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"VeltoEvents: Call Android. IS_COMMERCIAL_READY: False"});
}

// Goes through the static facade instead of a bridge object. The recorder's answers still come
// back, so the member held by the facade uses the same native class.
TEST_F(NativeBridgeTest, FacadeForwardsToTheHeldMemberAndListsSocialNetworks) {
  events::NativeBridge::SetDebugMode(true);
  EXPECT_TRUE(events::NativeBridge::GetDebugMode());
  // An empty answer must become an empty list, not a list holding one empty name and not a parse
  // error.
  statics.native->SetResult("getSocialNetworks", NativeResult{std::string()});
  EXPECT_TRUE(events::NativeBridge::GetSocialNetworks().empty());
  // The native side sends one JSON text. The facade turns it into separate names, without their
  // quotes and in the order given.
  statics.native->SetResult("getSocialNetworks", NativeResult{std::string(R"(["facebook", "vk", "twitter"])")});
  EXPECT_EQ(events::NativeBridge::GetSocialNetworks(), (std::vector<std::string>{"facebook", "vk", "twitter"}));
  statics.native->SetResult("getBannerHeight", NativeResult{std::int32_t{90}});
  EXPECT_EQ(events::NativeBridge::GetBannerHeight(), 90);
}

// The members without a native side: one line per operation (prefix and name, queries adding
// their answer) unless the member lists its own, and false, 0 or empty answers.
struct MemberLine {
  const char* member;
  // A factory rather than an object, so that each row gets a new bridge and no flag or setting
  // passes from one row to the next.
  std::function<std::unique_ptr<INativeBridge>()> make;
  std::function<std::string(INativeBridge&)> call;
  std::string expected;
  // Written without the "VeltoEvents: " tag, which the loop adds before comparing.
  std::string line;
};

// The members do not share one format, so the rows pin the differences. iOS writes "result: False"
// where tvOS and macOS write ": False", iOS names no platform for CheckInternetAccess, and UWP
// spells GetPrivacyURL in its own way. Making the wording uniform would break these rows.
TEST_F(NativeBridgeTest, MembersWithoutNativeSideWriteTheirLinesAndAnswerNothing) {
  using S = std::string;
  auto ios = [] { return std::make_unique<events::iOSBridge>(); };
  auto tvos = [] { return std::make_unique<events::tvOSBridge>(); };
  auto mac = [] { return std::make_unique<events::MacBridge>(); };
  auto uwp = [] { return std::make_unique<events::UWPBridge>(); };
  auto mock = [] { return std::make_unique<events::MockBridge>(); };
  const std::vector<MemberLine> cases = {
      {"iOS", ios, [](INativeBridge& b) { return b.ShowInterstitial(), S(); }, "", "Call iOS. ShowInterstitial"},
      {"iOS", ios, [](INativeBridge& b) { return Text(b.IsInterstitialReady()); }, "False",
       "Call iOS. IsInterstitialReady: False"},
      {"iOS", ios, [](INativeBridge& b) { return b.CheckInternetAccess("https://x"), S(); }, "",
       "Call CheckInternetAccess"},
      {"iOS", ios, [](INativeBridge& b) { return b.NewSceneEvent(), S(); }, "", "Call iOS. NewSceneEvent. Type: "},
      {"iOS", ios, [](INativeBridge& b) { return Text(b.IsAdDisabled()); }, "False",
       "Call iOS. IsAdDisabled. result: False"},
      {"iOS", ios, [](INativeBridge& b) { return Text(b.SetInterstitialListener("VeltoEvents")); }, "False",
       "Call iOS. SetInterstitialListener. gameObjectName: VeltoEvents; result: False"},
      {"iOS", ios, [](INativeBridge& b) { return Text(b.setInterstitialDelay(5)); }, "False",
       "Call iOS. Bridge setInterstitialDelay. result: False"},
      {"iOS", ios, [](INativeBridge& b) { return Text(b.GetBannerHeight()); }, "0",
       "Call iOS. GetBannerHeight. result: 0"},
      {"iOS", ios, [](INativeBridge& b) { return b.GetPrivacyUrl(); }, "", "Call iOS. GetPrivacyUrl"},
      {"iOS", ios, [](INativeBridge& b) { return Text(b.IsBasePolicyAccepted()); }, "False",
       "Call iOS. IsBasePolicyAccepted"},
      {"tvOS", tvos, [](INativeBridge& b) { return Text(b.setInterstitialDelay(5)); }, "False",
       "Call tvOS. Bridge setInterstitialDelay: False"},
      {"tvOS", tvos, [](INativeBridge& b) { return Text(b.IsRewardedVideoReady()); }, "False",
       "Call tvOS. Bridge IsRewardedVideoReady: False"},
      {"tvOS", tvos, [](INativeBridge& b) { return Text(b.IsAdDisabled()); }, "False",
       "Call tvOS. IsAdDisabled: False"},
      {"macOS", mac, [](INativeBridge& b) { return Text(b.IsCommercialReady()); }, "False",
       "Call macOS. Bridge IsCommercialReady: False"},
      {"macOS", mac, [](INativeBridge& b) { return Text(b.IsRegisterPolicyRevoked()); }, "False",
       "Call macOS. IsRegisterPolicyRevoked: False"},
      {"macOS", mac, [](INativeBridge& b) { return b.GetTosUrl(); }, "", "Call macOS. GetTosUrl: "},
      {"UWP", uwp, [](INativeBridge& b) { return b.GetPrivacyUrl(); }, "", "Call UWP. GetPrivacyURL"},
      {"UWP", uwp, [](INativeBridge& b) { return Text(b.TimeAfterInterstitial()); }, "0",
       "Call UWP. TimeAfterInterstitial: 0"},
      {"Mock", mock, [](INativeBridge& b) { return Text(b.GetBannerWidth()); }, "640",
       "Call Mock. GetBannerWidth: 640"},
      {"Mock", mock, [](INativeBridge& b) { return Text(b.GetBannerHeight()); }, "200",
       "Call Mock. GetBannerHeight: 200"},
      {"Mock", mock, [](INativeBridge& b) { return b.GetSocialNetworks(); }, R"(["facebook", "vk", "twitter"])",
       R"(Call Mock. GetSocialNetworks)"},
      {"Mock", mock, [](INativeBridge& b) { return Text(b.IsPolicyReady()); }, "False", "Call Mock. IsPolicyReady"},
  };
  // Sets a known size before any row runs, because the size is static and an earlier test may have
  // left another.
  engine::Device::SetScreenSize(1280, 720);
  for (const MemberLine& c : cases) {
    SCOPED_TRACE(c.line);
    auto bridge = c.make();
    bridge->SetDebugMode(true);
    // Cleared after the bridge is made and its mode set, so only the operation's own output is
    // compared.
    log.Clear();
    EXPECT_EQ(c.call(*bridge), c.expected);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"VeltoEvents: " + c.line});
  }
  // The recorder is never cleared in the loop, so this one check covers all rows together.
  EXPECT_TRUE(statics.native->Calls().empty());
}

// The mock plays the native side too: besides keeping its flag, it must report the result back to
// the plugin when there is one.
TEST_F(NativeBridgeTest, MockAnswersDisableAndEnableThroughTheLivePlugin) {
  events::MockBridge bridge;
  bridge.DisableAd("VeltoEvents");  // no plugin yet: only the flag
  EXPECT_TRUE(bridge.IsAdDisabled());

  testing_support::World world;
  // Adding the component to a node is what creates the plugin; without it the mock has nobody to
  // report to.
  world.Load([] { engine::Node::Create("Events").AddComponent<events::VeltoEvents>(); });
  // Lets the scene load and the plugin start, so that Instance is set before it is asserted.
  world.Step(2);
  ASSERT_TRUE(events::VeltoEvents::Instance);
  std::vector<bool> disabled, enabled;
  // Subscribed only after start-up, so the lists hold just the answers to the two calls below.
  events::Ad::FinishDisableAd.SubscribeForever([&](bool ok) { disabled.push_back(ok); });
  events::Ad::FinishEnableAd.SubscribeForever([&](bool ok) { enabled.push_back(ok); });
  // Set by hand, as though a disable request were under way, so that the last check can see it
  // being cleared.
  events::Ad::disablingAdsIsInProgress = true;
  bridge.DisableAd("VeltoEvents");
  bridge.EnableAd("VeltoEvents");
  // The world is not stepped after the two calls, so the answers must arrive within the calls
  // themselves. The flag was true from the first DisableAd and EnableAd has to reset it.
  EXPECT_FALSE(bridge.IsAdDisabled());
  EXPECT_EQ(disabled, std::vector<bool>{true});
  EXPECT_EQ(enabled, std::vector<bool>{true});
  EXPECT_FALSE(events::Ad::disablingAdsIsInProgress);
}

}  // namespace
