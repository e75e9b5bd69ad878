/*
 * Checks the connectivity probe against loopback servers, first directly and then through the
 * native service. The probe tests advance a simulated clock frame by frame and hand it to Tick,
 * while short real pauses let the server's threads answer. Results arrive through the probe's
 * callback and are collected in a vector. Waits for a server thread use a wall-clock deadline, so
 * a lost answer fails the test instead of hanging it.
 */
#include "native/internet_probe.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "engine/web/local_server.h"
#include "engine/web/web_system.h"
#include "native/native_fixture.h"
#include "support/world.h"

namespace native_test {
namespace {

// A loopback server that counts requests and how many were in its handlers at once.
class CountingServer {
 public:
  // Routes are added before Start, so that no request can meet a server without them.
  CountingServer() {
    server.routes().Get("/ok", [this](const httplib::Request&, httplib::Response& res) { Handle(res, 200); });
    server.routes().Get("/missing", [this](const httplib::Request&, httplib::Response& res) { Handle(res, 404); });
    server.routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the wait, so a test can tell that a request is being held at the gate.
      ++entered;
      gate.Wait();
      Handle(res, 200);
    });
    server.Start();
  }
  // Runs before the members are destroyed. A /slow handler still waiting at the gate would
  // otherwise block the server's shutdown.
  ~CountingServer() { gate.Open(); }

  web_test::Gate gate;
  std::atomic<int> entered{0};  // slow requests that reached their handler
  std::atomic<int> requests{0};
  std::atomic<int> active{0};
  std::atomic<int> maxActive{0};
  // Last, so that it is stopped first: its handler threads use everything above.
  web_test::LocalServer server;

 private:
  void Handle(httplib::Response& res, int status) {
    const int now = ++active;
    int seen = maxActive.load();
    // Raises the maximum without a lock. A failed exchange reloads seen, so with now at 2 the loop
    // ends once 2 is stored or another thread has stored 2 or more.
    while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {
    }
    // Counts answers rather than arrivals: a request held at the gate is not included yet.
    ++requests;
    res.status = status;
    res.set_content("ok", "text/plain");
    --active;
  }
};

// A port on which nothing listens.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is zero, so the system picks a free one and getsockname reads it back. The
  // socket never listens, and after the close a connection to that port is refused.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << "no port to bind";
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class InternetProbeTest : public ::testing::Test {
 protected:
  InternetProbeTest() : probe([this](bool online) { results.push_back(online); }) {
    web = &world.engine().AddSystem(std::make_unique<engine::WebSystem>());
    probe.timeoutMs = 400;
  }
  // Frames of `seconds` frame time, each with a short real pause so that loopback answers arrive.
  void Run(double seconds) {
    // Rounding keeps a quotient just below a whole number from losing a frame: 5 s of 1/60 s
    // frames must give 300, not 299.
    const int frames = static_cast<int>(std::lround(seconds / world.FrameSeconds()));
    for (int i = 0; i < frames; ++i) Frame();
  }
  void Frame() {
    world.Step();
    now += world.FrameSeconds();
    // The probe learns the time from this argument, so its repeat interval follows simulated
    // frames, not real time.
    probe.Tick(now);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  // Frames until what the loopback server's threads do has happened, on a wall-clock deadline.
  bool RunUntilAnswered(std::size_t count) {
    return FramesUntil([&] { return results.size() >= count; });
  }
  bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) Frame();
    // Asked once more, so that success in the very last frame counts even if the deadline has
    // passed.
    return done();
  }

  testing_support::World world;
  engine::WebSystem* web = nullptr;
  native::InternetProbe probe;
  std::vector<bool> results;
  double now = 0;
};

TEST_F(InternetProbeTest, OnlyATwoHundredAnswerInTimeIsOnline) {
  CountingServer s;
  struct Case {
    std::string url;
    bool online;
  } cases[] = {
      {s.server.Url("/ok"), true},
      {s.server.Url("/missing"), false},
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", false},
      {s.server.Url("/slow"), false},  // slower than the 400 ms time-out
  };
  for (const auto& c : cases) {
    results.clear();
    probe.Check(c.url);
    ASSERT_TRUE(RunUntilAnswered(1)) << c.url;
    // Comparing the whole vector also catches a second answer to the same check.
    EXPECT_EQ(results, std::vector<bool>{c.online}) << c.url;
  }
}

TEST_F(InternetProbeTest, FileAndOtherAddressesAreRefusedWithoutARequest) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "/etc/passwd", ""}) {
    results.clear();
    probe.Check(url);
    // No server is involved, so two frames are enough. A refusal still yields exactly one false,
    // and nobody is left waiting for an answer.
    Frame();
    Frame();
    EXPECT_EQ(results, std::vector<bool>{false}) << url;
    EXPECT_FALSE(probe.inFlight());
  }
}

TEST_F(InternetProbeTest, RepeatsEverySecondAtMostOneInFlightAndNothingAfterStop) {
  CountingServer s;
  probe.Start(s.server.Url("/ok"), 0);  // clamped to 1 s
  EXPECT_DOUBLE_EQ(probe.intervalSeconds(), 1.0);
  probe.Check(s.server.Url("/ok"));  // asked while the repeating probe runs: answered by it
  Run(5.0);
  // With a 1 s interval, probes fall at about 0, 1, 2, 3 and 4 s, and one at 5 s may or may not
  // fit in.
  EXPECT_GE(s.requests.load(), 5);
  EXPECT_LE(s.requests.load(), 6);
  EXPECT_EQ(s.maxActive.load(), 1);
  // One result for each request: the extra Check neither sends a request nor adds a result.
  EXPECT_EQ(results.size(), static_cast<std::size_t>(s.requests.load()));

  probe.Stop();
  const int before = s.requests.load();
  Run(3.0);
  EXPECT_EQ(s.requests.load(), before);
}

TEST_F(InternetProbeTest, StopAbortsTheProbeInFlightAndDropsItsResult) {
  CountingServer s;
  // Well above the fixture's 400 ms, so that the probe is still waiting when Stop is called and
  // does not end by its own time-out.
  probe.timeoutMs = 5000;
  probe.Start(s.server.Url("/slow"), 1);
  ASSERT_TRUE(FramesUntil([&] { return s.entered.load() > 0; }));
  ASSERT_TRUE(probe.inFlight());
  probe.Stop();
  EXPECT_FALSE(probe.inFlight());
  // Lets the held handler send its answer after the stop. The following 2 s give a late result
  // time to show up if it were not dropped.
  s.gate.Open();
  Run(2.0);
  EXPECT_TRUE(results.empty());
}

using InternetServiceTest = NativeFixture;

TEST_F(InternetServiceTest, EachProbeIsAnsweredAsAConnectivityMessage) {
  StartApp();
  world->engine().AddSystem(std::make_unique<engine::WebSystem>());
  CountingServer s;
  Listen("internet");
  Call("checkInternetAccess", s.server.Url("/ok"));
  // Each answer is awaited before the next question, which fixes the order of the first two
  // messages.
  ASSERT_TRUE(StepUntil([&] { return log->Count("onInternetConnection") == 1; }));
  Call("checkInternetAccess", "file:///etc/hostname");
  ASSERT_TRUE(StepUntil([&] { return log->Count("onInternetConnection") == 2; }));
  EXPECT_EQ(log->messages[0].text, "true");
  EXPECT_EQ(log->messages[1].text, "false");
  Call("startInternetChecking", s.server.Url("/ok"), std::int32_t{1});
  // The one-off check already gave one "true", so the second comes from the repeating probe.
  ASSERT_TRUE(StepUntil([&] { return log->Count("onInternetConnection", "true") == 2; }));
  Call("stopInternetChecking");
  EXPECT_FALSE(service->internet().repeating());
}

}  // namespace
}  // namespace native_test
