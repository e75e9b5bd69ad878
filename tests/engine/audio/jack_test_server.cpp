/*
 * Runs a private jackd process for a test, and a probe client that samples and feeds other
 * clients' ports. Constructing the server object takes the machine-wide lock and sets the
 * environment; Start then spawns jackd with that environment and polls until a client gets in. The
 * probe's Open and Feed run on the test's thread while Process runs on JACK's, so the two sides
 * meet through atomics and an order of writes. Open has to succeed before Feed can.
 */
#include "jack_test_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

// Tests the condition before the clock, so one that already holds returns at once without
// sleeping.
bool WaitUntil(double seconds, auto condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Waits until no other process uses JACK, then keeps it this process's until it exits.
void TakeTheMachinesJack() {
  // The static initialiser runs once per process, so a second server object does not lock again.
  // The descriptor stays open because closing it would drop the flock, and O_CLOEXEC keeps jackd
  // from inheriting it.
  static const int lock = [] {
    const auto path = std::filesystem::temp_directory_path() / "twindeck-jack-tests.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    return fd;
  }();
  (void)lock;
}

}  // namespace

JackTestServer::JackTestServer() : name_("twindeck-test-" + std::to_string(::getpid())) {
  TakeTheMachinesJack();
  ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  ::setenv("JACK_NO_START_SERVER", "1", 1);
}

JackTestServer::~JackTestServer() { Stop(); }

bool JackTestServer::Start(int rate, int period, bool realtime) {
  // pid_ can track one child only, so an earlier server ends first.
  Stop();
  const std::string r = std::to_string(rate), p = std::to_string(period);
  const char* argv[] = {"jackd", realtime ? "--realtime" : "--no-realtime",
                        "-n",    name_.c_str(),
                        "-d",    "dummy",
                        "-r",    r.c_str(),
                        "-p",    p.c_str(),
                        nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&pid_, "jackd", &files, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&files);
  // After a failed spawn the content of pid_ is unspecified; left alone, Stop could signal an
  // unrelated process.
  if (spawned != 0) {
    pid_ = -1;
    return false;
  }
  // A spawned jackd is not yet ready, so a trial client is opened until one succeeds. On a timeout
  // pid_ stays set, and Stop still ends the process.
  return WaitUntil(10, [] {
    jack_status_t status{};
    jack_client_t* c = jack_client_open("twindeck-test-ping", JackNoStartServer, &status);
    if (c) jack_client_close(c);
    return c != nullptr;
  });
}

void JackTestServer::Stop() {
  // Also keeps -1 and 0 away from kill, where they would address many processes instead of one.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool JackProbe::Open(const std::string& client, const std::vector<std::string>& ports, std::string& error) {
  jack_status_t status{};
  auto* c = jack_client_open("twindeck-probe", JackNoStartServer, &status);
  if (!c) {
    error = "the probe could not connect to the server";
    return false;
  }
  // Stored before the steps that can fail, so the destructor closes the client after a failed Open
  // too.
  client_ = c;
  // Registered before activation, because Process walks inputs_ without a lock. Names past the
  // fourth are ignored: last_ has four slots.
  for (size_t i = 0; i < ports.size() && i < 4; ++i)
    inputs_.push_back(
        jack_port_register(c, ("in_" + std::to_string(i)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
  jack_set_process_callback(c, &JackProbe::Process, this);
  if (jack_activate(c) != 0) {
    error = "the probe could not be activated";
    return false;
  }
  // JACK connects ports of active clients only, so this follows jack_activate.
  for (size_t i = 0; i < inputs_.size(); ++i) {
    const std::string from = client + ":" + ports[i];
    if (jack_connect(c, from.c_str(), jack_port_name(static_cast<jack_port_t*>(inputs_[i]))) != 0) {
      error = "no port " + from;
      return false;
    }
  }
  return true;
}

bool JackProbe::Feed(const std::string& client, const std::string& port, double hz, float amplitude,
                     std::string& error) {
  auto* c = static_cast<jack_client_t*>(client_);
  auto* out = c ? jack_port_register(c, "feed", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0) : nullptr;
  if (!out) {
    error = "the probe's feed port could not be made";
    return false;
  }
  // For example, 480 Hz at 48000 frames per second gives 2π/100, one cycle every 100 frames.
  feedStep_ = 2 * std::numbers::pi * hz / double(jack_get_sample_rate(c));
  feedAmplitude_ = amplitude;
  // Published last: the release store pairs with the acquire load in Process, which then sees the
  // step and amplitude too.
  feed_.store(out, std::memory_order_release);
  const std::string to = client + ":" + port;
  if (jack_connect(c, jack_port_name(out), to.c_str()) != 0) {
    error = "no port " + to;
    return false;
  }
  return true;
}

JackProbe::~JackProbe() {
  // Closing ends the callbacks, which use this object, before its members are destroyed.
  if (client_) jack_client_close(static_cast<jack_client_t*>(client_));
}

int JackProbe::Process(uint32_t frames, void* user) noexcept {
  auto* self = static_cast<JackProbe*>(user);
  for (size_t i = 0; i < self->inputs_.size(); ++i) {
    const auto* in =
        static_cast<const float*>(jack_port_get_buffer(static_cast<jack_port_t*>(self->inputs_[i]), frames));
    self->last_[i].store(in[frames - 1], std::memory_order_relaxed);
  }
  if (auto* feed = static_cast<jack_port_t*>(self->feed_.load(std::memory_order_acquire))) {
    auto* out = static_cast<float*>(jack_port_get_buffer(feed, frames));
    // feedFrame_ runs on from one period to the next, so the sine has no jump at period borders.
    for (uint32_t k = 0; k < frames; ++k)
      out[k] = self->feedAmplitude_ * float(std::sin(self->feedStep_ * double(self->feedFrame_++)));
  }
  // Counted after the samples are stored, so a thread that sees the new count with acquire also
  // sees them through last().
  self->periods_.fetch_add(1, std::memory_order_release);
  return 0;
}

bool JackProbe::WaitForPeriods(int periods, double seconds) const {
  // Counts from the moment of the call: with 100 periods done and 3 asked for, it waits for 103.
  const int from = periods_.load(std::memory_order_acquire);
  return WaitUntil(seconds, [&] { return periods_.load(std::memory_order_acquire) >= from + periods; });
}

}  // namespace testing_support
