/*
 * Runs the audio graph as a JACK client with four output ports and one microphone input. Open
 * registers the ports, passes the server's rate to the graph and installs the callbacks before
 * activating; from then on JACK calls Process, which feeds the microphone sink and renders the
 * graph into the ports. Close ends the callbacks before it clears what they read. The threads
 * share only atomics while the client runs.
 */
#include "engine/audio/jack_output.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/audio/audio_graph.h"

namespace engine {

// The process callback renders in pieces of this many frames, so no period size needs a buffer
// made on the audio thread.
struct JackOutput::Scratch {
  static constexpr uint32_t kFrames = 1024;
  float master[kFrames * 2];
  float cue[kFrames * 2];
};

namespace {

JackOutput* active = nullptr;  // main thread

}  // namespace

JackOutput::JackOutput() : scratch_(std::make_unique<Scratch>()) {}

JackOutput::~JackOutput() { Close(); }

JackOutput* JackOutput::Active() { return active; }

void JackOutput::SetMicSink(JackMicSink* sink) {
  // Process raises inMicSink_ before it loads the sink, and here the sink is stored before the
  // flag is read. With sequentially consistent order, either Process sees the new sink or this
  // loop sees the flag, so the old sink is out of use on return. Calling this from inside a sink's
  // Write would spin forever.
  micSink_.store(sink, std::memory_order_seq_cst);
  // The process call that still holds the previous sink ends within a period.
  while (inMicSink_.load(std::memory_order_seq_cst)) std::this_thread::yield();
}

bool JackOutput::Open(AudioGraph& graph, const std::string& clientName, std::string& error) {
  Close();
  jack_status_t status{};
  auto* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (!client) {
    error = (status & JackServerFailed) ? "no JACK server is running" : "the JACK server refused the client";
    return false;
  }
  client_ = client;
  // JACK may have altered the requested name to keep it unique, so the actual one is kept.
  name_ = jack_get_client_name(client);
  graph_ = &graph;
  // A shutdown of an earlier client leaves this set, and Process would then return at once on the
  // new one.
  gone_.store(false, std::memory_order_relaxed);
  for (int i = 0; i < 4; ++i) {
    ports_[i] = jack_port_register(client, kPortNames[i], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!ports_[i]) {
      error = std::string("the JACK port ") + kPortNames[i] + " could not be made";
      Close();
      return false;
    }
  }
  micPort_ = jack_port_register(client, kMicPortName, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  if (!micPort_) {
    error = std::string("the JACK port ") + kMicPortName + " could not be made";
    Close();
    return false;
  }
  rate_ = int(jack_get_sample_rate(client));
  period_.store(int(jack_get_buffer_size(client)), std::memory_order_relaxed);
  // Must come before jack_activate, after which Process may render at any moment.
  graph.SetSampleRate(rate_);
  jack_set_process_callback(client, &JackOutput::Process, this);
  jack_set_buffer_size_callback(client, &JackOutput::BufferSize, this);
  jack_set_xrun_callback(client, &JackOutput::Xrun, this);
  jack_on_info_shutdown(
      client, [](jack_status_t, const char*, void* self) { JackOutput::Shutdown(self); }, this);
  if (jack_activate(client) != 0) {
    error = "the JACK client could not be activated";
    Close();
    return false;
  }
  active = this;
  return true;
}

void JackOutput::Close() {
  if (!client_) return;
  // Comes before the fields are cleared, because a running Process still reads the ports and the
  // graph.
  jack_client_close(static_cast<jack_client_t*>(client_));  // waits for a running process call
  // Pairs with the release increment at the end of Process, so what the last block wrote is
  // visible to this thread.
  processed_.load(std::memory_order_acquire);
  client_ = nullptr;
  std::fill(std::begin(ports_), std::end(ports_), nullptr);
  micPort_ = nullptr;
  graph_ = nullptr;
  if (active == this) active = nullptr;
}

// audio thread
int JackOutput::Process(uint32_t frames, void* user) noexcept {
  auto* self = static_cast<JackOutput*>(user);
  if (self->gone_.load(std::memory_order_relaxed)) return 0;
  const auto start = std::chrono::steady_clock::now();
  float* out[4];
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<float*>(jack_port_get_buffer(static_cast<jack_port_t*>(self->ports_[i]), frames));
  self->inMicSink_.store(true, std::memory_order_seq_cst);
  if (JackMicSink* sink = self->micSink_.load(std::memory_order_seq_cst))
    sink->Write(static_cast<const float*>(jack_port_get_buffer(static_cast<jack_port_t*>(self->micPort_), frames)),
                frames);
  self->inMicSink_.store(false, std::memory_order_release);
  Scratch& x = *self->scratch_;
  // A period of 2500 frames is rendered as 1024, 1024 and 452.
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = std::min(frames - done, Scratch::kFrames);
    self->graph_->Render(x.master, n, x.cue);
    for (uint32_t k = 0; k < n; ++k) {
      // The graph renders interleaved stereo while each JACK port is mono: ports 0 and 1 take the
      // master, 2 and 3 the cue.
      out[0][done + k] = x.master[2 * k];
      out[1][done + k] = x.master[2 * k + 1];
      out[2][done + k] = x.cue[2 * k];
      out[3][done + k] = x.cue[2 * k + 1];
    }
    done += n;
  }
  const auto nanos =
      uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
  if (nanos > self->maxProcessNanos_.load(std::memory_order_relaxed))
    self->maxProcessNanos_.store(nanos, std::memory_order_relaxed);  // only this thread writes it
  self->processed_.fetch_add(1, std::memory_order_release);
  return 0;
}

int JackOutput::BufferSize(uint32_t frames, void* user) noexcept {
  static_cast<JackOutput*>(user)->period_.store(int(frames), std::memory_order_relaxed);
  return 0;
}

int JackOutput::Xrun(void* user) noexcept {
  static_cast<JackOutput*>(user)->xruns_.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void JackOutput::Shutdown(void* user) noexcept {
  // Only the flag is set here; client_ stays, so Close still has to release the client.
  static_cast<JackOutput*>(user)->gone_.store(true, std::memory_order_release);
}

}  // namespace engine
