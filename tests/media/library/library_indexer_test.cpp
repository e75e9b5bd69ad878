/*
 * Scans a folder of twenty tagged WAV files into a database and checks what the indexer reports
 * and stores. A second connection to the same database file reads the rows, after the scan in one
 * test and while it runs in the other. Start returns while the scan may still be going, so Wait
 * comes before the counts and the result are read.
 */
#include "media/library/library_indexer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/tagged_wav.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class LibraryIndexerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(music);
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(
          testing_support::WriteTaggedWav(music + "/" + std::to_string(i) + ".wav", {"Track " + std::to_string(i)}));
  }
  testing_support::TempFolder folder;
  std::string music = folder / "music";
  std::string database = folder / "library.db";
};

TEST_F(LibraryIndexerTest, ScansOnItsWorkerAndReportsOnce) {
  media::LibraryIndexer indexer;
  ASSERT_TRUE(indexer.Start(database, {music}));
  indexer.Wait();
  EXPECT_FALSE(indexer.Running());
  EXPECT_EQ(indexer.Done(), 20);
  EXPECT_EQ(indexer.Total(), 20);
  const auto result = indexer.TakeResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->added, 20);
  EXPECT_FALSE(indexer.TakeResult()) << "taken once";

  media::LibraryDatabase reader;  // the panel's own connection
  ASSERT_TRUE(reader.Open(database));
  EXPECT_EQ(reader.Count("track"), 20);

  // No file changed since the first scan, so the same indexer, started again, counts all 20 as
  // unchanged.
  ASSERT_TRUE(indexer.Start(database, {music}));
  indexer.Wait();
  EXPECT_EQ(indexer.TakeResult()->unchanged, 20);
}

TEST_F(LibraryIndexerTest, ReadersMeetTheWorkerAndCancelEndsIt) {
  media::LibraryDatabase reader;
  ASSERT_TRUE(reader.Open(database));
  {
    media::LibraryIndexer indexer;
    ASSERT_TRUE(indexer.Start(database, {music}));
    EXPECT_FALSE(indexer.Start(database, {music})) << "one scan at a time";
    while (indexer.Running()) reader.Find("track", media::LibrarySort::Bpm, false, 0, 10);
    ASSERT_TRUE(indexer.Start(database, {music}));
    indexer.Cancel();
    EXPECT_FALSE(indexer.Running());
    ASSERT_TRUE(indexer.Start(database, {music}));
  }  // the destructor cancels and joins
  // The first scan ran to its end in the loop above, so all 20 rows are there however early the
  // later two are cut off.
  EXPECT_EQ(reader.Count(""), 20);
}

}  // namespace
