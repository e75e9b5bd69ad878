// Texts fitted to a width at their own size: wrapped and cut at the end, or cut at the start.
#include "engine/ui/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/label.h"

namespace {

using engine::FontCache;

constexpr float kPixels = 12;
// One character but three bytes in UTF-8, so the size used in the cuts below is 3.
const std::string kEllipsis = "\xE2\x80\xA6";

// Splits at line breaks and gives at least one line: an empty text yields one empty line, and
// "a\n" yields "a" and an empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// Checks that each lead byte is followed by as many continuation bytes as it announces, which
// fails when a cut falls inside a character.
bool ValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0xA9 matches none of the patterns and gives 0.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a font texts measure zero, and the width checks would mean nothing.
    if (FontCache::MeasureText("x", kPixels).x <= 0) GTEST_SKIP() << "no interface font";
  }
  static float Width(const std::string& text) { return FontCache::MeasureText(text, kPixels).x; }
};

TEST_F(TextFitTest, WrapKeepsWordsTogetherAndCutsOnlyTheLastLine) {
  const float width = 104;  // a pad's face
  struct Case {
    std::string text;
    // The number of entries is also the number of lines expected; an empty entry accepts any
    // beginning.
    std::vector<std::string> starts;  // how each line must begin
    bool cut;                         // the last line ends in the ellipsis
  };
  const Case cases[] = {
      {"Kick 04", {"Kick 04"}, false},
      {"Deep Rolling Bassline", {"Deep Rolling", "Bassline"}, false},
      {"Deep Rolling Bassline With Extra Long Tail Number 4", {"Deep Rolling", "Bassline"}, true},
      {"Superlongsamplenamewithoutanyspaces_final_mix", {"Superlong", ""}, true},
      {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 "
       "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9",
       {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string fitted = engine::WrapToWidth(c.text, width, kPixels, 2);
    EXPECT_TRUE(ValidUtf8(fitted));
    const std::vector<std::string> lines = Lines(fitted);
    // Must stop the test on a mismatch, since the loop indexes `starts` by line.
    ASSERT_EQ(lines.size(), c.starts.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // rfind with position 0 looks only at the beginning, so a result of 0 means that the line
      // starts with this text.
      EXPECT_EQ(lines[i].rfind(c.starts[i], 0), 0u) << lines[i];
      EXPECT_LE(Width(lines[i]), width) << lines[i];
      // The space at which a line was wrapped must not move on to the next one.
      EXPECT_NE(lines[i].front(), ' ');
    }
    const std::string& last = lines.back();
    // The length is compared first, as the subtraction would wrap around for a line shorter than
    // the ellipsis.
    EXPECT_EQ(last.size() >= kEllipsis.size() && last.substr(last.size() - kEllipsis.size()) == kEllipsis, c.cut);
    // A break takes the place of exactly one space, so turning breaks back into spaces must give
    // the original text.
    if (!c.cut) {  // nothing lost: the words are all there
      std::string joined = fitted;
      for (char& ch : joined)
        if (ch == '\n') ch = ' ';
      EXPECT_EQ(joined, c.text);
    }
  }
  // A long first word fills its line before it breaks.
  const std::vector<std::string> broken =
      Lines(engine::WrapToWidth("Superlongsamplenamewithoutanyspaces_final_mix", width, kPixels, 2));
  // One more letter would not fit, so the line was not broken too early.
  EXPECT_GT(Width(broken[0] + "w"), width);
}

TEST_F(TextFitTest, ElideStartKeepsTheEndOfADeepPath) {
  const std::string path = "/home/dj/Music/Sets/2026/December/Warm-up/Friday night at the club/B-sides/Vinyl rips";
  const float width = 300;
  const std::string fitted = engine::ElideStart(path, width, 17);
  EXPECT_LE(FontCache::MeasureText(fitted, 17).x, width);
  EXPECT_EQ(fitted.rfind(kEllipsis, 0), 0u) << fitted;
  // Drops the three bytes of the ellipsis; what is left must be an unbroken end of the path.
  const std::string kept = fitted.substr(kEllipsis.size());
  EXPECT_EQ(path.substr(path.size() - kept.size()), kept) << "the end of the path, whole";
  // Adds the one character before the kept part. The path is plain ASCII, so one byte is one
  // character, and going over the width proves that the longest possible end was kept.
  EXPECT_GT(FontCache::MeasureText(kEllipsis + path.substr(path.size() - kept.size() - 1), 17).x, width)
      << "as much of the end as fits";
  EXPECT_EQ(engine::ElideStart("/home/dj", width, 17), "/home/dj");
  // Two-byte letters near both ends and a narrow width: the cut must not leave half a character.
  EXPECT_TRUE(ValidUtf8(engine::ElideStart("/m\xC3\xBAsica/" + std::string(80, 'x') + "\xC3\xA9", 40, 17)));
}

// A line break in the text starts a new line; paragraphs that find no line left join the last one,
// which ends in the ellipsis when they do not fit there either.
TEST_F(TextFitTest, WrapKeepsTheTextsOwnLineBreaks) {
  EXPECT_EQ(engine::WrapToWidth("Kick 04\nSnare", 104, kPixels, 3), "Kick 04\nSnare");
  // The first paragraph takes two of the three lines, so "Kick" and "Snare" have to share the
  // third.
  const std::string fitted = engine::WrapToWidth("Deep Rolling Bassline\nKick\nSnare", 104, kPixels, 3);
  const std::vector<std::string> lines = Lines(fitted);
  ASSERT_EQ(lines.size(), 3u) << fitted;
  EXPECT_EQ(lines[0], "Deep Rolling");
  EXPECT_EQ(lines[1], "Bassline");
  EXPECT_EQ(lines[2], "Kick Snare") << "the last two share the last line";
  // "Kick Snare Drum Roll" is too wide for the shared last line, so it is cut there.
  const std::string cut = engine::WrapToWidth("Deep Rolling Bassline\nKick\nSnare Drum Roll", 104, kPixels, 3);
  EXPECT_EQ(cut.substr(cut.size() - kEllipsis.size()), kEllipsis);
  for (const std::string& line : Lines(cut)) EXPECT_LE(Width(line), 104) << line;
}

// A label that wraps keeps its font size: the words go onto the lines its box holds.
TEST_F(TextFitTest, AWrappingLabelFillsTheLinesOfItsBox) {
  // Created without a parent or a world, so the test destroys it itself at the end.
  engine::Node& node = engine::Node::Create("Caption");
  auto& label = node.AddComponent<engine::Label>();
  label.fontSize = static_cast<int>(kPixels);
  label.text = "Deep Rolling Bassline With Extra Long Tail";
  // The height of one printed line; the box sizes below are multiples of it.
  const float line = FontCache::MeasureText("A", kPixels).y;
  label.SetSize(104, 2 * line);
  EXPECT_EQ(label.DisplayedText(), label.text) << "a shrinking label draws its text as it is";
  label.fit = engine::TextFit::Wrap;
  EXPECT_EQ(Lines(label.DisplayedText()).size(), 2u);
  EXPECT_LE(label.PrintedSize().x, 104);
  EXPECT_LE(label.PrintedSize().y, 2 * line + 0.5f);
  EXPECT_NE(label.DisplayedText().find(kEllipsis), std::string::npos);
  // Room for four lines, but the text needs only three. The new size counts at once, without a
  // frame in between.
  label.SetSize(104, 4 * line);
  EXPECT_EQ(Lines(label.DisplayedText()).size(), 3u) << "a taller box holds the whole text";
  EXPECT_EQ(label.DisplayedText().find(kEllipsis), std::string::npos);
  engine::Node::Destroy(&node);
}

}  // namespace
