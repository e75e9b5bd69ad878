/*
 * Checks the debug menu by pressing its buttons by label, as a user would walk through it, and
 * comparing what follows. Press clicks in whichever folder Current() gives, so each step depends
 * on the folder the last click opened. The first test needs only a built menu and compares folder
 * names and labels. The second loads and starts the plugin first, because its clicks must end in
 * recorded calls. The last uses the plugin's own menu model instead of a freshly built one, and so
 * resets it before the first press.
 */
#include "analytics/omnistat_menu.h"

#include <gtest/gtest.h>

#include "omnistat_fixture.h"

namespace analytics_test {
namespace {

using framework::Menu;
using framework::MenuFolder;

std::vector<std::string> Labels(const MenuFolder& folder) {
  std::vector<std::string> labels;
  for (const auto& button : folder.buttons) labels.push_back(button.text);
  return labels;
}

// Presses the button with this label in the folder on top of the stack.
void Press(Menu& menu, const std::string& label) {
  for (const auto& button : menu.Current()->buttons) {
    // The match is exact, line break included, and the first button with an equal label wins.
    if (button.text == label) {
      // A failed ASSERT_TRUE or FAIL leaves only this function, so the calling test runs on from
      // the folder it was in.
      ASSERT_TRUE(button.click) << label;
      button.click();
      return;
    }
  }
  FAIL() << "no button " << label << " in " << menu.Current()->name;
}

class OmnistatMenuTest : public OmnistatFixture {};

TEST_F(OmnistatMenuTest, EveryFolderHoldsItsButtonsInScreenOrder) {
  auto menu = Omnistat::BuildOmnistatMenu();
  EXPECT_EQ(menu->pluginName(), "Omnistat");
  using Labels_ = std::vector<std::string>;
  // Each row pairs the presses that lead from Main to a folder with the labels expected there. The
  // empty path stands for Main itself, which has no Back button.
  const std::pair<std::vector<std::string>, Labels_> folders[] = {
      {{}, {"Set Custom\nData", "Generate Events", "Custom Events", "Inner Events"}},
      {{"Generate Events"}, {"Back", "Generate Events\nStart", "Generate Events\nStop"}},
      {{"Custom Events"}, {"Back", "Log Event", "Log Timed Event", "End Timed Event"}},
      {{"Inner Events"}, {"Back", "Regular Events", "Level Events", "Loot Events", "InApp Events"}},
      {{"Inner Events", "Regular Events"}, {"Back", "Start Scene", "Button Click", "Game Over"}},
      {{"Inner Events", "Level Events"}, {"Back", "Start Level", "Level Win", "Level Lose"}},
      {{"Inner Events", "Loot Events"}, {"Back", "Loot Consume", "Loot Append"}},
      {{"Inner Events", "InApp Events"},
       {"Back", "InApp Shop\nBtn Click", "InApp Shop\nItem Click", "InApp Purchase\nCompleted",
        "InApp Purchase\nFailed", "InApp Purchase\nCancelled", "InApp Purchase\nRefunded", "InApp Purchase\nRestored"}},
  };
  for (const auto& [path, labels] : folders) {
    for (const auto& step : path) Press(*menu, step);
    EXPECT_EQ(menu->Current()->name, path.empty() ? "Main" : path.back());
    EXPECT_EQ(Labels(*menu->Current()), labels);
    // One Back undoes one step, so {"Inner Events", "Loot Events"} takes two to reach Main, where
    // the next row has to start.
    for (std::size_t i = 0; i < path.size(); ++i) Press(*menu, "Back");
    EXPECT_EQ(menu->Current()->name, "Main");
  }
}

TEST_F(OmnistatMenuTest, EveryButtonFiresItsEventWithTheTestValues) {
  LoadPlugin();
  StartPlugin();
  // Drops the calls recorded while loading and starting, so that the first case sees only what its
  // own button caused.
  TakeCalls();
  auto menu = Omnistat::BuildOmnistatMenu();
  // The expected call is one text with its arguments, so a wrong test value fails just as a wrong
  // method does.
  struct Case {
    std::vector<std::string> path;
    const char* label;
    const char* call;
  };
  const Case cases[] = {
      {{}, "Set Custom\nData", R"(SetCustomData({"player_name":"username", "player_level":"11", "own_gold":"1000"}))"},
      {{"Custom Events"}, "Log Event", R"(LogEvent(LogEvent, {"key1":"value1", "key2":"value2"}))"},
      {{"Custom Events"}, "Log Timed Event", R"(LogTimedEvent(TestTimedEvent, {"key1":"value1", "key2":"value2"}))"},
      {{"Custom Events"}, "End Timed Event", "EndTimedEvent(TestTimedEvent)"},
      {{"Inner Events", "Regular Events"}, "Start Scene", "StartScene(404, TestScene)"},
      {{"Inner Events", "Regular Events"}, "Button Click", "ButtonClick(TestClick)"},
      {{"Inner Events", "Regular Events"}, "Game Over", "GameOver(TestMode)"},
      {{"Inner Events", "Level Events"}, "Start Level", "StartLevel(TestLevel, TestMode)"},
      {{"Inner Events", "Level Events"}, "Level Win", "LevelWin(TestLevel, TestMode)"},
      {{"Inner Events", "Level Events"}, "Level Lose", "LevelLose(TestLevel, TestMode)"},
      {{"Inner Events", "Loot Events"}, "Loot Consume", "LootConsume(TestLoot, 666, waste_of_money)"},
      {{"Inner Events", "Loot Events"}, "Loot Append", "LootAppend(TestLoot, 777)"},
      {{"Inner Events", "InApp Events"}, "InApp Shop\nBtn Click", "InappShopButtonClick()"},
      {{"Inner Events", "InApp Events"}, "InApp Shop\nItem Click", "InappItemButtonClick(TestNameInApp, TestInappID)"},
      {{"Inner Events", "InApp Events"}, "InApp Purchase\nCompleted", "InappPurchaseCompleted(TestInappID)"},
      {{"Inner Events", "InApp Events"}, "InApp Purchase\nFailed", "InappPurchaseFailed(TestInappID)"},
      {{"Inner Events", "InApp Events"}, "InApp Purchase\nCancelled", "InappPurchaseCancelled(TestInappID)"},
      {{"Inner Events", "InApp Events"}, "InApp Purchase\nRefunded", "InappPurchaseRefunded(TestInappID)"},
      {{"Inner Events", "InApp Events"}, "InApp Purchase\nRestored", "InappPurchaseRestored(true)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // No Back is pressed in this loop, so the previous case leaves the menu inside its folder,
    // while every path counts from Main.
    menu->Reset();
    for (const auto& step : c.path) Press(*menu, step);
    Press(*menu, c.label);
    // Comparing with a list of one also fails when a button fires nothing or fires twice.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{c.call});
  }
}

TEST_F(OmnistatMenuTest, GeneratorButtonsDriveTheLivePluginAndClosingReturnsToMain) {
  auto& manager = LoadPlugin();
  StartPlugin();
  auto& menu = Omnistat::EventManager::DebugMenuModel();
  menu.Reset();
  Press(menu, "Generate Events");
  Press(menu, "Generate Events\nStart");
  EXPECT_TRUE(manager.isGenerateEvent);
  Press(menu, "Generate Events\nStop");
  EXPECT_FALSE(manager.isGenerateEvent);
  // Set by hand, so that the false expected below must come from CloseDebugMenu.
  manager.DebugMenu = true;
  // Taken after the presses, so the difference shows what closing alone adds: one entry, with Main
  // on top.
  const std::size_t depth = menu.stackCalls.size();
  manager.CloseDebugMenu();
  EXPECT_FALSE(manager.DebugMenu);
  EXPECT_EQ(menu.Current()->name, "Main");
  EXPECT_EQ(menu.stackCalls.size(), depth + 1);  // the older entries stay beneath
}

}  // namespace
}  // namespace analytics_test
