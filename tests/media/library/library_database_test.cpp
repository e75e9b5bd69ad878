#include "media/library/library_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "media/library/search_query.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class LibraryDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Open(folder / "library.db"));
    engine::SqlTransaction transaction(db.Sql());
    int n = 0;
    for (auto [title, artist, album, genre, bpm] :
         std::vector<std::tuple<const char*, const char*, const char*, const char*, double>>{
             {"Enjoy the Silence", "Depeche Mode", "Violator", "Synth-pop", 113},
             {"Personal Jesus", "Depeche Mode", "Violator", "Synth-pop", 120},
             {"Blue Monday", "New Order", "Power, Corruption & Lies", "Dance", 130},
             {"Modern Love", "David Bowie", "Let's Dance", "Rock", 93},
             {"Café del Mar", "Energy 52", "Café del Mar", "Trance", 133},
             {"Song \"Quoted\" OR NEAR", "Odd * Artist", "title:album", "Depeche", 0},
         }) {
      media::LibraryTrack track;
      track.path = "/music/" + std::to_string(n) + ".mp3";
      track.title = title, track.artist = artist, track.album = album, track.genre = genre, track.bpm = bpm;
      track.addedAt = 1000 + n++;
      ASSERT_TRUE(db.Upsert(track));
    }
    ASSERT_TRUE(transaction.Commit());
  }
  std::vector<std::string> Titles(std::string_view search, media::LibrarySort sort = media::LibrarySort::Relevance,
                                  bool descending = false, std::int64_t offset = 0, std::int64_t limit = 100) {
    std::vector<std::string> titles;
    for (const auto& track : db.Find(search, sort, descending, offset, limit)) titles.push_back(track.title);
    return titles;
  }

  testing_support::TempFolder folder;
  media::LibraryDatabase db;
};

TEST_F(LibraryDatabaseTest, FindsEveryWordAsAPrefix) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Titles("dep mod", media::LibrarySort::Title), (V{"Enjoy the Silence", "Personal Jesus"}));
  EXPECT_EQ(Titles("blu"), V{"Blue Monday"});
  EXPECT_EQ(Titles("CAFE"), V{"Café del Mar"}) << "case and accents fold";
  EXPECT_EQ(Titles("nothing like this"), V{});
  EXPECT_EQ(db.Count("depeche"), 3);
  EXPECT_EQ(db.Count(""), 6);
  // A title match ranks before an artist match, an artist match before a genre match.
  EXPECT_EQ(Titles("mode").front(), "Modern Love");
  const auto depeche = Titles("depeche");
  ASSERT_EQ(depeche.size(), 3u);
  EXPECT_EQ(depeche.back(), "Song \"Quoted\" OR NEAR") << "the genre-only match comes last";
}

TEST_F(LibraryDatabaseTest, TypedTextNeverBecomesQuerySyntax) {
  for (const char* text : {"\"", "\"quoted", "song \"quoted\"", "OR", "NEAR(", "*", "odd *", "title:album",
                           "'; DROP TABLE tracks; --", "-dance", "^blue", "(", "AND NOT", "\xff\xfe"}) {
    SCOPED_TRACE(text);
    EXPECT_NO_FATAL_FAILURE(Titles(text));
  }
  EXPECT_EQ(Titles("song \"quoted"), std::vector<std::string>{"Song \"Quoted\" OR NEAR"});
  EXPECT_EQ(Titles("title:album"), std::vector<std::string>{"Song \"Quoted\" OR NEAR"}) << "no column filter";
  EXPECT_EQ(Titles("near"), std::vector<std::string>{"Song \"Quoted\" OR NEAR"}) << "NEAR is a word, not an operator";
  EXPECT_EQ(db.Count(""), 6);
  EXPECT_EQ(media::FtsPrefixQuery("a\"b c"), "\"a\"\"b\"* \"c\"*");
  EXPECT_EQ(media::FtsPrefixQuery(" - * "), "");
  EXPECT_EQ(media::DisplayText(" tab\there\x01 \xff"), "tab here  \xEF\xBF\xBD");
}

TEST_F(LibraryDatabaseTest, SortsByEveryColumnAndPages) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Titles("", media::LibrarySort::Bpm), (V{"Song \"Quoted\" OR NEAR", "Modern Love", "Enjoy the Silence",
                                                    "Personal Jesus", "Blue Monday", "Café del Mar"}));
  EXPECT_EQ(Titles("", media::LibrarySort::Bpm, true, 0, 2), (V{"Café del Mar", "Blue Monday"}));
  EXPECT_EQ(Titles("", media::LibrarySort::Bpm, true, 2, 2), (V{"Personal Jesus", "Enjoy the Silence"}));
  EXPECT_EQ(Titles("", media::LibrarySort::Title, false, 0, 3),
            (V{"Blue Monday", "Café del Mar", "Enjoy the Silence"}));
  EXPECT_EQ(Titles("", media::LibrarySort::Artist, false, 0, 2), (V{"Modern Love", "Enjoy the Silence"}));
  EXPECT_EQ(Titles("", media::LibrarySort::Added, true, 0, 1), V{"Song \"Quoted\" OR NEAR"});
  EXPECT_EQ(Titles("dance", media::LibrarySort::Bpm), (V{"Modern Love", "Blue Monday"}));
}

TEST_F(LibraryDatabaseTest, UpsertKeepsTheFirstAddedTime) {
  auto track = *db.FindPath("/music/0.mp3");
  track.title = "Enjoy the Silence (Remix)";
  track.addedAt = 99999;
  ASSERT_TRUE(db.Upsert(track));
  const auto again = db.FindPath("/music/0.mp3");
  EXPECT_EQ(again->title, "Enjoy the Silence (Remix)");
  EXPECT_EQ(again->addedAt, 1000);
  EXPECT_EQ(Titles("remix"), std::vector<std::string>{"Enjoy the Silence (Remix)"}) << "the search index follows";
  ASSERT_TRUE(db.Remove(again->id));
  EXPECT_EQ(Titles("remix"), std::vector<std::string>{});
}

TEST_F(LibraryDatabaseTest, HistoryIsKeptPerSession) {
  ASSERT_TRUE(db.AddHistory(1, {100, "left", "/music/0.mp3", "Enjoy the Silence", "Depeche Mode", 113}));
  ASSERT_TRUE(db.AddHistory(2, {200, "right", "/music/2.mp3", "Blue Monday", "New Order", 130}));
  ASSERT_TRUE(db.AddHistory(2, {300, "left", "/music/3.mp3", "Modern Love", "David Bowie", 93}));
  const auto latest = db.History();
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0].title, "Blue Monday");
  EXPECT_EQ(latest[1].deck, "left");
  EXPECT_EQ(db.History(1).size(), 1u);
}

TEST(LibraryDatabaseDamageTest, ADamagedFileIsMovedAsideAndRebuilt) {
  testing_support::TempFolder folder;
  const std::string path = folder / "library.db";
  std::ofstream(path) << std::string(8192, 'x');
  media::LibraryDatabase db;
  ASSERT_TRUE(db.Open(path));
  ASSERT_FALSE(db.MovedAside().empty());
  EXPECT_TRUE(fs::exists(db.MovedAside()));
  std::ifstream aside(db.MovedAside());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), std::string(8192, 'x')) << "kept as it was";
  media::LibraryTrack track;
  track.path = "/a.mp3";
  track.title = "Fresh";
  EXPECT_TRUE(db.Upsert(track));
  EXPECT_EQ(db.Count("fresh"), 1);
}

}  // namespace
