/*
 * Checks text lookup by language, labels bound to text keys and the font switch for Chinese,
 * Japanese and Korean. The fixture writes small JSON tables into a temporary folder and collects
 * the log's warnings, and the tests then drive the static Localization calls through SetLanguage.
 * The language outlives a single test, so it is reset before and after each one. The label and
 * font tests also load a small UI scene and step it frame by frame.
 */
#include "engine/ui/localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/label.h"
#include "engine/ui/localize.h"
#include "engine/ui/ui_root.h"
#include "support/ui_world.h"

namespace {

using engine::Localization;
namespace fs = std::filesystem;

// Tables in a temporary data folder: EN has "play" and "stop", DE only "play", FR is not JSON.
class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Localization::Reset();
    Write("EN", R"({"play": "Play", "stop": "Stop", "count": 3})");
    Write("DE", R"({"play": "Abspielen"})");
    Write("FR", R"([not json)");
    Write("JP", R"({"play": "再生"})");
    Write("DE_AT", R"({"stop": "Halt"})");
    // Subscribed last, so `warnings` holds only what is logged once the tables are written.
    handle = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel level) {
          if (level == engine::LogLevel::Warning) warnings.push_back(text);
        });
  }
  void TearDown() override {
    // The subscription ends first, so nothing logged during the reset still reaches `warnings`.
    handle.Reset();
    Localization::Reset();
  }
  // May be called repeatedly: create_directories accepts a folder that exists, and a second write
  // with the same code replaces the file. The stream is a temporary, so the file is closed and
  // complete when the statement ends.
  void Write(const std::string& code, const std::string& json) {
    fs::create_directories(fs::path(art.path()) / "Localization");
    std::ofstream(fs::path(art.path()) / "Localization" / (code + ".json")) << json;
  }

  testing_support::TempArtwork art;
  std::vector<std::string> warnings;
  // Declared after `warnings` and so destroyed before it: the handler can't write to a vector that
  // is gone.
  engine::Subscription handle;
};

TEST_F(LocalizationTest, LookupFallsBackToEnglishThenTheBuiltInTextWarningOncePerKey) {
  struct Case {
    const char* language;
    const char* key;
    const char* expected;
  };
  // The rows run in order on one fixture, and the warning counts below cover all of them together.
  // DE "stop" is not in its own table and comes from EN; DE_AT "play" is found in DE, before EN's
  // "Play" is reached.
  const Case cases[] = {
      {"EN", "play", "Play"},
      {"EN", "missing", "built-in"},
      {"DE", "play", "Abspielen"},
      {"DE", "stop", "Stop"},
      {"DE", "missing", "built-in"},
      {"IT", "play", "Play"},       // no IT table
      {"FR", "stop", "Stop"},       // FR is not JSON
      {"EN", "count", "built-in"},  // not a text
      // A regional table holds what differs; the rest comes from its language's table.
      {"DE_AT", "stop", "Halt"},
      {"DE_AT", "play", "Abspielen"},
  };
  for (const Case& c : cases) {
    Localization::SetLanguage(c.language);
    // The second pass must give the same text again and add no second warning.
    for (int twice = 0; twice < 2; ++twice)
      EXPECT_EQ(Localization::Get(c.key, "built-in"), c.expected) << c.language << " " << c.key;
  }
  const auto count = [&](const std::string& part) {
    return std::count_if(warnings.begin(), warnings.end(),
                         [&](const std::string& w) { return w.find(part) != std::string::npos; });
  };
  EXPECT_EQ(count("DE has no text for \"stop\""), 1);
  // The key is asked for four times, twice in EN and twice in DE.
  EXPECT_EQ(count("no text for \"missing\""), 1) << "one warning per key, whichever language asked";
  EXPECT_EQ(count("no table for IT"), 1);
  EXPECT_EQ(count("FR.json is not a JSON object"), 1);
  EXPECT_EQ(count("IT has no text"), 0) << "a language without a table is not warned about key by key";
  EXPECT_TRUE(Localization::HasTable("DE"));
  EXPECT_FALSE(Localization::HasTable("IT"));
}

TEST_F(LocalizationTest, BoundLabelsFollowTheLanguageAndTheEventFiresOnlyOnAChange) {
  testing_support::UiWorld world;
  std::vector<std::string> changes;
  auto sub = Localization::languageChanged.Subscribe([&](const std::string& c) { changes.push_back(c); });
  engine::Label* play = nullptr;
  engine::Label* hidden = nullptr;
  world.Load([&] {
    engine::Node& root = engine::Node::Create("UI Root");
    root.AddComponent<engine::UiRoot>();
    play = &engine::Node::Create("Play", &root).AddComponent<engine::Label>();
    // Differs from the table's "Play", so the check after the first step proves that the binding
    // replaced it.
    play->text = "Play it";
    engine::Localize::Bind(*play, "play");
    engine::Node& hiddenNode = engine::Node::Create("Hidden", &root);
    hidden = &hiddenNode.AddComponent<engine::Label>();
    hidden->text = "Stop it";
    engine::Localize::Bind(*hidden, "stop");
    hiddenNode.SetActive(false);
  });
  world.Step();
  EXPECT_EQ(play->text, "Play");

  Localization::SetLanguage("DE");
  EXPECT_EQ(play->text, "Abspielen") << "live, without a frame in between";
  // Setting the current language again must not fire the event, so `changes` keeps its single
  // entry.
  Localization::SetLanguage("DE");
  EXPECT_EQ(changes, std::vector<std::string>{"DE"});

  // DE has no "stop", so the expected text is EN's, which still differs from the "Stop it" set
  // above.
  hidden->node().SetActive(true);
  world.Step();
  EXPECT_EQ(hidden->text, "Stop") << "a label first shown after the change shows the new language";

  // `play` dangles from here on; only `hidden` may still be read.
  engine::Node::Destroy(&play->node());
  world.Step();
  Localization::SetLanguage("EN");  // a destroyed label is no longer called
  EXPECT_EQ(hidden->text, "Stop");
  sub.Reset();
}

TEST_F(LocalizationTest, ChineseJapaneseAndKoreanSwitchToAFontWithTheirGlyphs) {
  if (!fs::exists(engine::FontCache::kCjkFontPath)) GTEST_SKIP() << "fonts-wqy-microhei is not installed";
  testing_support::UiWorld world;
  if (!world.ui().hasScreen()) GTEST_SKIP() << "no offscreen video driver";
  // Two different characters side by side: a font without them draws the same box for both.
  engine::Label* left = nullptr;
  engine::Label* right = nullptr;
  world.Load([&] {
    engine::Node& root = engine::Node::Create("UI Root");
    root.AddComponent<engine::UiRoot>();
    // The tuples carry the address of each label pointer, so the loop can fill in `left` and
    // `right`.
    for (auto [label, x, text] : {std::tuple{&left, -100.f, "再"}, std::tuple{&right, 100.f, "生"}}) {
      engine::Node& n = engine::Node::Create("Glyph", &root);
      // Positions count from the middle of the screen: x = -100 is pixel column 540. The 160 wide
      // boxes then span 460 to 620 and 660 to 820 and do not overlap.
      n.localPosition = {x, 0};
      *label = &n.AddComponent<engine::Label>();
      (*label)->text = text;
      (*label)->fontSize = 120;
      (*label)->SetSize(160, 160);
    }
  });
  // Draws a frame and compares both boxes at the same offsets, 36 x 36 = 1296 points each. Two
  // equal pictures give 0 differing points; over 20 counts as two different characters. `ink`
  // counts the lit points of the left box and shows that something was drawn at all.
  const auto glyphsDiffer = [&] {
    world.Step();
    int differing = 0, ink = 0;
    for (int y = -70; y <= 70; y += 4)
      for (int x = -70; x <= 70; x += 4) {
        const bool a = world.PixelAt({640.f - 100 + x, 360.f + y}).r > 128;
        const bool b = world.PixelAt({640.f + 100 + x, 360.f + y}).r > 128;
        ink += a;
        differing += a != b;
      }
    EXPECT_GT(ink, 20);
    return differing > 20;
  };
  EXPECT_TRUE(glyphsDiffer()) << "DejaVu Sans has no CJK glyphs, but its fallback draws them";
  // Read before the switch: JP raises it by one and KR, which uses the same font, leaves it there.
  const int before = engine::FontCache::generation();
  Localization::SetLanguage("JP");
  EXPECT_STREQ(engine::FontCache::FontPath(), engine::FontCache::kCjkFontPath);
  EXPECT_TRUE(glyphsDiffer());
  Localization::SetLanguage("KR");
  EXPECT_EQ(engine::FontCache::generation(), before + 1) << "same font, no second switch";
  Localization::SetLanguage("DE");
  EXPECT_STREQ(engine::FontCache::FontPath(), engine::FontCache::kDefaultFontPath);
}

}  // namespace
