/*
 * Pins the exact debug text that the platform bridges write. The fixture collects log messages in
 * lines, and Run plays one of the small call functions below against a bridge and hands back what
 * that call logged. A table compares those lines for five bridges, while other tests check the
 * mock's getters, that receipt text stays out of the log, and which bridge the static NativeBridge
 * facade uses by default. The bridges are driven through INativeBridge, so one call function
 * serves them all.
 */
#include <gtest/gtest.h>

#include <functional>

#include "analytics/ios_bridge.h"
#include "analytics/linux_bridge.h"
#include "analytics/mac_bridge.h"
#include "analytics/mock_bridge.h"
#include "analytics/native_bridge.h"
#include "analytics/tvos_bridge.h"
#include "analytics/uwp_bridge.h"
#include "engine/core/log.h"

namespace analytics_test {
namespace {

using Omnistat::EventData;
using Omnistat::INativeBridge;

class BridgeMembersTest : public ::testing::Test {
 protected:
  BridgeMembersTest() {
    engine::Log::SetEchoToStderr(false);
    // The callback writes into lines through this, so the subscription must end before the fixture
    // goes away; the destructor resets the handle for that reason.
    handle_ = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
  }
  ~BridgeMembersTest() override { handle_.Reset(); }

  // Clears before switching debug mode on, so a line written by SetDebugMode itself would also
  // show up in the result. The return value is a copy, which stays valid when the next Run clears
  // lines.
  std::vector<std::string> Run(INativeBridge& bridge, const std::function<void(INativeBridge&)>& call) {
    lines.clear();
    bridge.SetDebugMode(true);
    call(bridge);
    return lines;
  }

  std::vector<std::string> lines;

 private:
  engine::Subscription handle_;
};

void Revenue(INativeBridge& b) { b.ANlogRevenue("gold", 0.99f, 3); }
// The receipt is a distinctive word so that NoMemberWritesTheReceipt can search for it in the
// logged text.
void RevenueWithData(INativeBridge& b) { b.ANlogRevenueWithData("gold", 0.99f, 3, "consumable", "RECEIPT", "extra"); }
void CustomWithData(INativeBridge& b) { b.LogEvent("e", EventData{{"k", "v"}}); }
// Plays the custom-event calls with and without data. The tvOS and macOS rows expect silence from
// this sequence even in debug mode, while the mock row expects one line per call, in this order.
void QuietOnes(INativeBridge& b) {
  b.LogEvent("e");
  b.LogTimedEvent("t");
  b.LogTimedEvent("t", EventData{{"k", "v"}});
  b.EndTimedEvent("t");
  b.SetCustomData(EventData{{"k", "v"}});
}
void Scene(INativeBridge& b) { b.StartScene(2, "Console"); }

TEST_F(BridgeMembersTest, EachMemberWritesItsOwnDebugLines) {
  Omnistat::iOSBridge ios;
  Omnistat::tvOSBridge tvos;
  Omnistat::MacBridge mac;
  Omnistat::UWPBridge uwp;
  Omnistat::MockBridge mock;
  using Lines = std::vector<std::string>;
  // The bridge is held by reference, so the bridges are declared before the table. An empty
  // expected list means that the call must log nothing.
  struct Case {
    const char* label;
    INativeBridge& bridge;
    void (*call)(INativeBridge&);
    Lines expected;
  };
  // Texts differ between bridges and are compared exactly: the macOS lines carry no "Omnistat: "
  // prefix, and UWP writes the same line for revenue with and without data. The float 0.99f must
  // print as 0.99, not as its widened value 0.9900000095.
  const Case cases[] = {
      {"iOS scene", ios, Scene, {"Omnistat: Call iOS. StartScene with ID: 2 and name: Console"}},
      {"iOS revenue", ios, Revenue, {"Omnistat: Call iOS. ANlogRevenue. ProductID:gold price:0.99 quantity:3"}},
      {"iOS revenue with data",
       ios,
       RevenueWithData,
       {"Omnistat: Call iOS. ANlogRevenue. ProductID:gold price:0.99 quantity:3 type:consumable data;extra"}},
      {"iOS custom", ios, CustomWithData, {R"(Omnistat: Call iOS. LogEvent. name: e data: {"k":"v"})"}},
      {"tvOS revenue", tvos, Revenue, {"Omnistat: Call tvOS. ANlogRevenue. ProductID:gold price:0.99 quantity:3"}},
      {"tvOS custom", tvos, CustomWithData, {R"(Omnistat: Call tvOS. _ANcustom. name: e data: {"k":"v"})"}},
      {"tvOS quiet", tvos, QuietOnes, {}},
      {"macOS scene", mac, Scene, {"Call macOS. StartScene with ID: 2 and name: Console"}},
      {"macOS custom", mac, CustomWithData, {R"(Call macOS. _ANcustom. name: e data: {"k":"v"})"}},
      {"macOS quiet", mac, QuietOnes, {}},
      {"macOS revenue", mac, Revenue, {"Call macOS. ANlogRevenue. "}},
      {"macOS revenue with data", mac, RevenueWithData, {"Call macOS. ANlogRevenueWithData. "}},
      {"UWP scene", uwp, Scene, {"Omnistat: Call UWP. StartScene with ID: 2 and name: Console"}},
      {"UWP revenue", uwp, Revenue, {"Omnistat: Call UWP. ANlogRevenue."}},
      {"UWP revenue with data", uwp, RevenueWithData, {"Omnistat: Call UWP. ANlogRevenue."}},
      {"Mock revenue", mock, Revenue, {"Omnistat: Call Mock. ANlogRevenue."}},
      {"Mock revenue with data", mock, RevenueWithData, {"Omnistat: Call Mock. ANlogRevenueWithData."}},
      {"Mock timed",
       mock,
       QuietOnes,
       {"Omnistat: Call Mock. LogEvent. name: e", "Omnistat: Call Mock. LogTimedEvent. name: t",
        R"(Omnistat: Call Mock. LogTimedEvent. name: t data: {"k":"v"})", "Omnistat: Call Mock. EndTimedEvent. name: t",
        R"(Omnistat: Call Mock. SetCustomData. data: {"k":"v"})"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.bridge, c.call), c.expected) << c.label;
}

TEST_F(BridgeMembersTest, MockGettersNameThemselvesAndAnswerNativeInfo) {
  Omnistat::MockBridge mock;
  mock.SetDebugMode(true);
  EXPECT_EQ(mock.GetAppID(), "");
  mock.ResumeApp();
  EXPECT_EQ(mock.GetGeoInfo(), "");
  // One comparison after three calls also pins their order and shows that the getters log just
  // once.
  EXPECT_EQ(lines, (std::vector<std::string>{"Omnistat: Call Mock. GetAppID", "Omnistat: Call Mock. ResumeApp",
                                             "Omnistat: Call Mock. GetGeoInfo"}));
}

TEST_F(BridgeMembersTest, NoMemberWritesTheReceipt) {
  Omnistat::iOSBridge ios;
  Omnistat::tvOSBridge tvos;
  Omnistat::MacBridge mac;
  Omnistat::UWPBridge uwp;
  Omnistat::MockBridge mock;
  Omnistat::LinuxBridge linux;
  for (INativeBridge* bridge : std::initializer_list<INativeBridge*>{&ios, &tvos, &mac, &uwp, &mock, &linux}) {
    // A bridge that logs nothing passes here, because the loop then has no lines to search.
    for (const auto& line : Run(*bridge, RevenueWithData)) EXPECT_EQ(line.find("RECEIPT"), std::string::npos) << line;
  }
}

TEST_F(BridgeMembersTest, FacadeDefaultsToTheLinuxMemberAndResumesThroughStartApp) {
  Omnistat::NativeBridge::SetImplementation(nullptr);
  // Passing null selects the default member rather than leaving the facade empty, and the cast
  // proves its concrete type.
  EXPECT_NE(dynamic_cast<Omnistat::LinuxBridge*>(&Omnistat::NativeBridge::Implementation()), nullptr);
  Omnistat::NativeBridge::SetDebugMode(true);
  lines.clear();
  Omnistat::NativeBridge::ResumeApp();
  // Resuming is logged as StartApp. Looking at the last line leaves room for other lines before
  // it.
  EXPECT_EQ(lines.back(), "Omnistat: Call Linux. StartApp");
  // The implementation is shared static state, so the default is put back for later tests.
  Omnistat::NativeBridge::SetImplementation(nullptr);
}

}  // namespace
}  // namespace analytics_test
