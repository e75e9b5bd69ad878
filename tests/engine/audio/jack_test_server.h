#pragma once
// A JACK dummy server of the test's own (a unique server name, no realtime), and a small JACK
// client that listens to another client's output ports and keeps their latest samples, and can
// play a sine into another client's input port.
// The servers and clients of one user share libjack's shared-memory registry, and a process using
// it while another starts or stops a server corrupts the other's clients. So only one test process
// at a time on the machine uses JACK: the first test server a process makes takes a file lock
// that the process keeps until it exits (libjack tidies the registry at exit too); the others
// wait for it.
#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

namespace testing_support {

class JackTestServer {
 public:
  // Sets JACK_DEFAULT_SERVER for this process to a name of its own.
  JackTestServer();
  ~JackTestServer();
  // Starts jackd with the dummy driver; true once a client can connect (within 10 s). Without
  // realtime scheduling (what a CI machine grants a normal user) unless `realtime` is asked for:
  // then the server and its clients' process threads run SCHED_FIFO, as on a DJ's machine.
  bool Start(int rate, int period, bool realtime = false);
  // Ends the server and waits for it.
  void Stop();
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  pid_t pid_ = -1;
};

class JackProbe {
 public:
  // Connects to the ports `client`:`ports[i]`; false with `error` set when it cannot.
  bool Open(const std::string& client, const std::vector<std::string>& ports, std::string& error);
  ~JackProbe();
  // After Open: plays amplitude × sin(2π hz t) from the probe's own output into `client`:`port`.
  bool Feed(const std::string& client, const std::string& port, double hz, float amplitude, std::string& error);
  // Waits (wall clock, at most `seconds`) until `periods` process calls have seen every port.
  bool WaitForPeriods(int periods, double seconds) const;
  // The last sample each port had in the last period.
  float last(int port) const { return last_[port].load(std::memory_order_relaxed); }

 private:
  static int Process(uint32_t frames, void* self) noexcept;
  void* client_ = nullptr;
  std::vector<void*> inputs_;
  std::atomic<float> last_[4] = {};
  std::atomic<int> periods_{0};
  std::atomic<void*> feed_{nullptr};
  double feedStep_ = 0;  // radians per frame
  float feedAmplitude_ = 0;
  uint64_t feedFrame_ = 0;  // JACK thread
};

}  // namespace testing_support
