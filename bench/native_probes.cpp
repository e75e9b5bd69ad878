// The connectivity probes of the desktop services against loopback servers:
//   hour:      one hour of frame time (60 frames a second) probing every second: the requests the
//              server saw (goal 3600 +- 1), the most it had in flight at once (goal 1) and the
//              growth of the resident set over the hour (goal < 1 MB);
//   blackhole: an address that accepts the connection and never answers, with a 1 s time-out,
//              frames paced at 60 a second: real time from the check to the "false" message
//              (goal <= time-out + 2 frames).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/native/native_class.h"
#include "engine/native/native_messages.h"
#include "engine/web/web_system.h"
#include "native/event_service.h"
#include "native/internet_probe.h"

namespace {

bool g_missed = false;  // a goal was missed: the program exits with status 1

// One simulated frame: the engine's fixed step, the probe's clock and the pacing of the black-hole
// loop all use it, so they agree on 60 frames to a second.
constexpr double kFrame = 1.0 / 60.0;

// The second field of statm counts resident pages, so 2560 pages of 4096 bytes give 10 MB. If the
// file can't be opened, the result is 0.
double RssMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts requests inside the handler, which the server's own threads run while the benchmark
// thread reads the totals; hence the atomics.
struct CountingServer {
  CountingServer() {
    server.Get("/ok", [this](const httplib::Request&, httplib::Response& res) {
      const int now = ++active;
      // Raises the maximum without a lock. A failed exchange reloads `seen`, so the loop ends once
      // this thread has stored `now` or another has stored at least as much: with 1 stored and
      // `now` at 2, it writes 2.
      for (int seen = maxActive.load(); now > seen && !maxActive.compare_exchange_weak(seen, now);) {
      }
      ++requests;
      res.set_content("ok", "text/plain");
      // The response is sent after the handler returns, so a client that waits for its answer
      // before asking again doesn't find this request still counted.
      --active;
    });
    server.set_keep_alive_max_count(1);
    // Binding before the thread starts means `port` is set by the time the constructor returns.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~CountingServer() {
    // Stopping makes the listening call return; without it the join would wait forever.
    server.stop();
    thread.join();
  }
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<int> requests{0}, active{0}, maxActive{0};
};

// Each frame advances engine time by 1/60 s whatever it really took, so a simulated hour needn't
// last an hour.
engine::EngineOptions FixedClock() {
  engine::EngineOptions options;
  options.headless = true;
  options.fixedFrameSeconds = kFrame;
  return options;
}

void BM_ProbeHour(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  for (auto _ : state) {
    engine::Engine engine(FixedClock());
    engine.AddSystem(std::make_unique<engine::WebSystem>());
    engine::SceneManager::SetBuildList({{"Bench", [] {}}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
    CountingServer server;
    long answers = 0;
    // Declared after the server and the counter its callback writes to, so it is destroyed before
    // both.
    native::InternetProbe probe([&](bool) { ++answers; });
    probe.Start("http://127.0.0.1:" + std::to_string(server.port) + "/ok", 1);
    double now = 0;
    double rssAtStart = 0;
    // 216,000 frames, which at one probe every 60 frames makes 3600 requests.
    const long frames = 3600L * 60;
    for (long f = 0; f < frames; ++f) {
      engine.Frame();
      now += kFrame;
      // The probe is handed simulated time that only this loop advances, so its one-second
      // interval passes in 60 frames however fast they run.
      probe.Tick(now);
      // Loopback answers need real time; only frames with a probe in flight wait for them.
      if (probe.inFlight()) std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (f == 60L * 60) rssAtStart = RssMB();  // after the first minute has warmed every pool
    }
    probe.Stop();
    const int requests = server.requests.load();
    // The peak must be exactly 1: 0 would mean that no request arrived, 2 that probes overlapped.
    if (requests < 3599 || requests > 3601 || server.maxActive.load() != 1 || RssMB() - rssAtStart >= 1.0)
      g_missed = true;
    state.counters["requests"] = server.requests.load();
    state.counters["answers"] = static_cast<double>(answers);
    state.counters["max_in_flight"] = server.maxActive.load();
    state.counters["rss_growth_MB"] = RssMB() - rssAtStart;
    std::printf(
        "one hour at a 1 s interval: %d requests (goal 3600 +- 1), at most %d in flight (goal 1), "
        "RSS growth %.2f MB over minutes 1-60 (goal < 1)\n",
        server.requests.load(), server.maxActive.load(), RssMB() - rssAtStart);
  }
}
// One iteration already covers the whole hour; a fixed count keeps the library from repeating it.
BENCHMARK(BM_ProbeHour)->Iterations(1)->Unit(benchmark::kSecond);

// Keeps the service's latest answer for the frame loop to look at.
class Receiver : public engine::Component {
 public:
  bool answered = false;
  std::string text;
  void Awake() override {
    engine::NativeMessages::Register(*this, "onInternetConnection", [this](const std::string& t) {
      answered = true;
      text = t;
    });
  }
};

void BM_BlackHoleOffline(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  for (auto _ : state) {
    // Accepts connections into its backlog and never reads or answers.
    const int hole = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one. Listening without accepting lets the
    // kernel complete the client's connection, so the wait is for a reply, not for a connection.
    if (bind(hole, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(hole, 4) != 0) {
      close(hole);
      state.SkipWithError("no loopback port to listen on");
      break;
    }
    // Reads back the port the system picked, in network byte order.
    socklen_t len = sizeof addr;
    getsockname(hole, reinterpret_cast<sockaddr*>(&addr), &len);

    engine::Engine engine(FixedClock());
    engine.AddSystem(std::make_unique<engine::WebSystem>());
    Receiver* receiver = nullptr;
    // The build function fills `receiver`, so the pointer is usable only after the load has been
    // applied below.
    engine::SceneManager::SetBuildList(
        {{"Bench", [&] { receiver = &engine::Node::Create("VeltoEvents").AddComponent<Receiver>(); }}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
    auto service = native::EventService::Register();
    service->internet().timeoutMs = 1000;
    auto events = engine::NativeClass::Find(native::EventService::kClassName);
    // The first argument must match the name of the node that carries the Receiver.
    events->CallStatic<bool>("addAdListener", "VeltoEvents", "internet");
    const auto start = std::chrono::steady_clock::now();
    events->CallStatic("checkInternetAccess", "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    int frames = 0;
    // Gives up after 600 frames, about 10 s; `text` is then still empty and the goal counts as
    // missed.
    while (!receiver->answered && frames < 600) {
      const auto frameStart = std::chrono::steady_clock::now();
      engine.Frame();
      ++frames;
      // The time-out runs in real time, so frames are paced from their own start to make the frame
      // count comparable with it.
      std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(kFrame));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["offline_after_s"] = seconds;
    state.counters["offline_after_frames"] = frames;
    // A 1 s time-out is 60 frames, so frame 62 passes and 63 misses. The measured seconds are only
    // reported.
    if (receiver->text != "false" || frames > 60 + 2) g_missed = true;
    std::printf(
        "black-holed address: \"%s\" after %.3f s, in frame %d after the call (goal <= 1 s time-out + 2 "
        "frames = %.3f s, frame %d)\n",
        receiver->text.c_str(), seconds, frames, 1.0 + 2 * kFrame, 60 + 2);
    engine::NativeClass::Unregister(native::EventService::kClassName);
    service.reset();
    // Held open until the answer is in, since closing it earlier would reset the waiting
    // connection and end the check before its time-out.
    close(hole);
  }
}
BENCHMARK(BM_BlackHoleOffline)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_missed ? 1 : 0;
}
