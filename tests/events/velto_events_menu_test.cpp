// The plugin's debug menu: every folder's labels in screen order, and what each button sends.
#include "events/velto_events_menu.h"

#include <gtest/gtest.h>

#include "events_world.h"

namespace {

using framework::MenuFolder;

// Keeps the buttons' order, so comparing the result also checks their order on screen.
std::vector<std::string> Labels(const MenuFolder& folder) {
  std::vector<std::string> out;
  for (const auto& b : folder.buttons) out.push_back(b.text);
  return out;
}

// Looks among direct children only. The reference points into the menu's tree and is valid as long
// as that menu lives. An unknown name throws, so a wrong path fails the test at once.
MenuFolder& Child(const MenuFolder& folder, const std::string& name) {
  for (const auto& c : folder.menuFolders)
    if (c->name == name) return *c;
  throw std::runtime_error("no folder " + name);
}

// The label must match exactly, including line breaks and trailing spaces such as the one in "Show
// ". The first match is clicked and the loop left at once, so the folder is not read again after a
// click that may have changed the menu.
void Press(const MenuFolder& folder, const std::string& label) {
  for (const auto& b : folder.buttons)
    if (b.text == label) return b.click();
  throw std::runtime_error("no button " + label);
}

TEST(VeltoEventsMenuTest, TreeHasEveryFolderAndLabel) {
  // The tree is built here without a world or a plugin, so building it must not depend on either.
  auto menu = events::BuildVeltoEventsMenu();
  const MenuFolder& main = *menu->mainMenuFolder;
  EXPECT_EQ(main.name, "Main");
  EXPECT_EQ(Labels(main), (std::vector<std::string>{"Social API", "AD API"}));
  EXPECT_EQ(Labels(Child(main, "Social API")), (std::vector<std::string>{"Back", "FB API", "VK API"}));
  const MenuFolder& ad = Child(main, "AD API");
  EXPECT_EQ(Labels(ad),
            (std::vector<std::string>{"Back", "Disable\nAds", "Enable\nCross", "Banner", "Interstitial", "Rewarded"}));
  EXPECT_EQ(Labels(Child(ad, "Banner")),
            (std::vector<std::string>{"Back", "Add\nListener ", "Remove\nListener ", "Get\nWidth", "Get\nHeight",
                                      "Show\nBanner", "Hide\nBanner"}));
  EXPECT_EQ(Labels(Child(ad, "Interstitial")),
            (std::vector<std::string>{"Back", "Add\nListener ", "Remove\nListener ", "Is Ready", "Show ",
                                      "Time After\nInterstitial "}));
  EXPECT_EQ(Labels(Child(ad, "Rewarded")),
            (std::vector<std::string>{"Back", "Add\nListener ", "Remove\nListener ", "Show ", "Is Ready"}));
}

// Each row walks from "AD API" to a folder, presses one button and compares the complete list of
// native calls in order. "Disable\nAds", for instance, first asks isAdDisabled and sends disableAd
// because the answer is false.
TEST(VeltoEventsMenuTest, ButtonsSendTheirOperations) {
  struct Case {
    std::vector<std::string> folders;  // from "AD API"
    std::string label;
    std::vector<std::string> methods;
  };
  const std::vector<Case> cases = {
      {{}, "Disable\nAds", {"isAdDisabled", "disableAd"}},
      {{}, "Enable\nCross", {"enableCross"}},
      {{"Banner"}, "Add\nListener ", {"addAdListener"}},
      {{"Banner"}, "Remove\nListener ", {"removeAdListener"}},
      {{"Banner"}, "Get\nWidth", {"getBannerWidth", "getBannerWidth"}},  // 0 is asked once more
      {{"Banner"}, "Get\nHeight", {"getBannerHeight", "getBannerHeight"}},
      {{"Banner"}, "Show\nBanner", {"setBannerVisible"}},
      {{"Interstitial"}, "Is Ready", {"isInterstitialReady"}},
      {{"Interstitial"}, "Show ", {"showInterstitial"}},
      {{"Interstitial"}, "Time After\nInterstitial ", {"timeAfterInterstitial"}},
      {{"Rewarded"}, "Show ", {"isRewardedVideoReady"}},  // not ready: nothing shown
      {{"Rewarded"}, "Is Ready", {"isRewardedVideoReady"}},
  };
  // One world and one menu serve all rows, so the calls and the four canned answers are set again
  // before each press.
  events_tests::EventsWorld w;
  auto menu = events::BuildVeltoEventsMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A pointer rather than a reference, because the loop below moves it down one folder per name.
    // An empty path stays on "AD API".
    const MenuFolder* folder = &Child(*menu->mainMenuFolder, "AD API");
    for (const auto& name : c.folders) folder = &Child(*folder, name);
    w.statics.native->ClearCalls();
    w.statics.native->SetResult("isAdDisabled", engine::NativeResult{false});
    w.statics.native->SetResult("isRewardedVideoReady", engine::NativeResult{false});
    // A width of 0 is what makes the button ask a second time, hence the doubled method name in
    // its row.
    w.statics.native->SetResult("getBannerWidth", engine::NativeResult{std::int32_t{0}});
    w.statics.native->SetResult("getBannerHeight", engine::NativeResult{std::int32_t{0}});
    Press(*folder, c.label);
    EXPECT_EQ(w.statics.Methods(), c.methods);
  }
  // The banner listener buttons name the plugin's object and the group.
  w.statics.native->ClearCalls();
  // The button pressed is the one in the Rewarded folder, so the group expected is
  // "rewardedVideo".
  Press(Child(Child(*menu->mainMenuFolder, "AD API"), "Rewarded"), "Add\nListener ");
  EXPECT_EQ(w.statics.native->Calls().at(0).args,
            (std::vector<engine::NativeArg>{std::string("VeltoEvents"), std::string("rewardedVideo")}));
  // A ready video is shown; disabled ads are not disabled again.
  w.statics.native->ClearCalls();
  // Both answers are now the opposite of those in the table, which takes each button down its
  // other branch.
  w.statics.native->SetResult("isRewardedVideoReady", engine::NativeResult{true});
  w.statics.native->SetResult("isAdDisabled", engine::NativeResult{true});
  Press(Child(Child(*menu->mainMenuFolder, "AD API"), "Rewarded"), "Show ");
  Press(Child(*menu->mainMenuFolder, "AD API"), "Disable\nAds");
  // The calls of both presses form one list. It ends at isAdDisabled: with ads already disabled no
  // disableAd follows, only the log line checked below.
  EXPECT_EQ(w.statics.Methods(),
            (std::vector<std::string>{"isRewardedVideoReady", "showRewardedVideo", "isAdDisabled"}));
  EXPECT_TRUE(w.log.Has("VeltoEvents: Ad is already disabled"));
}

TEST(VeltoEventsMenuTest, SocialButtonsLogTheirRecordAndNavigationReturnsToMain) {
  events_tests::EventsWorld w;
  events::SetTodayForTesting(std::chrono::year{2020} / 6 / 1);
  auto menu = events::BuildVeltoEventsMenu();
  const MenuFolder& social = Child(*menu->mainMenuFolder, "Social API");
  Press(social, "VK API");
  bool found = false;
  // All the pieces must stand in one and the same log line; finding them spread over several lines
  // does not count. Other lines may be logged around it.
  for (const auto& text : w.log.Texts())
    found |= text.rfind("VeltoEvents: json social: ", 0) == 0 &&
             text.find("\"birthday\":\"1990:02:20\"") != std::string::npos &&
             text.find("\"gender\":\"female\"") != std::string::npos &&
             text.find("\"marital_status\":\"actively searching\"") != std::string::npos;
  EXPECT_TRUE(found);

  Press(*menu->mainMenuFolder, "AD API");
  // Current() is read anew for each press, because every press here moves the menu to another
  // folder.
  Press(*menu->Current(), "Banner");
  EXPECT_EQ(menu->Current()->name, "Banner");
  Press(*menu->Current(), "Back");
  // Back goes up one level, to the folder Banner was opened from, not straight to Main.
  EXPECT_EQ(menu->Current()->name, "AD API");
  // Press throws if the label is missing, so this also checks that the folder reached by Back can
  // be used again.
  Press(*menu->Current(), "Banner");
}

TEST(VeltoEventsMenuTest, PluginBuildsItsMenuOnFirstDrawAndClosingReopensAtMain) {
  events_tests::EventsWorld w;
  // The menu does not exist until it is drawn, so callers must expect null before that.
  EXPECT_EQ(w.plugin->debugMenu(), nullptr);
  w.plugin->DebugMenu = true;  // without the host the plugin draws its own menu in the GUI pass
  w.world.Step();
  // The same pointer is used after CloseDebugMenu, so closing must keep the menu object alive.
  framework::Menu* menu = w.plugin->debugMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Current()->Heading(menu->pluginName()),
            "Custom Code Debug Menu\nPlugin: Velto Events\nCurrent Position: Main");
  Press(*menu->Current(), "AD API");
  Press(*menu->Current(), "Banner");
  w.plugin->CloseDebugMenu();
  EXPECT_FALSE(w.plugin->DebugMenu);
  EXPECT_EQ(menu->Current()->name, "Main");
  // The four entries are Main, AD API, Banner and Main again: closing adds Main on top instead of
  // emptying the stack.
  EXPECT_EQ(menu->stackCalls.size(), 4u) << "older entries stay beneath";
}

}  // namespace
