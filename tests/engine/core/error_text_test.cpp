#include "engine/core/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>

namespace {

// Worker threads (saves, downloads) and the main thread ask at the same time; each gets the text
// of its own number, also for numbers the library knows no name for.
TEST(ErrorTextTest, EachThreadGetsTheTextOfItsOwnNumber) {
  EXPECT_EQ(engine::ErrorText(ENOENT), "No such file or directory");
  auto ask = [](int error, const std::string& expected, bool& same) {
    same = true;
    for (int i = 0; i < 2000; ++i) same = same && engine::ErrorText(error) == expected;
  };
  bool sameA = false, sameB = false;
  std::thread a(ask, 7001, "Unknown error 7001", std::ref(sameA));
  std::thread b(ask, 7002, "Unknown error 7002", std::ref(sameB));
  a.join();
  b.join();
  EXPECT_TRUE(sameA);
  EXPECT_TRUE(sameB);
}

}  // namespace
