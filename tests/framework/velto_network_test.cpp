/*
 * Runs text requests, file downloads and posts against a local HTTP server whose routes answer
 * well, badly, late or in part. Text requests report failure as an empty string plus one event,
 * which the fixture counts, while failed downloads and posts throw. Two gates let a test hold a
 * response at a known point, and servers with hostile modes cover peers that stall or never stop
 * sending. Timeout, size cap and reachability source are static state shared between tests, so
 * changed values are put back.
 */
#include "framework/velto_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/web/local_server.h"
#include "engine/web/web_system.h"
#include "support/hostile_server.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;
using framework::VeltoNetwork;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class VeltoNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEchoToStderr(false);
    folder = fs::temp_directory_path() / ("velto-network-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    errors = VeltoNetwork::ErrorWebDownload.Subscribe([this] { ++errorEvents; });
    server.routes().Get("/text", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("hello " + req.get_param_value("who") + " " + req.get_header_value("User-Agent"), "text/plain");
    });
    server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    // The target /text would answer with success, so a client that followed the redirect would be
    // noticed.
    server.routes().Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    // Holds the answer until the gate opens. The timeout test leaves it closed until TearDown, so
    // the response cannot arrive first.
    server.routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      gate.Wait();
      res.set_content("late", "text/plain");
    });
    server.routes().Get("/big", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(big, "application/octet-stream");
    });
    // Announces 2 MiB, sends 1 MiB and hangs up.
    server.routes().Get("/short", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(2 << 20, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
        // Blocks are 64 KiB, so sixteen of them reach 1 MiB. The next call sees offset 1048576 and
        // returns false, which ends the body short of the announced length.
        if (offset >= (1u << 20)) return false;
        const std::string block(1 << 16, 'x');
        return sink.write(block.data(), block.size());
      });
    });
    // Sends a block, then waits for the test before every further one.
    server.routes().Get("/stream", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(64 << 20, "application/octet-stream", [this](size_t, size_t, httplib::DataSink& sink) {
        const std::string block(1 << 16, 'y');
        // Counted before the wait, so a count of 2 means that the first block was written and the
        // second is held at the gate.
        blocksSent++;
        if (blocksSent > 1 && !streamGate.Wait()) return false;
        return sink.write(block.data(), block.size());
      });
    });
    server.routes().Post(
        "/echo", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
    server.Start();
  }
  // The gates open first so that a handler still waiting in one can return. Otherwise the server
  // could not finish its threads when the fixture is destroyed.
  void TearDown() override {
    gate.Open();
    streamGate.Open();
    errors.Reset();
    // These settings are static and would carry over into the next test.
    VeltoNetwork::textTimeoutMs = 10000;
    VeltoNetwork::SetReachabilityForTests(nullptr);
    fs::remove_all(folder);
  }
  std::vector<std::string> FilesIn(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path folder;
  std::string big = [] {
    // One byte more than 1 MiB, so the length is no multiple of a power-of-two buffer and a short
    // last piece has to be written as well.
    std::string data((1 << 20) + 1, '\0');
    // Neighbouring bytes differ in a pattern, starting 0, 16, 32, 49, so a dropped or doubled byte
    // shows up in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 131) >> 3);
    return data;
  }();
  web_test::Gate gate, streamGate;
  std::atomic<int> blocksSent{0};
  int errorEvents = 0;
  engine::Subscription errors;
  // Declared last and therefore destroyed first: its handlers use the gates, the counter and the
  // big body, which must outlive it.
  web_test::LocalServer server;
};

TEST_F(VeltoNetworkTest, TextGetAnswersTheBodyOrEmptyWithOneEvent) {
  EXPECT_EQ(VeltoNetwork::GetRequest(server.Url("/text"), "?who=dj"), "hello dj User-Agent=Mozilla/5.0 Firefox/1.0.7");
  EXPECT_EQ(errorEvents, 0);
  // An error status, a redirect (not followed, so not a success) and a refused port.
  int expected = 0;
  for (const std::string& url : {server.Url("/missing"), server.Url("/moved"), std::string("http://127.0.0.1:1/")}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(VeltoNetwork::GetRequest(url, ""), "");
    // The counter is never reset in the loop, so the totals must run 1, 2, 3. A failure that
    // raised two events, or none, breaks the sequence.
    EXPECT_EQ(errorEvents, ++expected);
  }
}

TEST_F(VeltoNetworkTest, TextGetTimesOutOnceWithTheEvent) {
  VeltoNetwork::textTimeoutMs = 200;
  EXPECT_EQ(VeltoNetwork::GetRequest(server.Url("/slow"), ""), "");
  EXPECT_EQ(errorEvents, 1);
}

TEST_F(VeltoNetworkTest, FileDownloadArrivesByteIdenticalAndReplacesTheOldFile) {
  const fs::path target = folder / "package.bin";
  std::ofstream(target) << "old";
  EXPECT_EQ(VeltoNetwork::FileGetRequest(server.Url("/big"), "", target.string()),
            "Downloaded file : " + target.string());
  EXPECT_EQ(ReadFile(target), big);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"package.bin"}) << "no temporary file is left";
}

TEST_F(VeltoNetworkTest, FailedDownloadsLeaveNoFileAndTheOldOneUntouched) {
  // Each path is tried twice, first over an existing file and then with no file there. "/short"
  // matters most, because 1 MiB has arrived before the failure is known.
  for (const char* path : {"/missing", "/short", "/moved"}) {
    SCOPED_TRACE(path);
    const fs::path target = folder / "kept.bin";
    std::ofstream(target) << "old";
    EXPECT_THROW(VeltoNetwork::FileGetRequest(server.Url(path), "", target.string()), framework::VeltoNetworkError);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"kept.bin"});
    fs::remove(target);
    EXPECT_THROW(VeltoNetwork::FileGetRequest(server.Url(path), "", target.string()), framework::VeltoNetworkError);
    EXPECT_TRUE(FilesIn(folder).empty());
  }
}

TEST_F(VeltoNetworkTest, StopFromAnotherThreadAbortsTheTransferAndLeavesNoFile) {
  const fs::path target = folder / "stopped.bin";
  std::string result = "unset";
  std::thread download([&] { result = VeltoNetwork::FileGetRequest(server.Url("/stream"), "", target.string()); });
  while (blocksSent < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // By now one block has been sent and the next is held, so the stop meets a transfer that is
  // under way.
  VeltoNetwork::StopDownload();
  streamGate.Open();  // the next block arrives and the download sees the flag
  download.join();
  // A stopped download returns an empty string instead of throwing. Reading result here needs no
  // lock because the thread has been joined.
  EXPECT_EQ(result, "");
  EXPECT_TRUE(FilesIn(folder).empty());
  EXPECT_FALSE(VeltoNetwork::stopDownload()) << "the next download starts with the flag cleared";
  // 64 MiB in blocks of 64 KiB makes 64 * 16 = 1024 blocks, the count a full transfer would reach.
  EXPECT_LT(blocksSent.load(), 64 * 16) << "the rest of the response is not read";
  EXPECT_EQ(VeltoNetwork::FileGetRequest(server.Url("/big"), "", target.string()),
            "Downloaded file : " + target.string());
}

// The stop needs no arriving byte to be seen: a server that never answers is left at once.
TEST_F(VeltoNetworkTest, StopEndsADownloadThatReceivesNothing) {
  testing_support::HostileServer stalled(testing_support::HostileServer::Mode::Stall);
  const fs::path target = folder / "stalled.bin";
  std::promise<std::string> result;
  std::thread download([&] { result.set_value(VeltoNetwork::FileGetRequest(stalled.Url("/p"), "", target.string())); });
  while (stalled.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  VeltoNetwork::StopDownload();
  auto stopped = result.get_future();
  // Measured before the join, which would wait however long the download took. The result is kept
  // in a bool so that the thread is joined before anything is checked.
  const bool ended = stopped.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  download.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(stopped.get(), "");
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(VeltoNetworkTest, EndlessBodiesFailAtTheirCap) {
  testing_support::HostileServer endless(testing_support::HostileServer::Mode::Endless);
  EXPECT_EQ(VeltoNetwork::GetRequest(endless.Url("/text"), ""), "");
  EXPECT_EQ(errorEvents, 1);
  // The server counts what it sent, not what the client read. The factor of four leaves room for
  // data still in socket buffers when the client gives up.
  EXPECT_LT(endless.bytesSent(), VeltoNetwork::kMaxTextBytes * 4);
  // The cap is shared by later downloads, so the old value is kept and restored below. The check
  // in between is an EXPECT, which lets the test go on to that line even when it fails.
  const auto previous = VeltoNetwork::maxFileBytes.load();
  VeltoNetwork::maxFileBytes = 1 << 20;
  EXPECT_THROW(VeltoNetwork::FileGetRequest(endless.Url("/file"), "", (folder / "f.bin").string()),
               framework::VeltoNetworkError);
  VeltoNetwork::maxFileBytes = previous;
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(VeltoNetworkTest, PostsSendTheFieldsInOrderAndKeepTheAnswer) {
  // "b" stays ahead of "a", so fields are not sorted. In the value, the space becomes %20 and &
  // becomes %26; a bare & would start a new field.
  EXPECT_EQ(VeltoNetwork::PostRequest(server.Url("/echo"), {{"b", "2"}, {"a", "x y&z"}}), "b=2&a=x%20y%26z");
  EXPECT_EQ(VeltoNetwork::postRequestResult(), "b=2&a=x%20y%26z");
  // /missing has a GET route only, so the POST is answered with an error status.
  EXPECT_THROW(VeltoNetwork::PostRequest(server.Url("/missing"), {}), framework::VeltoNetworkError);

  // The asynchronous form runs in the frame loop without blocking it.
  testing_support::World world;
  world.engine().AddSystem(std::make_unique<engine::WebSystem>());
  // An empty component, needed because a coroutine is started on one.
  class Poster : public engine::Component {};
  Poster* poster = nullptr;
  world.Load([&] { poster = &engine::Node::Create("Poster").AddComponent<Poster>(); });
  poster->StartCoroutine(VeltoNetwork::PostRequestAsync(server.Url("/echo"), {{"k", "async"}}));
  // The wait is for the exact new text, so the earlier answer, which is also kept in this static
  // result, cannot end it.
  world.StepUntil([] { return VeltoNetwork::postRequestResult() == "k=async"; });
  EXPECT_EQ(VeltoNetwork::postRequestResult(), "k=async");
}

TEST_F(VeltoNetworkTest, ConnectedFollowsTheDevicesReachability) {
  VeltoNetwork::SetReachabilityForTests([] { return engine::NetworkReachability::NotReachable; });
  EXPECT_FALSE(VeltoNetwork::IsConnected());
  VeltoNetwork::SetReachabilityForTests([] { return engine::NetworkReachability::ReachableViaLocalArea; });
  EXPECT_TRUE(VeltoNetwork::IsConnected());
}

}  // namespace
