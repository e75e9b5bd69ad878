#pragma once
// The audio device as a frame-loop system. It owns the voice graph and feeds it to:
//   - an SDL2 output device (32-bit float stereo at the device's rate, 44.1 kHz asked for,
//     `bufferFrames` per callback; SDL's dummy and disk drivers work too), or
//   - two SDL2 output devices (TwoDevices): the master on one, the headphones on the other, whose
//     clock drift a DriftResampler absorbs, or
//   - a null device that renders in step with the frame clock: EndFrame renders exactly the
//     frames the frame's unscaled time covers, carrying the fractional remainder (--headless,
//     and the fallback when no device opens), or
//   - nothing (Manual): tests and benchmarks pull audio with RenderOffline.
// With an output path the master output is also written to a WAV file as it plays.
// Clips the audio thread lets go are released in BeginFrame (and on every RenderOffline).
// Main thread, except the device callback.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_file_writer.h"
#include "engine/audio/audio_graph.h"
#include "engine/audio/drift_resampler.h"
#include "engine/audio/jack_output.h"
#include "engine/audio/time_histogram.h"
#include "engine/core/engine.h"
#include "engine/core/engine_system.h"

namespace engine {

enum class AudioDeviceMode {
  Auto,        // the null device when headless, otherwise SDL with the null device as fallback
  Sdl,         // SDL, falling back to the null device when it cannot open
  TwoDevices,  // SDL on two devices; the headphones' device failing leaves the master alone
  Null,
  Jack,  // a JACK client; while no server runs, the null device, trying again every 2 s
  Manual,
};

struct AudioSystemOptions {
  AudioDeviceMode mode = AudioDeviceMode::Auto;
  int sampleRate = 44100;
  int bufferFrames = 256;
  std::string masterDevice;  // SDL output device names (empty: the system's default)
  std::string phonesDevice;
  std::string outPath;     // empty: no WAV copy
  std::string cueOutPath;  // empty: no WAV of the headphones' signal
  AudioFileFormat outFormat = AudioFileFormat::Int32;
  bool headless = false;

  static AudioSystemOptions FromEngine(const EngineOptions& options);
};

struct AudioDeviceStats {
  uint64_t callbacks = 0;
  // Callbacks whose rendering took longer than the buffer they filled lasts: the device ran dry.
  uint64_t underruns = 0;
  double periodSeconds = 0;  // one buffer's duration
  double medianSeconds = 0;  // callback rendering time percentiles (1 µs resolution)
  double p99Seconds = 0;
  double maxSeconds = 0;
  // From the start of one callback to the start of the next: against the period, how evenly the
  // device calls. A gap over two periods is a late wake-up: a double-buffered device ran dry.
  uint64_t lateWakeups = 0;
  double gapP1Seconds = 0;
  double gapMedianSeconds = 0;
  double gapP99Seconds = 0;
  double gapMaxSeconds = 0;
};

class AudioSystem : public EngineSystem {
 public:
  // From the running engine's options (or the defaults when there is none).
  AudioSystem();
  explicit AudioSystem(AudioSystemOptions options);
  ~AudioSystem() override;

  void BeginFrame() override;
  void EndFrame() override;
  void Shutdown() override;

  AudioGraph& graph() { return *graph_; }
  int outputSampleRate() const { return graph_->sampleRate(); }
  int bufferFrames() const { return bufferFrames_; }
  // Names of SDL's output devices (empty without an audio driver).
  static std::vector<std::string> OutputDeviceNames();

  // The mode actually running: Sdl, TwoDevices (with the headphones' device open), Jack, Null or
  // Manual.
  AudioDeviceMode mode() const { return mode_; }
  // SDL's driver name ("pulseaudio", "dummy", ...); empty for the null device.
  const std::string& driverName() const { return driver_; }

  // Renders on the calling (main) thread and returns true; false while an SDL device thread
  // renders (the graph has one consumer at a time).
  bool RenderOffline(float* interleaved, size_t frames);

  // False when an output file was asked for and could not be created.
  bool outputFileReady() const { return options_.outPath.empty() || writer_.isOpen(); }
  // The output file could not be written completely (a full disk); final after Shutdown.
  bool outputFileFailed() const { return writer_.failed(); }
  const std::string& outputPath() const { return options_.outPath; }
  // The same for the headphones' file (--cue-out).
  bool cueFileReady() const { return options_.cueOutPath.empty() || cueWriter_.isOpen(); }
  bool cueFileFailed() const { return cueWriter_.failed(); }
  const std::string& cuePath() const { return options_.cueOutPath; }

  // The JACK client while one is connected, else null.
  const JackOutput* jack() const { return jack_ && jack_->isOpen() ? jack_.get() : nullptr; }
  // The headphones' queue in two devices mode, else null.
  const DriftResampler* phones() const { return phones_.get(); }

  AudioDeviceStats deviceStats() const;
  uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

 private:
  static void Callback(void* user, unsigned char* stream, int bytes) noexcept;
  static void PhonesCallback(void* user, unsigned char* stream, int bytes) noexcept;
  bool OpenSdl();
  void OpenPhones();
  void CloseSdl();
  void AfterMainThreadRender();
  void DrainFiles();
  bool OpenJack();
  void WatchJack();

  AudioSystemOptions options_;
  std::unique_ptr<AudioGraph> graph_;
  AudioDeviceMode mode_ = AudioDeviceMode::Null;
  std::string driver_;
  uint32_t device_ = 0;
  uint32_t phonesDevice_ = 0;
  std::unique_ptr<DriftResampler> phones_;
  std::vector<float> phonesScratch_;  // the master callback's headphones block
  bool sdlAudioInit_ = false;
  int bufferFrames_ = 256;
  double carry_ = 0;  // null device: fractional frames not yet rendered
  std::vector<float> scratch_;

  std::unique_ptr<SampleFifo> outFifo_;
  AudioFileWriter writer_;
  std::unique_ptr<JackOutput> jack_;  // set while JACK is wanted
  std::chrono::steady_clock::time_point nextJackTry_{};
  uint64_t loggedXruns_ = 0;
  std::chrono::steady_clock::time_point nextXrunLog_{};
  std::unique_ptr<SampleFifo> cueFifo_;
  AudioFileWriter cueWriter_;
  int releaser_ = 0;
  bool shutDown_ = false;

  // device statistics, written by the callback
  TimeHistogram renderTimes_{0.05};
  TimeHistogram gaps_{0.2};
  std::atomic<uint64_t> callbacks_{0};
  std::atomic<uint64_t> underruns_{0};
  std::atomic<uint64_t> lateWakeups_{0};
  std::atomic<uint64_t> maxNanos_{0};
  std::atomic<uint64_t> maxGapNanos_{0};
  std::atomic<int64_t> lastStartNanos_{-1};
  std::atomic<int> callbackFrames_{0};
};

}  // namespace engine
