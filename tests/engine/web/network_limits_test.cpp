#include <gtest/gtest.h>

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

struct HostileCase {
  const char* name;
  HostileServer::Mode mode;
  std::uint64_t announced;
  const char* errorPart;
};

class HttpClientLimitsTest : public ::testing::TestWithParam<HostileCase> {};

// Every hostile answer ends within its limits with an error, and no more than the cap is kept.
TEST_P(HttpClientLimitsTest, EndsWithAnErrorWithinItsLimits) {
  HostileServer server(GetParam().mode, GetParam().announced);
  const auto start = Clock::now();
  const auto response = engine::HttpClient().Send(Limited(server.Url("/info.json")));
  EXPECT_LT(SecondsSince(start), 4.0);
  EXPECT_NE(response.error.find(GetParam().errorPart), std::string::npos) << response.error;
  EXPECT_LE(response.body.size(), 256u * 1024);
  EXPECT_LT(response.body.capacity(), 1u << 20);
}

INSTANTIATE_TEST_SUITE_P(Modes, HttpClientLimitsTest,
                         ::testing::Values(HostileCase{"Stall", HostileServer::Mode::Stall, 0, "too slow"},
                                           HostileCase{"Trickle", HostileServer::Mode::Trickle, 0, "too slow"},
                                           HostileCase{"Endless", HostileServer::Mode::Endless, 0,
                                                       "larger than its limit of 262144"},
                                           HostileCase{"HugeAnnounced", HostileServer::Mode::LieAboutLength, 1ull << 30,
                                                       "larger than its limit"}),
                         [](const auto& info) { return std::string(info.param.name); });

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
}

}  // namespace
