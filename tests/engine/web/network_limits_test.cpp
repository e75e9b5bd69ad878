#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "engine/web/http_client.h"
#include "engine/web/web_fetch.h"
#include "engine/web/web_system.h"
#include "frame_steps.h"
#include "support/hostile_server.h"
#include "support/temp_folder.h"

namespace {

using engine::HttpRequest;
using testing_support::HostileServer;
using Clock = std::chrono::steady_clock;

HttpRequest Limited(const std::string& url, std::uint64_t cap = 256 * 1024) {
  HttpRequest request;
  request.url = url;
  request.stallSeconds = 1;
  request.maxBodyBytes = cap;
  return request;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every hostile answer ends within its limits with an error, and no more than the cap is kept.
TEST(HttpClientLimitsTest, HostileAnswersEndWithAnErrorWithinTheirLimits) {
  struct Case {
    const char* name;
    HostileServer::Mode mode;
    std::uint64_t announced;
    const char* errorPart;
  };
  const Case cases[] = {
      {"stall", HostileServer::Mode::Stall, 0, "too slow"},
      {"trickle", HostileServer::Mode::Trickle, 0, "too slow"},
      {"endless", HostileServer::Mode::Endless, 0, "larger than its limit of 262144"},
      {"huge announced", HostileServer::Mode::LieAboutLength, 1ull << 30, "larger than its limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileServer server(c.mode, c.announced);
    const auto start = Clock::now();
    const auto response = engine::HttpClient().Send(Limited(server.Url("/info.json")));
    EXPECT_LT(SecondsSince(start), 3.0);
    EXPECT_NE(response.error.find(c.errorPart), std::string::npos) << response.error;
    EXPECT_LE(response.body.size(), 256u * 1024);
    EXPECT_LT(response.body.capacity(), 1u << 20);
  }
}

TEST(HttpClientLimitsStopTest, AStopEndsATransferThatReceivesNothing) {
  HostileServer server(HostileServer::Mode::Stall);
  std::atomic<bool> stop{false};
  HttpRequest request = Limited(server.Url("/file"));
  request.stallSeconds = 60;
  request.cancel = &stop;
  auto done = std::async(std::launch::async, [&] { return engine::HttpClient().Send(request); });
  while (server.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto stoppedAt = Clock::now();
  stop = true;
  ASSERT_EQ(done.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  EXPECT_LT(SecondsSince(stoppedAt), 0.5);
  EXPECT_EQ(done.get().error, "Request aborted");
}

TEST(HttpClientLimitsAnnouncedTest, ABodyLongerThanAnnouncedIsCutAtItsLength) {
  HostileServer server(HostileServer::Mode::LieAboutLength, 1000);
  const auto response = engine::HttpClient().Send(Limited(server.Url("/x")));
  EXPECT_EQ(response.body.size(), 1000u);
}

class WebFetchLimitsTest : public ::testing::Test {
 protected:
  engine::WebSystem web_;
};

TEST_F(WebFetchLimitsTest, StalledAndEndlessFetchesEndWithAnError) {
  HostileServer stalled(HostileServer::Mode::Stall);
  HostileServer endless(HostileServer::Mode::Endless);
  engine::WebFetch silent(Limited(stalled.Url("/info.json")));
  engine::WebFetch flood(Limited(endless.Url("/info.json")));
  ASSERT_TRUE(web_test::StepFramesUntil(web_, [&] { return silent.isDone() && flood.isDone(); }));
  EXPECT_NE(silent.error().find("too slow"), std::string::npos) << silent.error();
  EXPECT_NE(flood.error().find("larger than its limit"), std::string::npos) << flood.error();
  EXPECT_LE(flood.text().size(), 256u * 1024);
}

TEST_F(WebFetchLimitsTest, AFileDownloadStopsAtItsCapAndCountsBytesWithoutALength) {
  testing_support::TempFolder folder;
  const std::string path = folder.path() + "/package.part";
  HostileServer endless(HostileServer::Mode::Endless);
  auto fetch = engine::WebFetch::ToFile(Limited(endless.Url("/package"), 1 << 20), path);
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, fetch));
  EXPECT_NE(fetch.error().find("larger than its limit of 1048576"), std::string::npos) << fetch.error();
  EXPECT_LE(std::filesystem::file_size(path), 1u << 20);

  HostileServer trickle(HostileServer::Mode::Trickle);
  trickle.trickleIntervalMs = 20;
  HttpRequest slow = Limited(trickle.Url("/package"));
  slow.stallSeconds = 5;
  auto counted = engine::WebFetch::ToFile(slow, path);
  ASSERT_TRUE(web_test::StepFramesUntil(web_, [&] { return counted.bytesReceived() >= 3; }));
  EXPECT_EQ(counted.progress(), 0);
  // The aborted worker ends at once and is taken back.
  counted.Abort();
  EXPECT_TRUE(web_test::StepFramesUntil(web_, [] { return engine::WebSystem::BusyWorkers() == 0; }));
}

// A FIFO would block the reading worker until a writer came; a device would never end.
TEST_F(WebFetchLimitsTest, ALocalAddressThatIsNoRegularFileIsRefused) {
  testing_support::TempFolder folder;
  const std::string fifo = folder.path() + "/info.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    engine::WebFetch fetch("file://" + path);
    ASSERT_TRUE(web_test::StepFramesUntilDone(web_, fetch));
    EXPECT_EQ(fetch.error(), "Couldn't read a file:// file: " + path + " is not a regular file");
  }
}

// A full disk says so, with the file it could not write.
TEST_F(WebFetchLimitsTest, AFullDiskIsReportedAsSuch) {
  HostileServer server(HostileServer::Mode::Stall);
  server.Serve("/package", std::string(100000, 'p'));
  auto fetch = engine::WebFetch::ToFile(Limited(server.Url("/package")), "/dev/full");
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, fetch));
  EXPECT_EQ(fetch.error(), "no space left on the device (/dev/full)");
}

}  // namespace
