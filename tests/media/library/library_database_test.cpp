/*
 * Runs LibraryDatabase against real files in temporary folders: searching, sorting, paging,
 * filters, play history, analysed tempos, the upgrade of an older file and recovery from a damaged
 * one. Fixture tests start from the six tracks that SetUp commits and compare titles or counts, so
 * their expected lists follow from that table and from the changes a test makes first. The upgrade
 * and damage tests prepare their own file before opening it. A second connection to the same file
 * shows which state is shared and which is not.
 */
#include "media/library/library_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "media/library/search_query.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so the folder and database start afresh and a
// test may change tracks without affecting the next.
class LibraryDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Open(folder / "library.db"));
    // The six inserts are committed together. If an Upsert assertion fails, SetUp returns before
    // the commit.
    engine::SqlTransaction transaction(db.Sql());
    int n = 0;
    // The last row is built for the edge cases: query syntax in its texts, an artist's name as its
    // genre, and a tempo of 0, which stands for none known.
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
      // The path above uses n before it is raised here, so /music/0.mp3 is added at 1000 and
      // /music/5.mp3 at 1005.
      track.addedAt = 1000 + n++;
      ASSERT_TRUE(db.Upsert(track));
    }
    ASSERT_TRUE(transaction.Commit());
  }
  // The titles come back in the order Find gives them, so comparing the vectors checks ranking and
  // sorting as well as the matches. The default limit is far above the six tracks.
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
  // Both words have to match: "Modern Love" has a word starting with "mod" but none with "dep",
  // and the quoted song has the reverse.
  EXPECT_EQ(Titles("dep mod", media::LibrarySort::Title), (V{"Enjoy the Silence", "Personal Jesus"}));
  EXPECT_EQ(Titles("blu"), V{"Blue Monday"});
  EXPECT_EQ(Titles("CAFE"), V{"Café del Mar"}) << "case and accents fold";
  EXPECT_EQ(Titles("nothing like this"), V{});
  // Two tracks match by artist and the quoted song by its genre. An empty search, next, counts the
  // whole library.
  EXPECT_EQ(db.Count("depeche"), 3);
  EXPECT_EQ(db.Count(""), 6);
  // A title match ranks before an artist match, an artist match before a genre match.
  EXPECT_EQ(Titles("mode").front(), "Modern Love");
  // The quoted song has "Depeche" as its genre, while the other two have it in the artist.
  const auto depeche = Titles("depeche");
  ASSERT_EQ(depeche.size(), 3u);
  EXPECT_EQ(depeche.back(), "Song \"Quoted\" OR NEAR") << "the genre-only match comes last";
}

TEST_F(LibraryDatabaseTest, TypedTextNeverBecomesQuerySyntax) {
  // The loop just runs each text through a search, including bytes that are not valid UTF-8. What
  // such texts match is checked after it, and the count of 6 shows that the DROP TABLE text
  // removed nothing.
  for (const char* text : {"\"", "\"quoted", "song \"quoted\"", "OR", "NEAR(", "*", "odd *", "title:album",
                           "'; DROP TABLE tracks; --", "-dance", "^blue", "(", "AND NOT", "\xff\xfe"}) {
    SCOPED_TRACE(text);
    EXPECT_NO_FATAL_FAILURE(Titles(text));
  }
  EXPECT_EQ(Titles("song \"quoted"), std::vector<std::string>{"Song \"Quoted\" OR NEAR"});
  // Read as a column filter this would look for "album" in titles and find nothing; as plain words
  // it matches the album named "title:album".
  EXPECT_EQ(Titles("title:album"), std::vector<std::string>{"Song \"Quoted\" OR NEAR"}) << "no column filter";
  EXPECT_EQ(Titles("near"), std::vector<std::string>{"Song \"Quoted\" OR NEAR"}) << "NEAR is a word, not an operator";
  EXPECT_EQ(db.Count(""), 6);
  // Each word is put in quotes with a star after it for the prefix match, and a quote inside a
  // word is doubled so that it cannot end the string.
  EXPECT_EQ(media::FtsPrefixQuery("a\"b c"), "\"a\"\"b\"* \"c\"*");
  // Words without a letter or digit are dropped, which here leaves an empty query.
  EXPECT_EQ(media::FtsPrefixQuery(" - * "), "");
  // The leading space goes, the tab and the control byte become spaces, and the invalid byte
  // becomes U+FFFD. The control byte's space and the one typed after it make the two in a row.
  EXPECT_EQ(media::DisplayText(" tab\there\x01 \xff"), "tab here  \xEF\xBF\xBD");
}

TEST_F(LibraryDatabaseTest, SortsByEveryColumnAndPages) {
  using V = std::vector<std::string>;
  // The tempos run 0, 93, 113, 120, 130, 133, so a track without a tempo sorts first.
  EXPECT_EQ(Titles("", media::LibrarySort::Bpm), (V{"Song \"Quoted\" OR NEAR", "Modern Love", "Enjoy the Silence",
                                                    "Personal Jesus", "Blue Monday", "Café del Mar"}));
  EXPECT_EQ(Titles("", media::LibrarySort::Bpm, true, 0, 2), (V{"Café del Mar", "Blue Monday"}));
  // An offset of 2 continues where the page before ended: 133 and 130 there, 120 and 113 here.
  EXPECT_EQ(Titles("", media::LibrarySort::Bpm, true, 2, 2), (V{"Personal Jesus", "Enjoy the Silence"}));
  EXPECT_EQ(Titles("", media::LibrarySort::Title, false, 0, 3),
            (V{"Blue Monday", "Café del Mar", "Enjoy the Silence"}));
  EXPECT_EQ(Titles("", media::LibrarySort::Artist, false, 0, 2), (V{"Modern Love", "Enjoy the Silence"}));
  EXPECT_EQ(Titles("", media::LibrarySort::Added, true, 0, 1), V{"Song \"Quoted\" OR NEAR"});
  // "Modern Love" matches through its album and "Blue Monday" through its genre; the chosen sort,
  // 93 before 130, decides the order instead of the rank.
  EXPECT_EQ(Titles("dance", media::LibrarySort::Bpm), (V{"Modern Love", "Blue Monday"}));
}

TEST_F(LibraryDatabaseTest, UpsertKeepsTheFirstAddedTime) {
  auto track = *db.FindPath("/music/0.mp3");
  track.title = "Enjoy the Silence (Remix)";
  // This later time must be ignored, since the path is already in the library with 1000.
  track.addedAt = 99999;
  ASSERT_TRUE(db.Upsert(track));
  const auto again = db.FindPath("/music/0.mp3");
  EXPECT_EQ(again->title, "Enjoy the Silence (Remix)");
  EXPECT_EQ(again->addedAt, 1000);
  EXPECT_EQ(Titles("remix"), std::vector<std::string>{"Enjoy the Silence (Remix)"}) << "the search index follows";
  ASSERT_TRUE(db.Remove(again->id));
  // The search index has to lose the row together with the table, or the removed title would still
  // be found.
  EXPECT_EQ(Titles("remix"), std::vector<std::string>{});
}

TEST_F(LibraryDatabaseTest, HistoryIsKeptPerSession) {
  ASSERT_TRUE(db.AddHistory(1, {100, "left", "/music/0.mp3", "Enjoy the Silence", "Depeche Mode", 113}));
  ASSERT_TRUE(db.AddHistory(2, {200, "right", "/music/2.mp3", "Blue Monday", "New Order", 130}));
  ASSERT_TRUE(db.AddHistory(2, {300, "left", "/music/3.mp3", "Modern Love", "David Bowie", 93}));
  // Without an argument History gives the latest session, here 2, with the earlier play first;
  // session 1 has to be asked for by number.
  const auto latest = db.History();
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0].title, "Blue Monday");
  EXPECT_EQ(latest[1].deck, "left");
  EXPECT_EQ(db.History(1).size(), 1u);
}

TEST_F(LibraryDatabaseTest, TheDecksTempoSortsAndFiltersWithTheTagsAsFallback) {
  using V = std::vector<std::string>;
  // Modern Love's tag says 93; the deck heard 128.
  ASSERT_TRUE(db.StoreAnalysis("/music/3.mp3", 128.0, 0.42));
  EXPECT_FALSE(db.StoreAnalysis("/elsewhere/3.mp3", 128.0, 0.42)) << "only tracks of the library";
  // This is a copy taken before the rescan below, so it still holds 128 when changed is made from
  // it.
  const auto stored = db.FindPath("/music/3.mp3");
  EXPECT_DOUBLE_EQ(stored->bpm, 128.0);
  EXPECT_TRUE(stored->bpmAnalysed);
  EXPECT_DOUBLE_EQ(stored->firstBeatSeconds, 0.42);
  EXPECT_FALSE(db.FindPath("/music/2.mp3")->bpmAnalysed);
  // At 128 Modern Love moves from second place to between 120 and 130.
  EXPECT_EQ(Titles("", media::LibrarySort::Bpm), (V{"Song \"Quoted\" OR NEAR", "Enjoy the Silence", "Personal Jesus",
                                                    "Modern Love", "Blue Monday", "Café del Mar"}));
  media::LibraryFilter around125;
  around125.minBpm = 120, around125.maxBpm = 130;
  // The three are 120, 128 and 130. By its tag of 93 Modern Love would fall outside, so the filter
  // has to use the analysed tempo.
  EXPECT_EQ(db.Count("", around125), 3);
  EXPECT_EQ(db.Find("", media::LibrarySort::Bpm, false, 0, 10, around125).at(1).title, "Modern Love");

  // A rescan that finds the file changed reads its tags again and forgets what the deck found.
  auto changed = *stored;
  // The size differs by one byte, which marks the file as changed; 93 plays the tempo read from
  // the tags again.
  changed.bpm = 93, changed.size += 1;
  ASSERT_TRUE(db.Upsert(changed));
  EXPECT_DOUBLE_EQ(db.FindPath("/music/3.mp3")->bpm, 93.0);
  EXPECT_FALSE(db.FindPath("/music/3.mp3")->bpmAnalysed);
}

TEST_F(LibraryDatabaseTest, FiltersByTempoRangeAndWhatWasPlayed) {
  using V = std::vector<std::string>;
  // Playing a track twice must count as played once, and a path outside the library must not
  // disturb the filter.
  db.MarkPlayed("/music/1.mp3");  // Personal Jesus, 120
  db.MarkPlayed("/music/1.mp3");
  db.MarkPlayed("/not/in/the/library.mp3");
  struct Case {
    const char* search;
    // Zero for both ends means no tempo limit: the cases with 0 and 0 still list the quoted song,
    // whose tempo is 0, while a minimum of 0.01 leaves it out.
    double minBpm, maxBpm;
    bool notPlayed;
    V titles;  // by title
  };
  for (const Case& c : std::vector<Case>{
           {"", 110, 125, false, {"Enjoy the Silence", "Personal Jesus"}},
           {"", 110, 125, true, {"Enjoy the Silence"}},
           {"",
            0,
            0,
            true,
            {"Blue Monday", "Café del Mar", "Enjoy the Silence", "Modern Love", "Song \"Quoted\" OR NEAR"}},
           {"depeche", 0, 0, true, {"Enjoy the Silence", "Song \"Quoted\" OR NEAR"}},
           {"depeche", 0.01, 1e9, false, {"Enjoy the Silence", "Personal Jesus"}},  // a tempo at all
           {"depeche", 114, 119, false, {}},
           {"dance", 125, 140, true, {"Blue Monday"}},
           {"", 130, 130, false, {"Blue Monday"}},  // the ends belong to the range
       }) {
    media::LibraryFilter filter;
    filter.minBpm = c.minBpm, filter.maxBpm = c.maxBpm, filter.notPlayed = c.notPlayed;
    SCOPED_TRACE(std::string(c.search) + " " + std::to_string(c.minBpm) + "-" + std::to_string(c.maxBpm) +
                 (c.notPlayed ? " not played" : ""));
    V titles;
    for (const auto& track : db.Find(c.search, media::LibrarySort::Title, false, 0, 100, filter))
      titles.push_back(track.title);
    EXPECT_EQ(titles, c.titles);
    // Count and Find have to agree under the same filter, as a pager relies on the count to know
    // how many rows there are.
    EXPECT_EQ(db.Count(c.search, filter), static_cast<std::int64_t>(c.titles.size()));
    // Best match first keeps to the filter too.
    EXPECT_EQ(db.Find(c.search, media::LibrarySort::Relevance, false, 0, 100, filter).size(), c.titles.size());
  }
  media::LibraryDatabase other;  // plays belong to the connection that heard of them
  ASSERT_TRUE(other.Open(folder / "library.db"));
  media::LibraryFilter notPlayed;
  notPlayed.notPlayed = true;
  // Personal Jesus was marked through db, so this connection still counts it as not played.
  EXPECT_EQ(other.Count("", notPlayed), 6);

  // A filtered search keeps its matches between the count and the page, but never past a change:
  // another connection's (a scan) or this one's own.
  EXPECT_EQ(db.Count("dep", notPlayed), 2);
  media::LibraryTrack more;
  more.path = "/music/new.mp3", more.title = "Depth Charge";
  ASSERT_TRUE(other.Upsert(more));
  EXPECT_EQ(db.Count("dep", notPlayed), 3);
  EXPECT_EQ(db.Find("dep", media::LibrarySort::Title, false, 0, 10, notPlayed).front().title, "Depth Charge");
  more.path = "/music/newer.mp3", more.title = "Depth Two";
  // The new path makes this a second row instead of an update of "Depth Charge", so the count
  // rises from 3 to 4.
  ASSERT_TRUE(db.Upsert(more));
  EXPECT_EQ(db.Count("dep", notPlayed), 4);
}

TEST(LibraryDatabaseUpgradeTest, AVersionTwoFileKeepsItsTracksAndLearnsTempos) {
  testing_support::TempFolder folder;
  const std::string path = folder / "library.db";
  {
    // The old handle lives in its own block, so it is gone before LibraryDatabase opens the same
    // path.
    engine::SqlDatabase old;
    ASSERT_TRUE(old.Open(path));
    // The index takes its text from the tracks table, so rows inserted there are not searchable
    // until the 'rebuild' command fills it. The user_version at the end marks the file as the
    // older layout.
    ASSERT_TRUE(old.Exec(
        "CREATE TABLE tracks(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, title TEXT NOT NULL DEFAULT '', "
        "artist TEXT NOT NULL DEFAULT '', album TEXT NOT NULL DEFAULT '', genre TEXT NOT NULL DEFAULT '', "
        "musical_key TEXT NOT NULL DEFAULT '', year INTEGER NOT NULL DEFAULT 0, duration REAL NOT NULL DEFAULT 0, "
        "bpm REAL NOT NULL DEFAULT 0, has_cover INTEGER NOT NULL DEFAULT 0, tags_read INTEGER NOT NULL DEFAULT 0, "
        "size INTEGER NOT NULL DEFAULT 0, mtime_ns INTEGER NOT NULL DEFAULT 0, added_at INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX tracks_bpm ON tracks(bpm);"
        "CREATE VIRTUAL TABLE tracks_fts USING fts5(title, artist, album, genre, content='tracks', "
        "content_rowid='id', tokenize='unicode61 remove_diacritics 2', prefix='1 2');"
        "INSERT INTO tracks(path, title, bpm) VALUES ('/m/a.mp3', 'Alpha', 100), ('/m/b.mp3', 'Beta', 0);"
        "INSERT INTO tracks_fts(tracks_fts) VALUES('rebuild');"
        "PRAGMA user_version=2;"));
  }
  media::LibraryDatabase db;
  ASSERT_TRUE(db.Open(path));
  // An empty path here means the file was upgraded in place, not set aside and replaced by an
  // empty library.
  EXPECT_TRUE(db.MovedAside().empty());
  EXPECT_EQ(db.Count("alp"), 1);
  // Beta had a tempo of 0, so the analysed 140 is what puts it ahead of Alpha's 100 in the
  // descending sort.
  EXPECT_TRUE(db.StoreAnalysis("/m/b.mp3", 140, 0.1));
  const auto tracks = db.Find("", media::LibrarySort::Bpm, true, 0, 10);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].title, "Beta");
  EXPECT_DOUBLE_EQ(tracks[1].bpm, 100.0) << "the tag's tempo where no deck has analysed it";
  // Opening the file a second time checks that the upgrade was saved and that running Open on an
  // upgraded file does not undo the analysis.
  db.Close();
  ASSERT_TRUE(db.Open(path));
  EXPECT_DOUBLE_EQ(db.FindPath("/m/b.mp3")->bpm, 140.0) << "opened again, the upgraded file is as it was left";
}

TEST(LibraryDatabaseDamageTest, ADamagedFileIsMovedAsideAndRebuilt) {
  testing_support::TempFolder folder;
  const std::string path = folder / "library.db";
  // A run of 'x' has no SQLite header, so the file cannot be read as a database. The stream closes
  // with this statement, before Open.
  std::ofstream(path) << std::string(8192, 'x');
  media::LibraryDatabase db;
  // Open succeeds despite the damage because a new database takes the old file's place; MovedAside
  // tells where the old one went.
  ASSERT_TRUE(db.Open(path));
  ASSERT_FALSE(db.MovedAside().empty());
  EXPECT_TRUE(fs::exists(db.MovedAside()));
  std::ifstream aside(db.MovedAside());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), std::string(8192, 'x')) << "kept as it was";
  media::LibraryTrack track;
  track.path = "/a.mp3";
  track.title = "Fresh";
  // The replacement has to work in full: the insert and the search after it need both the tracks
  // table and its index.
  EXPECT_TRUE(db.Upsert(track));
  EXPECT_EQ(db.Count("fresh"), 1);
}

}  // namespace
