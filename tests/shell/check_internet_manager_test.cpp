/*
 * Checks that an action handed to the connection check runs at once when a small web page answers,
 * and otherwise waits behind an alert until that is dismissed. The fixture serves the page from a
 * loopback server whose answer follows `online`, and builds the alert and the manager in a scene.
 * A fetch spans several frames, so Settle has to follow a check before its result is read.
 * Interstitial requests are counted from their log line.
 */
#include "shell/check_internet_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "engine/web/local_server.h"
#include "engine/web/web_system.h"
#include "framework/velto_network.h"
#include "support/hostile_server.h"
#include "support/ui_world.h"

namespace {

using shell::CheckInternetManager;

class CheckInternetManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs on a server thread. A test sets `online` before it starts a check and reads `served`
    // after Settle, when no fetch is running.
    server.routes().Get("/admin/files/check_connection.html", [this](const httplib::Request&, httplib::Response& res) {
      ++served;
      if (online)
        res.set_content("ok", "text/html");
      else
        res.status = 404;
    });
    // Started before the scene is built, because the builder takes the page's address from it.
    server.Start();
    logHandle =
        engine::Log::messageReceived.Subscribe([this](const std::string& text, const std::string&, engine::LogLevel) {
          if (text == "VeltoEvents.Ad.Interstitial.ShowInterstitial CheckInternet") ++interstitials;
        });
    // Runs the fetches that Settle waits for, so it is added before the scene with the manager
    // loads.
    world.engine().AddSystem(std::make_unique<engine::WebSystem>());
    world.Load([this] {
      engine::Node& alert = engine::Node::Create("InternetAlert");
      engine::Node& box = engine::Node::Create("Box", &alert);
      engine::Node& ok = engine::Node::Create("Ok", &box);
      // DismissAlert taps this node on screen, so it gets a size and a collider as well as the
      // button.
      ok.AddComponent<engine::Sprite>().SetSize(100, 50);
      ok.AddComponent<engine::Button>();
      ok.AddComponent<engine::BoxCollider>();
      // Hidden from the start, so an active alert later can only come from a failed check.
      alert.SetActive(false);
      manager = &engine::Node::Create("CheckInternetManager").AddComponent<CheckInternetManager>();
      manager->InternetAlert = &alert;
      manager->verificationLink = server.Url("/admin/files/check_connection.html");
    });
    // The builder's local `alert` hides the member of the same name, so the member is set here.
    alert = engine::Node::Find("InternetAlert");
  }
  // The reachability override is static; clearing it keeps one test's answer out of the next.
  void TearDown() override {
    logHandle.Reset();
    framework::VeltoNetwork::SetReachabilityForTests(nullptr);
  }
  // Steps frames until no check is waiting on the page.
  void Settle() {
    ASSERT_TRUE(world.StepUntil([] { return engine::WebSystem::RunningFetches() == 0; }));
    // One more frame, so that a check whose fetch has just ended can act on the answer.
    world.Step();
  }
  void DismissAlert() { world.Tap(*engine::Node::Find("InternetAlert/Box/Ok")); }

  bool online = true;  // before the server, whose threads use them until it is gone
  int served = 0;
  web_test::LocalServer server;
  testing_support::UiWorld world;
  CheckInternetManager* manager = nullptr;
  engine::Node* alert = nullptr;
  int interstitials = 0;
  engine::Subscription logHandle;
};

TEST_F(CheckInternetManagerTest, OnlineRunsTheActionAtOnceWithoutTheAlert) {
  int ran = 0;
  CheckInternetManager::CheckAndPerform([&] { ++ran; });
  Settle();
  EXPECT_EQ(served, 1);
  EXPECT_TRUE(manager->isConnected);
  EXPECT_FALSE(alert->activeSelf());
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(interstitials, 0) << "the check itself asks for no advert";
}

TEST_F(CheckInternetManagerTest, OfflineShowsTheAlertOnceAndDismissingRunsOnlyTheLastAction) {
  online = false;
  std::vector<int> ran;
  CheckInternetManager::CheckAndPerform([&] { ran.push_back(1); });
  Settle();
  EXPECT_FALSE(manager->isConnected);
  EXPECT_TRUE(alert->activeSelf());
  // Replaces the waiting action instead of queuing behind it, so dismissing the alert runs 2 and
  // never 1.
  CheckInternetManager::CheckAndPerform([&] { ran.push_back(2); });
  Settle();
  EXPECT_TRUE(alert->activeSelf());
  EXPECT_TRUE(ran.empty()) << "nothing runs while offline";
  DismissAlert();
  EXPECT_FALSE(alert->activeSelf());
  EXPECT_EQ(ran, std::vector<int>{2});
  EXPECT_EQ(interstitials, 1) << "dismissing asks for an interstitial";
  // Closes the alert path directly. The waiting action was used up by the first dismissal, so 2
  // does not run again, but an interstitial is still asked for.
  manager->ShowInternetOff(false);
  EXPECT_EQ(interstitials, 2) << "even with no action waiting";
  EXPECT_EQ(ran, std::vector<int>{2});
}

TEST_F(CheckInternetManagerTest, TheSlotFollowsEnableAndAnEmptySlotDoesNothing) {
  // Disabling empties the static slot through which CheckAndPerform reaches the manager, so the
  // next call sends no request and drops its action.
  manager->SetEnabled(false);
  EXPECT_FALSE(CheckInternetManager::CallInternetCheckAndPerformAction);
  int ran = 0;
  CheckInternetManager::CheckAndPerform([&] { ++ran; });
  Settle();
  EXPECT_EQ(served, 0);
  EXPECT_EQ(ran, 0);
  manager->SetEnabled(true);
  CheckInternetManager::CheckAndPerform([&] { ++ran; });
  Settle();
  // One run, not two: the action passed while the slot was empty was not kept for later.
  EXPECT_EQ(ran, 1) << "a disable and enable keeps the manager answering";
}

TEST_F(CheckInternetManagerTest, WithoutACheckPageTheDevicesReachabilityDecides) {
  manager->verificationLink.clear();
  framework::VeltoNetwork::SetReachabilityForTests([] { return engine::NetworkReachability::NotReachable; });
  // A null action is allowed; the check still runs and still shows the alert.
  CheckInternetManager::CheckAndPerform(nullptr);
  Settle();
  EXPECT_TRUE(alert->activeSelf());
  EXPECT_EQ(served, 0);
}

// A local file answers without any network, and an endless page proves nothing: both are offline,
// and the endless one is not read past its cap.
TEST_F(CheckInternetManagerTest, OnlyAnHttpPageOfAFewKilobytesShowsTheDeviceOnline) {
  testing_support::HostileServer endless(testing_support::HostileServer::Mode::Endless);
  const std::string page = (std::filesystem::temp_directory_path() / "twindeck-check-page.html").string();
  // The temporary stream closes at the end of the statement, so the page is complete on disk
  // before it is fetched.
  std::ofstream(page) << "ok";
  for (const std::string& link : {"file://" + page, endless.Url("/check.html")}) {
    SCOPED_TRACE(link);
    manager->verificationLink = link;
    // Set to true first, so that false afterwards can only come from this link's check.
    manager->isConnected = true;
    CheckInternetManager::CheckAndPerform(nullptr);
    Settle();
    EXPECT_FALSE(manager->isConnected);
    EXPECT_TRUE(alert->activeSelf());
    // Hides the alert again, so the next link has to raise it itself.
    DismissAlert();
  }
  // 4u << 20 is 4,194,304 bytes. The bound is far above a few kilobytes because the server may
  // send data into socket buffers that the reader never takes.
  EXPECT_LT(endless.bytesSent(), 4u << 20);
  std::filesystem::remove(page);
}

}  // namespace
