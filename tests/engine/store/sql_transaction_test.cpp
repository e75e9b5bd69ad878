// The transaction object: what it commits stays, what it leaves (an early return, an exception)
// is rolled back, and another connection never sees a half-written transaction.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/store/sql_database.h"

namespace {

namespace fs = std::filesystem;
using engine::SqlDatabase;
using engine::SqlTransaction;

// Checks transactions from both sides: the tests write through db_ and read back through a second,
// read-only connection, so Values() reports what has been committed, not what is pending. Each
// test starts with an empty rows table. Whatever opens, ends or fails to open a transaction is
// judged by active(), by the result of Commit() and by the list of values the other connection
// then sees.
class SqlTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. Tests in one process share
    // the path, so TearDown has to delete it or the next CREATE TABLE would find the table already
    // there.
    folder_ = fs::temp_directory_path() / ("twindeck-sql-transaction-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    path_ = (folder_ / "store.db").string();
    ASSERT_TRUE(db_.Open(path_));
    ASSERT_TRUE(db_.Exec("CREATE TABLE rows (value INTEGER NOT NULL)"));
  }
  void TearDown() override {
    db_.Close();
    fs::remove_all(folder_);
  }
  void Insert(std::int64_t value) {
    auto insert = db_.Prepare("INSERT INTO rows (value) VALUES (?1)");
    ASSERT_TRUE(insert.Bind(1, value).Run());
  }
  // Read through a second connection, as another process would.
  std::string Values() {
    SqlDatabase other;
    EXPECT_TRUE(other.Connect(path_, SqlDatabase::Mode::ReadOnly));
    // With no rows group_concat gives NULL, which the tests expect as "". The "?" appears when
    // QueryText returns no value, so that case can't pass for an empty table.
    return other.QueryText("SELECT group_concat(value, ',') FROM (SELECT value FROM rows ORDER BY value)")
        .value_or("?");
  }

  fs::path folder_;
  std::string path_;
  SqlDatabase db_;
};

TEST_F(SqlTransactionTest, CommitKeepsAndLeavingWithoutCommitRollsBack) {
  {
    SqlTransaction transaction(db_);
    ASSERT_TRUE(transaction.active());
    Insert(1);
    Insert(2);
    EXPECT_EQ(Values(), "") << "nothing shows before the commit";
    EXPECT_TRUE(transaction.Commit());
    EXPECT_FALSE(transaction.active());
    EXPECT_FALSE(transaction.Commit()) << "a second commit has nothing to commit";
  }
  EXPECT_EQ(Values(), "1,2");
  {
    SqlTransaction transaction(db_);
    Insert(3);
  }  // an early return
  EXPECT_EQ(Values(), "1,2");
  {
    SqlTransaction transaction(db_);
    Insert(4);
    transaction.Rollback();
    EXPECT_FALSE(transaction.Commit());
  }
  EXPECT_EQ(Values(), "1,2");
  // The connection is free for the next transaction after each of those.
  SqlTransaction next(db_);
  EXPECT_TRUE(next.active());
}

TEST_F(SqlTransactionTest, AnExceptionRollsBack) {
  EXPECT_THROW(
      {
        SqlTransaction transaction(db_);
        Insert(7);
        throw std::runtime_error("failed half-way");
      },
      std::runtime_error);
  EXPECT_EQ(Values(), "");
  // This can only begin if unwinding ended the transaction that held 7; the final "8" shows that 7
  // wasn't carried into this commit.
  SqlTransaction next(db_);
  Insert(8);
  EXPECT_TRUE(next.Commit());
  EXPECT_EQ(Values(), "8");
}

TEST_F(SqlTransactionTest, NotBegunWhenClosedOrAlreadyInsideOne) {
  SqlTransaction outer(db_);
  ASSERT_TRUE(outer.active());
  SqlTransaction inner(db_);
  EXPECT_FALSE(inner.active());
  EXPECT_FALSE(inner.Commit());
  EXPECT_TRUE(outer.active()) << "the failed inner one leaves the outer one alone";
  // The inner object is still in scope, yet 5 belongs to the outer transaction, whose commit must
  // publish it.
  Insert(5);
  EXPECT_TRUE(outer.Commit());
  EXPECT_EQ(Values(), "5");

  SqlDatabase closed;
  SqlTransaction none(closed);
  EXPECT_FALSE(none.active());
}

}  // namespace
