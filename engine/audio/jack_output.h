#pragma once
// The voice graph as a JACK client: output ports master_L, master_R (the master) and cue_L,
// cue_R (the headphones), at the server's rate and period, and an input port mic_in whose
// samples go to a microphone capture when one listens. The server may go away at any time:
// `serverGone` then turns true (the graph is no longer rendered) and the owner closes the client
// and may open a new one. Xruns the server reports are counted.
// Threads: Open, Close and the readers from the main thread; the process callback is the audio
// thread (it renders the graph and follows the audio thread's rules).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioGraph;

// Takes mic_in's samples, one period at a time, on the audio thread.
class JackMicSink {
 public:
  virtual void Write(const float* samples, size_t count) noexcept = 0;

 protected:
  ~JackMicSink() = default;
};

class JackOutput {
 public:
  static constexpr const char* kPortNames[4] = {"master_L", "master_R", "cue_L", "cue_R"};
  static constexpr const char* kMicPortName = "mic_in";

  // The client that is open now, if any (main thread).
  static JackOutput* Active();

  JackOutput();
  ~JackOutput();
  JackOutput(const JackOutput&) = delete;
  JackOutput& operator=(const JackOutput&) = delete;

  // Connects to a running server (never starts one), sets the graph's rate to the server's and
  // starts rendering. False, with `error` set, when no server answers or the ports cannot be made.
  bool Open(AudioGraph& graph, const std::string& clientName, std::string& error);
  // Stops rendering; afterwards the graph is the caller's again.
  void Close();
  bool isOpen() const { return client_ != nullptr; }

  bool serverGone() const { return gone_.load(std::memory_order_acquire); }
  const std::string& clientName() const { return name_; }
  int sampleRate() const { return rate_; }
  int periodFrames() const { return period_.load(std::memory_order_relaxed); }
  uint64_t xruns() const { return xruns_.load(std::memory_order_relaxed); }
  // The longest process call so far (against the period: whether an xrun was this client's).
  double maxProcessSeconds() const { return double(maxProcessNanos_.load(std::memory_order_relaxed)) * 1e-9; }

  // Where mic_in's samples go from the next period on (null: nowhere). Returns once the audio
  // thread no longer uses the previous sink, so the caller may then destroy it. The sink stays
  // across a reconnection.
  void SetMicSink(JackMicSink* sink);

 private:
  static int Process(uint32_t frames, void* self) noexcept;
  static int BufferSize(uint32_t frames, void* self) noexcept;
  static int Xrun(void* self) noexcept;
  static void Shutdown(void* self) noexcept;

  struct Scratch;
  void* client_ = nullptr;  // jack_client_t
  void* ports_[4] = {};     // jack_port_t
  void* micPort_ = nullptr;
  AudioGraph* graph_ = nullptr;
  std::unique_ptr<Scratch> scratch_;
  std::string name_;
  int rate_ = 0;
  std::atomic<int> period_{0};
  std::atomic<uint64_t> xruns_{0};
  std::atomic<uint64_t> maxProcessNanos_{0};
  std::atomic<bool> gone_{false};
  std::atomic<JackMicSink*> micSink_{nullptr};
  std::atomic<bool> inMicSink_{false};  // the audio thread is writing to a sink
  // Released by every process call and acquired by Close: the graph's state the audio thread
  // wrote is visible to the main thread that renders it next.
  std::atomic<uint64_t> processed_{0};
};

}  // namespace engine
