/*
 * Checks the debug menu's cell arithmetic and its folder navigation without drawing anything. The
 * layout tests compare rectangles at two window sizes. The navigation tests press buttons by label
 * on a small tree and watch the folder on top of the menu's stack. Window size is global state in
 * the device, so tests that compare button positions set it before they build the menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/device.h"
#include "framework/menu.h"
#include "framework/menu_layout.h"

namespace {

using engine::Rect;
using framework::Menu;
using framework::MenuFolder;
using framework::MenuLayout;

class ScreenSize {
 public:
  // The initialisers run before the body, so w_ and h_ hold the size from before the change, and
  // the destructor puts that back for later tests.
  ScreenSize(int w, int h) : w_(engine::Device::ScreenWidth()), h_(engine::Device::ScreenHeight()) {
    engine::Device::SetScreenSize(w, h);
  }
  ~ScreenSize() { engine::Device::SetScreenSize(w_, h_); }

 private:
  int w_, h_;
};

// A small tree shaped like the events plugin's: Main > AD API > Banner (seven buttons).
struct EventsLikeMenu {
  std::vector<std::string> pressed;
  std::unique_ptr<Menu> menu;

  // The builder and the leaf callbacks capture this, so the object has to stay at the address
  // where it was built.
  EventsLikeMenu() {
    menu = std::make_unique<Menu>("Velto Events", [this](Menu& m) {
      // The callback copies name, because the parameter may refer to a temporary that is gone when
      // the button is pressed.
      auto leaf = [this](const std::string& name) {
        return MenuFolder::Button(name, [this, name] { pressed.push_back(name); });
      };
      // Children are built before their parents, since a parent's button takes over the child's
      // action at construction.
      auto banner = m.Folder("Banner", {m.Back(), leaf("Add\nListener "), leaf("Remove\nListener "), leaf("Get\nWidth"),
                                        leaf("Get\nHeight"), leaf("Show\nBanner"), leaf("Hide\nBanner")});
      auto ad = m.Folder("AD API", {m.Back(), leaf("Disable\nAds"), banner});
      auto social = m.Folder("Social API", {m.Back()});
      return std::make_shared<MenuFolder>("Main", std::vector<MenuFolder::Ptr>{social, ad});
    });
  }
  // Presses the button with this label in the open folder.
  void Press(const std::string& label) {
    // The first matching label wins. The loop returns right after the click, as the click may have
    // opened another folder.
    for (const auto& b : menu->Current()->buttons)
      if (b.text == label) {
        ASSERT_TRUE(b.click) << label;
        b.click();
        return;
      }
    FAIL() << "no button " << label << " in " << menu->Current()->name;
  }
};

TEST(DebugMenuLayoutTest, CellsAndMenuAreaFollowTheWindowSize) {
  struct Case {
    int w, h;
    int dx, dy;
    Rect menuRect, exitCell;
  };
  // A cell is a sixth of the width by an eighth of the height, rounded down: 1280 / 6 gives 213.
  // The menu starts at half the width and spans 3 x 5 cells, hence 639 rather than 640. Exit is
  // its last cell: 640 + 2 * 213 = 1066, 4 * 90 = 360.
  const Case cases[] = {
      {1920, 1080, 320, 135, {960, 0, 960, 675}, {1600, 540, 320, 135}},
      {1280, 720, 213, 90, {640, 0, 639, 450}, {1066, 360, 213, 90}},
  };
  for (const Case& c : cases) {
    const MenuLayout l = MenuLayout::For(c.w, c.h);
    EXPECT_EQ(l.dx, c.dx) << c.w;
    EXPECT_EQ(l.dy, c.dy) << c.w;
    EXPECT_EQ(l.MenuRect, c.menuRect) << c.w;
    EXPECT_EQ(l.ExitCell(), c.exitCell) << c.w;
    EXPECT_FLOAT_EQ(l.HeadingFontSize(), std::min(c.menuRect.width, c.menuRect.height) / 18) << c.w;
  }
}

TEST(DebugMenuLayoutTest, SevenButtonsFillThreeRowsFromTheSecondRowOfCells) {
  ScreenSize screen(1920, 1080);
  EventsLikeMenu m;
  m.Press("AD API");
  m.Press("Banner");
  const auto& buttons = m.menu->Current()->buttons;
  ASSERT_EQ(buttons.size(), 7u);
  // Button i sits in column i % 3 and row 1 + i / 3, so button 6 is at x 960, y 3 * 135 = 405.
  const std::vector<Rect> expected = {{960, 135, 320, 135}, {1280, 135, 320, 135}, {1600, 135, 320, 135},
                                      {960, 270, 320, 135}, {1280, 270, 320, 135}, {1600, 270, 320, 135},
                                      {960, 405, 320, 135}};
  for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i].rect, expected[i]) << i;
}

TEST(DebugMenuLayoutTest, ShowingAFolderAfterAResizeMovesItsButtons) {
  ScreenSize screen(1920, 1080);
  EventsLikeMenu m;
  engine::Device::SetScreenSize(1280, 720);
  m.menu->Show();  // outside the GUI pass nothing is drawn, but the layout follows the window
  // Button 1 is in the second column: 640 + 213 = 853.
  EXPECT_EQ(m.menu->Current()->buttons[1].rect, (Rect{853, 90, 213, 90}));
  EXPECT_EQ(m.menu->Current()->MenuRect, (Rect{640, 0, 639, 450}));
}

TEST(DebugMenuNavigationTest, FoldersOpenAndBackReturnsOneLevel) {
  EventsLikeMenu m;
  EXPECT_EQ(m.menu->Current()->Heading("Velto Events"),
            "Custom Code Debug Menu\nPlugin: Velto Events\nCurrent Position: Main");
  m.Press("AD API");
  m.Press("Banner");
  EXPECT_EQ(m.menu->Current()->Heading(m.menu->pluginName()),
            "Custom Code Debug Menu\nPlugin: Velto Events\nCurrent Position: Banner");
  m.Press("Show\nBanner");
  EXPECT_EQ(m.pressed, std::vector<std::string>{"Show\nBanner"});
  m.Press("Back");
  EXPECT_EQ(m.menu->Current()->name, "AD API");
  m.Press("Back");
  EXPECT_EQ(m.menu->Current()->name, "Main");
  // The root has no Back; popping it anyway keeps the stack from running empty.
  m.menu->GoBack();
  EXPECT_EQ(m.menu->Current()->name, "Main");
}

TEST(DebugMenuNavigationTest, ResetReopensAtTheRootAndKeepsOlderEntriesBeneath) {
  EventsLikeMenu m;
  m.Press("AD API");
  m.Press("Banner");
  m.menu->Reset();
  // Reset pushes the root instead of clearing: Main, AD API, Banner, Main.
  ASSERT_EQ(m.menu->stackCalls.size(), 4u);
  EXPECT_EQ(m.menu->Current()->name, "Main");
  EXPECT_EQ(m.menu->stackCalls[2]->name, "Banner");
  m.menu->GoBack();
  EXPECT_EQ(m.menu->Current()->name, "Banner");
}

TEST(DebugMenuNavigationTest, AButtonKeepsTheActionItsChildHadWhenTheParentWasBuilt) {
  int first = 0, later = 0;
  auto child = MenuFolder::Button("Child", [&] { ++first; });
  MenuFolder parent("Parent", {child});
  // The parent's button holds its own copy of the action, so replacing the child's click does not
  // reach it.
  child->click = [&] { ++later; };
  parent.buttons[0].click();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(later, 0);
}

}  // namespace
