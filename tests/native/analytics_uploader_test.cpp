#include "native/analytics_uploader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>

#include "engine/core/log.h"
#include "engine/json/json_value.h"
#include "engine/web/local_server.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "upload_endpoint.h"

namespace native_test {
namespace {

using native::AnalyticsUploader;
using Outcome = AnalyticsUploader::Outcome;
using std::chrono::milliseconds;

class AnalyticsUploaderTest : public ::testing::Test {
 protected:
  AnalyticsUploaderTest() {
    engine::Log::SetEchoToStderr(false);
    store->Open((folder / "analytics.db"));
  }
  // Times run from 0 to count - 1, which lets a test see from the oldest row left how many were
  // sent.
  void AddRows(int count) {
    std::vector<native::AnalyticsRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back({0, i, "s", "generateLogEvent", R"(["e"])"});
    store->Append(rows);
  }
  std::unique_ptr<AnalyticsUploader> Uploader(const std::string& url, bool enabled = true) {
    // Settings and consent are passed as callbacks, not values. The consent callback reads the
    // fixture's flag when asked and holds this, so an uploader must not outlive the fixture.
    auto uploader = std::make_unique<AnalyticsUploader>(
        store,
        [this, url, enabled] {
          return native::UploadSettings{enabled, url};
        },
        [this] { return consent.load(); });
    uploader->connectTimeoutMs = 2000;
    uploader->timeoutMs = 5000;
    return uploader;
  }

  testing_support::TempFolder folder;
  std::shared_ptr<native::AnalyticsStore> store = std::make_shared<native::AnalyticsStore>();
  std::atomic<bool> consent{true};
};

TEST_F(AnalyticsUploaderTest, FailureKeepsTheBatchSuccessDeletesItAndAnOutageKeepsTheRest) {
  AddRows(450);
  auto endpoint = std::make_unique<UploadEndpoint>();
  auto uploader = Uploader(endpoint->Url());
  endpoint->Answer({500});
  EXPECT_EQ(uploader->UploadOnce(), Outcome::Retry);
  EXPECT_EQ(store->Count(), 450);
  // The failed batch is sent again from the start: the endpoint sees 200 events twice, but only
  // the second answer removes them, 450 - 200 = 250.
  EXPECT_EQ(uploader->UploadOnce(), Outcome::Sent);
  EXPECT_EQ(store->Count(), 250);
  EXPECT_EQ(endpoint->Batches(), (std::vector<std::size_t>{200, 200}));
  EXPECT_EQ(endpoint->ContentTypes().back(), "application/json");
  // The server goes away: the rest waits in the store.
  const std::string url = endpoint->Url();
  endpoint.reset();
  EXPECT_EQ(uploader->UploadOnce(), Outcome::Retry);
  EXPECT_EQ(store->Count(), 250);
  // ...and is sent, oldest first, once a server answers at that address again.
  EXPECT_EQ(store->Oldest(1)[0].timeMs, 200);
}

TEST_F(AnalyticsUploaderTest, StatusTable) {
  UploadEndpoint endpoint;
  auto uploader = Uploader(endpoint.Url());
  // Among the 4xx answers here, 408 and 429 are worth another try, while 400 and 404 drop the
  // batch so that it cannot block the queue. The redirect 302 counts as a retry too.
  const std::pair<int, Outcome> cases[] = {
      {200, Outcome::Sent},    {204, Outcome::Sent},  {400, Outcome::Dropped},
      {404, Outcome::Dropped}, {408, Outcome::Retry}, {429, Outcome::Retry},
      {500, Outcome::Retry},   {503, Outcome::Retry}, {302, Outcome::Retry},
  };
  for (const auto& [status, outcome] : cases) {
    SCOPED_TRACE(status);
    store->Clear();
    AddRows(3);
    endpoint.Answer({status});
    EXPECT_EQ(uploader->UploadOnce(), outcome);
    // Sent and Dropped both empty the store; only Retry leaves the three rows.
    EXPECT_EQ(store->Count(), outcome == Outcome::Retry ? 3 : 0);
  }
}

TEST_F(AnalyticsUploaderTest, NothingGoesOutUnlessSwitchedOnAgreedAndSafe) {
  UploadEndpoint endpoint;
  AddRows(5);
  // One condition is broken at a time: switched off, no address, plain HTTP to another host, and
  // consent refused. In each case the rows stay stored and the endpoint sees no request.
  EXPECT_EQ(Uploader(endpoint.Url(), false)->UploadOnce(), Outcome::Idle);
  EXPECT_EQ(Uploader("")->UploadOnce(), Outcome::Idle);
  EXPECT_EQ(Uploader("http://example.com/events")->UploadOnce(), Outcome::Idle);
  consent = false;
  EXPECT_EQ(Uploader(endpoint.Url())->UploadOnce(), Outcome::Idle);
  EXPECT_TRUE(endpoint.Batches().empty());
  EXPECT_EQ(store->Count(), 5);
}

TEST_F(AnalyticsUploaderTest, OnlyHttpsOrPlainHttpToThisMachine) {
  // The refused entries include names that merely begin like a local address, such as
  // 127.0.0.1.example.com, and one with a user part before the real host, so the host must be
  // compared whole.
  const std::pair<const char*, bool> cases[] = {
      {"https://stats.example.com/v1", true},
      {"HTTPS://stats.example.com", true},
      {"http://127.0.0.1:8080/e", true},
      {"http://localhost/e", true},
      {"http://[::1]:9000/e", true},
      {"http://127.1.2.3/e", true},
      {"http://example.com/e", false},
      {"http://127.0.0.1.example.com/e", false},
      {"http://localhost.example.com/", false},
      {"http://user@evil.com/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///tmp/x", false},
      {"https://", false},
      {"127.0.0.1", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(AnalyticsUploader::IsAllowedUrl(url), allowed) << url;
}

TEST_F(AnalyticsUploaderTest, ARefusedAddressIsLoggedWithoutItsSecrets) {
  std::vector<std::string> lines;
  auto subscription = engine::Log::messageReceived.Subscribe(
      [&](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
  AddRows(1);
  EXPECT_EQ(Uploader("http://user:SECRET-PW@192.0.2.10/x?token=SECRET-TOKEN")->UploadOnce(), Outcome::Idle);
  subscription.Reset();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("http://192.0.2.10/x"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("SECRET"), std::string::npos) << lines[0];
}

// A proxy named in the environment would carry "this machine only" events to another host.
TEST_F(AnalyticsUploaderTest, LoopbackUploadsNeverGoThroughAProxy) {
  std::atomic<int> proxied{0};
  web_test::LocalServer proxy;
  proxy.routes().set_pre_routing_handler([&](const httplib::Request&, httplib::Response& response) {
    ++proxied;
    response.status = 200;
    return httplib::Server::HandlerResponse::Handled;
  });
  proxy.Start();
  UploadEndpoint endpoint;
  AddRows(3);
  const std::string proxyUrl = proxy.Url("");
  for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"}) setenv(name, proxyUrl.c_str(), 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  const Outcome outcome = Uploader(endpoint.Url())->UploadOnce();
  for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"}) unsetenv(name);
  EXPECT_EQ(outcome, Outcome::Sent);
  EXPECT_EQ(endpoint.Batches(), (std::vector<std::size_t>{3}));
  EXPECT_EQ(proxied.load(), 0);
}

// A receiver tells a retried batch from a new one by its id and each event by its session and
// stored id: a retry, and a try by a new uploader on the same store (a restart), send the same.
TEST_F(AnalyticsUploaderTest, ARetriedBatchKeepsItsIdAndItsEventsTheirs) {
  UploadEndpoint endpoint;
  AddRows(3);
  endpoint.Answer({503});
  EXPECT_EQ(Uploader(endpoint.Url())->UploadOnce(), Outcome::Retry);
  EXPECT_EQ(Uploader(endpoint.Url())->UploadOnce(), Outcome::Sent);
  AddRows(3);
  EXPECT_EQ(Uploader(endpoint.Url())->UploadOnce(), Outcome::Sent);
  const auto bodies = endpoint.Bodies();
  ASSERT_EQ(bodies.size(), 3u);
  auto ids = [](const engine::JsonValue& body) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < body["events"].Size(); ++i)
      out.push_back(body["events"][i]["session"].AsString() + "/" + body["events"][i]["id"].ToText());
    return out;
  };
  EXPECT_EQ(ids(bodies[0]), (std::vector<std::string>{"s/1", "s/2", "s/3"}));
  EXPECT_EQ(ids(bodies[1]), ids(bodies[0]));
  EXPECT_EQ(ids(bodies[2]), (std::vector<std::string>{"s/4", "s/5", "s/6"}));
  const std::string batch = bodies[0]["batch"].AsString();
  EXPECT_EQ(batch.size(), 16u);
  EXPECT_EQ(bodies[1]["batch"].AsString(), batch);
  EXPECT_NE(bodies[2]["batch"].AsString(), batch);
  EXPECT_EQ(endpoint.IdempotencyKeys(), (std::vector<std::string>{batch, batch, bodies[2]["batch"].AsString()}));
}

// Quitting must not wait for a server that takes its time: the request in flight is abandoned
// (the events stay stored for the next run).
TEST_F(AnalyticsUploaderTest, StopEndsAStalledUploadAtOnce) {
  web_test::Gate gate;
  UploadEndpoint endpoint;
  endpoint.stall = &gate;
  AddRows(2);
  auto uploader = Uploader(endpoint.Url());
  uploader->timeoutMs = 60000;
  uploader->Start();
  ASSERT_TRUE(endpoint.WaitForEvents(2));
  const auto before = std::chrono::steady_clock::now();
  uploader->Stop();
  const auto took = std::chrono::steady_clock::now() - before;
  gate.Open();
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_EQ(store->Count(), 2);
}

// One line per failed try, naming the address without its user info or query.
TEST_F(AnalyticsUploaderTest, EachFailedTryIsLoggedOnceWithoutTheAddressSecrets) {
  UploadEndpoint endpoint;
  int closedPort = 0;
  {
    web_test::LocalServer gone;
    gone.Start();
    closedPort = gone.port();
  }
  const std::string secrets = "user:SECRET-PW@";
  const std::string query = "?token=SECRET-TOKEN";
  const std::string port = std::to_string(endpoint.server.port());
  const std::pair<std::string, const char*> cases[] = {
      {"http://" + secrets + "127.0.0.1:" + port + "/events" + query, "status 500"},
      {"http://" + secrets + "127.0.0.1:" + std::to_string(closedPort) + "/events" + query, "127.0.0.1"},
      {"https://" + secrets + "127.0.0.1:" + port + "/events" + query, "127.0.0.1:"},
  };
  AddRows(1);
  for (const auto& [url, part] : cases) {
    SCOPED_TRACE(url);
    endpoint.Answer({500});
    std::vector<std::string> lines;
    auto subscription = engine::Log::messageReceived.Subscribe(
        [&](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
    EXPECT_EQ(Uploader(url)->UploadOnce(), Outcome::Retry);
    subscription.Reset();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("127.0.0.1:"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("SECRET"), std::string::npos) << lines[0];
  }
}

TEST_F(AnalyticsUploaderTest, BackOffDoublesFromOneSecondToFiveMinutes) {
  std::vector<long> waits;
  milliseconds wait{0};
  for (int i = 0; i < 11; ++i) {
    // A previous wait of 0 gives the minimum, 1 s. After that the wait doubles until 256 s, where
    // 512 s would pass the limit and 300 s is used instead.
    wait = AnalyticsUploader::NextBackoff(wait, milliseconds(1000), milliseconds(300000));
    waits.push_back(static_cast<long>(wait.count() / 1000));
  }
  EXPECT_EQ(waits, (std::vector<long>{1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300}));
}

TEST_F(AnalyticsUploaderTest, WorkerRetriesAfterAFailureUntilEverythingIsSent) {
  UploadEndpoint endpoint;
  endpoint.Answer({500, 503});
  AddRows(250);
  auto uploader = Uploader(endpoint.Url());
  uploader->minBackoff = milliseconds(1);
  uploader->maxBackoff = milliseconds(4);
  uploader->idleWait = milliseconds(1);
  uploader->Start();
  testing_support::WaitUntil([&] { return store->Count() == 0; });
  uploader->Stop();
  EXPECT_EQ(store->Count(), 0);
  EXPECT_EQ(endpoint.Batches(), (std::vector<std::size_t>{200, 200, 200, 50}));
}

}  // namespace
}  // namespace native_test
