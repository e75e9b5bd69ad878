/*
 * Checks a toggle button that opens a column of links above or below itself. Opening puts one
 * entry on the back stack, and closing by the toggle, the back key, the backdrop or a link takes
 * it off again, so the count moves between 1, the quit action, and 2. The column grows and shrinks
 * over time, so tests step 0.4 s before they measure it or tap in it. The link test puts its own
 * opener on PATH to see which address is passed on.
 */
#include "shell/ui_follow_us.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "shell_world.h"
#include "support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using shell::BackButton;
using shell::ListSide;
using shell::UIFollowUs;

// Pages are numbered from 1, so the link at index 1 leads to page2.
std::vector<shell::FollowUsLink> Links(int count) {
  std::vector<shell::FollowUsLink> links;
  for (int i = 1; i <= count; ++i) links.push_back({"https://example.org/page" + std::to_string(i), "web"});
  return links;
}

// A 100 x 50 toggle at the centre of the screen, its column 0.6 of its width; positions below are
// relative to the toggle's centre.
struct FollowUsWorld {
  explicit FollowUsWorld(ListSide side = ListSide::Top, int links = 3)
      : shell([&](engine::Node& root) {
          engine::Node& node = engine::Node::Create("FollowUs", &root);
          node.AddComponent<engine::Sprite>().SetSize(100, 50);
          node.AddComponent<engine::Button>();
          auto& component = node.AddComponent<UIFollowUs>();
          component.popupSide = side;
          component.popupWidth = 0.6f;
          component.links = Links(links);
          followUs = &component;
        }) {
    // The first frame comes after the builder has set the side, width and links.
    shell.world.Step();
  }
  void TapToggle() { shell.world.Tap(followUs->node()); }

  // Has to be declared before `shell`: the builder runs while `shell` is constructed and stores
  // the pointer here. In the other order the null initializer would run afterwards and wipe it.
  UIFollowUs* followUs = nullptr;
  shell_tests::ShellWorld shell;
};

TEST(UIFollowUsTest, TheToggleOpensAndClosesAndLeavesTheBackStackAsItWas) {
  FollowUsWorld w;
  EXPECT_EQ(BackButton::ActionCount(), 1u);
  w.TapToggle();
  EXPECT_TRUE(w.followUs->showing());
  EXPECT_EQ(BackButton::ActionCount(), 2u);
  w.shell.world.StepSeconds(0.4);
  // Scale 1 is fully open and 0 fully closed; 0.4 s is enough for the change either way.
  EXPECT_FLOAT_EQ(w.followUs->column()->localScale.x, 1);
  w.TapToggle();
  EXPECT_FALSE(w.followUs->showing());
  EXPECT_EQ(BackButton::ActionCount(), 1u);
  w.shell.world.StepSeconds(0.4);
  EXPECT_FLOAT_EQ(w.followUs->column()->localScale.x, 0);

  // Open again; the back key closes it, then the backdrop after one more opening.
  w.TapToggle();
  w.shell.world.StepSeconds(0.4);
  // The column's entry lies above the quit action and takes the press, so the column closes and no
  // quit is requested.
  w.shell.world.PressKey(engine::kBackKey);
  EXPECT_FALSE(w.followUs->showing());
  EXPECT_EQ(BackButton::ActionCount(), 1u);
  EXPECT_FALSE(w.shell.world.engine().QuitRequested());
  w.TapToggle();
  w.shell.world.StepSeconds(0.4);
  w.shell.world.TapAt({500, 300});  // far from the toggle and the column: the backdrop
  EXPECT_FALSE(w.followUs->showing());
  EXPECT_EQ(BackButton::ActionCount(), 1u);
}

TEST(UIFollowUsTest, ALinkClosesTheColumnThenOpensItsAddressWithTheSystemOpener) {
  // A fake xdg-open first on PATH writes the address it was given.
  const fs::path bin = fs::temp_directory_path() / ("twindeck-opener-" + std::to_string(::getpid()));
  fs::create_directories(bin);
  const fs::path received = bin / "received.txt";
  {
    // The inner scope closes the stream before the script is run; Linux refuses to execute a file
    // that is still open for writing.
    std::ofstream script(bin / "xdg-open");
    // Writes to a temporary name and then renames it, so the polling below sees either no file or
    // the whole address, never a part.
    script << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << received.string() << ".tmp\" && mv \"" << received.string()
           << ".tmp\" \"" << received.string() << "\"\n";
  }
  ::chmod((bin / "xdg-open").c_str(), 0755);
  // getenv returns null for an unset variable, and a std::string must not be built from null.
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);

  FollowUsWorld w;
  w.TapToggle();
  w.shell.world.StepSeconds(0.4);
  ASSERT_EQ(w.followUs->linkButtons().size(), 3u);
  w.shell.world.Tap(*w.followUs->linkButtons()[1]);
  EXPECT_FALSE(w.followUs->showing());
  EXPECT_EQ(BackButton::ActionCount(), 1u);

  std::string address;
  // The opener is a separate process, so its file appears some time after the tap. Until then the
  // read leaves `address` empty and the wait goes on.
  testing_support::WaitUntil([&] {
    std::ifstream in(received);
    std::getline(in, address);
    return !address.empty();
  });
  EXPECT_EQ(address, "https://example.org/page2");

  // Without an opener the failure is logged after the column has closed.
  ::setenv("PATH", bin.string().c_str(), 1);
  // PATH now names only this directory, so with the script gone no other xdg-open can be found.
  fs::remove(bin / "xdg-open");
  w.shell.world.StepSeconds(0.6);
  w.TapToggle();
  w.shell.world.StepSeconds(0.4);
  // Leaves only the lines of the next tap, since the opening and closing before it logged the same
  // texts.
  w.shell.lines.clear();
  w.shell.world.Tap(*w.followUs->linkButtons()[0]);
  const int removed = w.shell.FirstLineWith("Removed, total actions: 1");
  const int failed = w.shell.FirstLineWith("xdg-open could not be started");
  EXPECT_GE(removed, 0);
  // Compares line indexes: a larger one means the failure was logged after the entry left the
  // stack. The check above rules out -1, with which this one would pass by accident.
  EXPECT_GT(failed, removed);
  ::setenv("PATH", savedPath.c_str(), 1);
  fs::remove_all(bin);
}

TEST(UIFollowUsTest, OnlyHttpsLinksGetAButton) {
  shell_tests::ShellWorld shell([](engine::Node& root) {
    engine::Node& node = engine::Node::Create("FollowUs", &root);
    node.AddComponent<engine::Sprite>().SetSize(100, 50);
    node.AddComponent<UIFollowUs>().links = {
        {"https://example.org/", "web"}, {"http://example.org/", "web"}, {"file:///etc/passwd", "web"}};
  });
  shell.world.Step();
  // Counted without opening the column: the buttons exist after the first frame. Of the three
  // links only the https one gets a button, and each of the other two logs a line.
  EXPECT_EQ(engine::Node::Find("FollowUs")->GetComponent<UIFollowUs>()->linkButtons().size(), 1u);
  EXPECT_EQ(shell.LinesWith("is not an https address"), 2);
}

// Link i of n in fixed fifths of the column (60 x 300 here), counted from the end farthest from
// the toggle; six links reach past the column.
TEST(UIFollowUsTest, LinkSlotsForThreeAndSixLinksAboveAndBelow) {
  // The toggle is 50 high, so its top edge is at 25 and a column of 300 above it spans 25 to 325.
  // A slot is 300 / 5 = 60: link 1 takes 265 to 325, link 5 takes 25 to 85, and link 6 falls to
  // -35 to 25, over the toggle. Below the toggle the same values are mirrored.
  struct Case {
    ListSide side;
    int links;
    std::vector<std::pair<float, float>> yRanges;  // bottom, top of each link in UI pixels
  };
  const Case cases[] = {
      {ListSide::Top, 3, {{265, 325}, {205, 265}, {145, 205}}},
      {ListSide::Bottom, 3, {{-325, -265}, {-265, -205}, {-205, -145}}},
      {ListSide::Top, 6, {{265, 325}, {205, 265}, {145, 205}, {85, 145}, {25, 85}, {-35, 25}}},
      {ListSide::Bottom, 6, {{-325, -265}, {-265, -205}, {-205, -145}, {-145, -85}, {-85, -25}, {-25, 35}}},
  };
  for (const Case& c : cases) {
    FollowUsWorld w(c.side, c.links);
    w.TapToggle();
    // The column has to reach full scale first, because its scale also shrinks the rectangles
    // measured here.
    w.shell.world.StepSeconds(0.4);
    const engine::Rect column = w.followUs->column()->GetComponent<engine::Widget>()->WorldRect();
    const engine::Vec2 centre = w.followUs->node().WorldPosition();  // the toggle's centre
    // The column is 0.6 * 100 = 60 wide and centred on the toggle, so its left edge lies 30 to the
    // left of the centre.
    EXPECT_NEAR(column.x - centre.x, -30, 0.5);
    EXPECT_NEAR(column.width, 60, 0.5);
    EXPECT_NEAR(column.height, 300, 0.5);
    // Stops here on a wrong number of buttons, since the loop below indexes them by the expected
    // ranges.
    ASSERT_EQ(w.followUs->linkButtons().size(), c.yRanges.size());
    for (std::size_t i = 0; i < c.yRanges.size(); ++i) {
      const engine::Rect r = w.followUs->linkButtons()[i]->GetComponent<engine::Widget>()->WorldRect();
      const std::string what = std::string(c.side == ListSide::Top ? "Top " : "Bottom ") + std::to_string(c.links) +
                               " links, link " + std::to_string(i + 1);
      EXPECT_NEAR(r.x - centre.x, -30, 0.5) << what;
      EXPECT_NEAR(r.width, 60, 0.5) << what;
      EXPECT_NEAR(r.y - centre.y, c.yRanges[i].first, 0.5) << what;
      EXPECT_NEAR(r.yMax() - centre.y, c.yRanges[i].second, 0.5) << what;
    }
  }
}

}  // namespace
