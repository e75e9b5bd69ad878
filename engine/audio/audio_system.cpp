/*
 * Decides at construction who renders the voice graph: an SDL device thread, a JACK client, or the
 * main thread through EndFrame and RenderOffline. Devices open first, because SDL may change the
 * sample rate that the WAV writers and their queues are then sized for; SDL devices start running
 * last. Rendered samples for the files wait in queues that the main thread empties at both ends of
 * a frame. After construction only WatchJack moves the mode, between Jack and Null. Shutdown stops
 * the rendering threads before it empties the queues and closes the files.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/audio/microphone.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// audio thread
void StoreMax(std::atomic<uint64_t>& max, uint64_t value) noexcept {
  // A failed exchange reloads `seen`, so the loop ends once the value is stored or another thread
  // has stored one at least as large. Relaxed order is enough, as no other data is read on the
  // strength of this number.
  uint64_t seen = max.load(std::memory_order_relaxed);
  while (value > seen && !max.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

// The WAV copy may lag the audio thread by this much before blocks are dropped (the main
// thread drains it every frame).
constexpr double kFifoSeconds = 4.0;
// The null device renders at most this much per frame (a stalled frame must not hang audio).
constexpr double kMaxNullFrameSeconds = 0.5;
// The warning in WatchJack spells this wait out as "2 s", so the two change together.
constexpr auto kJackRetry = std::chrono::seconds(2);

// Both devices use this one layout, float stereo. `frames` must fit 16 bits, which the
// constructor's limit of 8192 ensures for the size it asks for.
SDL_AudioSpec OutputSpec(int rate, int frames, SDL_AudioCallback callback, void* user) {
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioGraph::kChannels;
  want.samples = Uint16(frames);
  want.callback = callback;
  want.userdata = user;
  return want;
}

}  // namespace

// A backend name that matches none of these leaves the mode at Auto. The sample rate is not an
// engine option and keeps its default.
AudioSystemOptions AudioSystemOptions::FromEngine(const EngineOptions& options) {
  AudioSystemOptions o;
  o.bufferFrames = options.audioBufferFrames;
  o.outPath = options.audioOutPath;
  o.outFormat = options.audioOutFloat ? AudioFileFormat::Float32 : AudioFileFormat::Int32;
  o.cueOutPath = options.cueOutPath;
  if (options.audioBackend == "jack") o.mode = AudioDeviceMode::Jack;
  if (options.audioBackend == "sdl") o.mode = AudioDeviceMode::Sdl;
  if (options.audioBackend == "two-devices") o.mode = AudioDeviceMode::TwoDevices;
  o.masterDevice = options.masterDevice;
  o.phonesDevice = options.phonesDevice;
  if (options.audioBackend == "null") o.mode = AudioDeviceMode::Null;
  o.headless = options.headless;
  return o;
}

AudioSystem::AudioSystem()
    : AudioSystem(Engine::Instance() ? AudioSystemOptions::FromEngine(Engine::Instance()->Options())
                                     : AudioSystemOptions{}) {}

AudioSystem::AudioSystem(AudioSystemOptions options) : options_(std::move(options)) {
  // The limits apply to the size asked for; OpenSdl later replaces it with the size the device
  // really got.
  bufferFrames_ = std::clamp(options_.bufferFrames, 32, 8192);
  graph_ = std::make_unique<AudioGraph>(options_.sampleRate > 0 ? options_.sampleRate : 44100);

  AudioDeviceMode wanted = options_.mode;
  if (wanted == AudioDeviceMode::Auto) wanted = options_.headless ? AudioDeviceMode::Null : AudioDeviceMode::Sdl;
  mode_ = wanted;
  if (wanted == AudioDeviceMode::Sdl || wanted == AudioDeviceMode::TwoDevices) {
    // Two devices begin as plain Sdl. OpenPhones raises the mode only once the second device is
    // open, so its failure leaves the master playing.
    mode_ = AudioDeviceMode::Sdl;
    if (!OpenSdl()) {
      Log::Warning("Audio falls back to the null device (no sound card output)");
      mode_ = AudioDeviceMode::Null;
    } else if (wanted == AudioDeviceMode::TwoDevices) {
      OpenPhones();
    }
  }
  if (wanted == AudioDeviceMode::Jack) {
    jack_ = std::make_unique<JackOutput>();
    if (!OpenJack()) mode_ = AudioDeviceMode::Null;
  }

  if (!options_.outPath.empty()) {
    if (writer_.Open(options_.outPath, graph_->sampleRate(), AudioGraph::kChannels, options_.outFormat)) {
      // The queue counts samples, not frames: 4 s at 44100 Hz in stereo is 352800. It is made only
      // when the file opened, so a null queue elsewhere means there is nothing to write.
      outFifo_ = std::make_unique<SampleFifo>(size_t(kFifoSeconds * graph_->sampleRate()) * AudioGraph::kChannels);
      graph_->SetOutputFifo(outFifo_.get());
    }
  }
  if (!options_.cueOutPath.empty()) {
    if (cueWriter_.Open(options_.cueOutPath, graph_->sampleRate(), AudioGraph::kChannels, options_.outFormat)) {
      cueFifo_ = std::make_unique<SampleFifo>(size_t(kFifoSeconds * graph_->sampleRate()) * AudioGraph::kChannels);
      graph_->SetCueFifo(cueFifo_.get());
    }
  }
  // The callback captures `this`, so Shutdown must unregister it before the object goes.
  releaser_ = Resources::RegisterReleaser([this] { graph_->DrainRetired(); });
  // Devices start only now, when the graph's rate, the headphones' resampler and the file queues
  // are all in place. The callbacks read these without a lock, so nothing they use may be set up
  // after this point.
  if (device_) SDL_PauseAudioDevice(device_, 0);
  if (phonesDevice_) SDL_PauseAudioDevice(phonesDevice_, 0);
}

std::vector<std::string> AudioSystem::OutputDeviceNames() {
  std::vector<std::string> names;
  // SDL counts subsystem starts, so the matching quit below does not stop audio that an open
  // AudioSystem is using.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
  const int n = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < n; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return names;
}

AudioSystem::~AudioSystem() { Shutdown(); }

bool AudioSystem::OpenJack() {
  std::string error;
  // Set before the attempt, so a failed one also waits the full interval and a missing server is
  // not tried every frame.
  nextJackTry_ = std::chrono::steady_clock::now() + kJackRetry;
  if (!jack_->Open(*graph_, "twindeck", error)) return false;
  mode_ = AudioDeviceMode::Jack;
  // The fraction of a frame left over from null rendering belongs to the old clock and is dropped.
  carry_ = 0;
  Log::Info("Audio output: JACK client '" + jack_->clientName() + "', " + std::to_string(jack_->sampleRate()) +
            " Hz, " + std::to_string(jack_->periodFrames()) + "-frame periods");
  return true;
}

// The server stopping leaves the graph to the null device (silence, the clock going on); a
// server that comes back is joined again.
void AudioSystem::WatchJack() {
  if (!jack_ || shutDown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (mode_ == AudioDeviceMode::Jack && jack_->serverGone()) {
    jack_->Close();
    mode_ = AudioDeviceMode::Null;
    nextJackTry_ = now + kJackRetry;
    Log::Warning("The JACK server stopped: audio is silent until it returns (trying again every 2 s)");
  } else if (mode_ == AudioDeviceMode::Null && now >= nextJackTry_) {
    if (OpenJack()) Log::Info("The JACK server is back");
  }
  // At most one line a second, covering what came since the last one: with 3 logged and 10 counted
  // it reports 7 xruns, 10 in all.
  if (mode_ == AudioDeviceMode::Jack && jack_->xruns() > loggedXruns_ && now >= nextXrunLog_) {
    Log::Warning("JACK reported " + std::to_string(jack_->xruns() - loggedXruns_) + " xruns (" +
                 std::to_string(jack_->xruns()) + " in all)");
    loggedXruns_ = jack_->xruns();
    nextXrunLog_ = now + std::chrono::seconds(1);
  }
}

bool AudioSystem::OpenSdl() {
  // SDL gives its device thread the time-critical priority; ask for a real-time policy for it
  // (granted where the system allows), so a busy machine does not delay a buffer.
  SDL_SetHintWithPriority(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("SDL audio could not start: ") + SDL_GetError());
    return false;
  }
  sdlAudioInit_ = true;
  const SDL_AudioSpec want =
      OutputSpec(options_.sampleRate > 0 ? options_.sampleRate : 44100, bufferFrames_, &AudioSystem::Callback, this);
  SDL_AudioSpec have{};
  const std::string& name = options_.masterDevice;
  if (!name.empty()) {
    // Only the rate may differ from what was asked. SDL converts the format and channel count
    // itself, so the callback can rely on float stereo.
    device_ = SDL_OpenAudioDevice(name.c_str(), 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0)
      Log::Warning("The output device '" + name + "' did not open (" + SDL_GetError() + "): the default plays");
  }
  // Reached with 0 both when no name was given and when the named device failed.
  if (device_ == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    Log::Warning(std::string("No audio output device opened: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioInit_ = false;
    return false;
  }
  // The device starts paused: the graph takes its final rate before the first callback.
  graph_->SetSampleRate(have.freq);
  // The driver may choose another buffer size; OpenPhones sizes its scratch block and queue from
  // this one.
  bufferFrames_ = have.samples;
  const char* driver = SDL_GetCurrentAudioDriver();
  driver_ = driver ? driver : "";
  Log::Info("Audio output: " + driver_ + " driver, " + std::to_string(have.freq) + " Hz, " +
            std::to_string(have.samples) + "-frame buffers");
  return true;
}

// The headphones' own device: the master callback queues their signal and this device's callback
// takes it at its own clock. Without it the master plays on and the headphones are silent.
void AudioSystem::OpenPhones() {
  // Asks for the graph's rate, which OpenSdl has already settled. If the device takes another, the
  // resampler gets both rates.
  const SDL_AudioSpec want = OutputSpec(graph_->sampleRate(), bufferFrames_, &AudioSystem::PhonesCallback, this);
  SDL_AudioSpec have{};
  const std::string& name = options_.phonesDevice;
  phonesDevice_ =
      SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (phonesDevice_ == 0) {
    Log::Warning("The headphones' output device " + (name.empty() ? std::string("(the default)") : "'" + name + "'") +
                 " did not open (" + SDL_GetError() + "): the headphones are silent");
    return;
  }
  phonesScratch_.resize(size_t(bufferFrames_) * AudioGraph::kChannels);
  // The last argument is twice the sum of both buffer sizes: 256 and 512 frames give 1536.
  phones_ = std::make_unique<DriftResampler>(graph_->sampleRate(), have.freq, 2 * size_t(bufferFrames_ + have.samples));
  mode_ = AudioDeviceMode::TwoDevices;
  Log::Info("Headphones output: " + (name.empty() ? std::string("the default device") : name) + ", " +
            std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) + "-frame buffers");
}

void AudioSystem::CloseSdl() {
  if (phonesDevice_) {
    SDL_CloseAudioDevice(phonesDevice_);
    phonesDevice_ = 0;
  }
  if (device_) {
    // The callback uses the graph and the resampler, so both must outlive this call.
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
  }
  if (sdlAudioInit_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioInit_ = false;
  }
}

// audio thread
void AudioSystem::Callback(void* user, unsigned char* stream, int bytes) noexcept {
  auto* self = static_cast<AudioSystem*>(user);
  const auto start = std::chrono::steady_clock::now();
  const size_t frames = size_t(bytes) / (sizeof(float) * AudioGraph::kChannels);
  auto* out = reinterpret_cast<float*>(stream);
  if (self->phones_) {
    // A request larger than the scratch block is rendered in pieces: with room for 256 frames, 600
    // become 256, 256 and 88. Each piece is queued before the next overwrites the block.
    const size_t piece = self->phonesScratch_.size() / AudioGraph::kChannels;
    for (size_t done = 0; done < frames;) {
      const size_t n = std::min(piece, frames - done);
      self->graph_->Render(out + done * AudioGraph::kChannels, n, self->phonesScratch_.data());
      self->phones_->Push(self->phonesScratch_.data(), n);
      done += n;
    }
  } else {
    self->graph_->Render(out, frames);
  }
  const auto end = std::chrono::steady_clock::now();
  const auto nanos = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
  const double period = double(frames) / self->graph_->sampleRate();
  self->callbacks_.fetch_add(1, std::memory_order_relaxed);
  self->callbackFrames_.store(int(frames), std::memory_order_relaxed);
  // 256 frames at 44100 Hz last about 5.8 ms; rendering that takes longer counts as an underrun.
  if (double(nanos) * 1e-9 > period) self->underruns_.fetch_add(1, std::memory_order_relaxed);
  self->renderTimes_.Add(nanos);
  StoreMax(self->maxNanos_, nanos);

  const int64_t startNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
  // The start value -1 marks that no callback has run yet, so the first one records no gap.
  const int64_t last = self->lastStartNanos_.exchange(startNanos, std::memory_order_relaxed);
  if (last >= 0 && startNanos > last) {
    const auto gap = uint64_t(startNanos - last);
    self->gaps_.Add(gap);
    StoreMax(self->maxGapNanos_, gap);
    if (double(gap) * 1e-9 > 2 * period) self->lateWakeups_.fetch_add(1, std::memory_order_relaxed);
  }
}

// audio thread (the headphones' device)
void AudioSystem::PhonesCallback(void* user, unsigned char* stream, int bytes) noexcept {
  // `phones_` needs no check, since this device exists only if OpenPhones ran to its end before
  // the device was started.
  auto* self = static_cast<AudioSystem*>(user);
  self->phones_->Pull(reinterpret_cast<float*>(stream), size_t(bytes) / (sizeof(float) * AudioGraph::kChannels));
}

void AudioSystem::DrainFiles() {
  if (outFifo_) writer_.Drain(*outFifo_);
  if (cueFifo_) cueWriter_.Drain(*cueFifo_);
}

void AudioSystem::AfterMainThreadRender() {
  graph_->DrainRetired();
  DrainFiles();
}

void AudioSystem::BeginFrame() {
  // Comes first so that EndFrame of the same frame already sees the new mode and renders only if
  // no JACK client does.
  WatchJack();
  graph_->DrainRetired();
  DrainFiles();
}

void AudioSystem::EndFrame() {
  if (mode_ == AudioDeviceMode::Null && !shutDown_) {
    const double seconds = std::clamp(Time::unscaledDeltaTime, 0.0, kMaxNullFrameSeconds);
    // At 44100 Hz a frame of 1/144 s covers 306.25 samples per channel: 306 are rendered and 0.25
    // is carried, so every fourth frame renders 307.
    carry_ += seconds * graph_->sampleRate();
    // The tiny addition keeps a sum that rounding left just under a whole number from losing a
    // frame. It can push the carry slightly below zero, hence the reset.
    const size_t frames = size_t(std::floor(carry_ + 1e-9));
    carry_ -= double(frames);
    if (carry_ < 0) carry_ = 0;
    size_t done = 0;
    while (done < frames) {
      // Blocks bound the scratch buffer: the longest step, 0.5 s or 22050 frames at 44100 Hz,
      // takes five of 4096 and one of 1570.
      const size_t n = std::min<size_t>(frames - done, 4096);
      scratch_.resize(n * AudioGraph::kChannels);
      graph_->Render(scratch_.data(), n);
      done += n;
    }
  }
  AfterMainThreadRender();
}

bool AudioSystem::RenderOffline(float* interleaved, size_t frames) {
  // An open SDL device refuses this even while paused, because its thread may be inside Render.
  if (device_ || mode_ == AudioDeviceMode::Jack) return false;
  graph_->Render(interleaved, frames);
  AfterMainThreadRender();
  return true;
}

void AudioSystem::Shutdown() {
  // The destructor calls this again after an explicit Shutdown, so the second run must do nothing.
  if (shutDown_) return;
  shutDown_ = true;
  Microphone::EndAll();  // capture threads stop before the clips they fill can go
  // From here to the JACK close the rendering threads end. The final drains below depend on it: a
  // thread still rendering could add samples after them.
  CloseSdl();
  if (jack_) jack_->Close();
  if (releaser_) Resources::UnregisterReleaser(releaser_);
  releaser_ = 0;
  if (outFifo_) {
    writer_.Drain(*outFifo_);
    graph_->SetOutputFifo(nullptr);
    // Counted in samples, so the message divides by the channels: 8820 dropped samples are 4410
    // frames.
    const uint64_t dropped = graph_->droppedOutputSamples();
    if (dropped > 0)
      Log::Warning("The audio output file misses " + std::to_string(dropped / AudioGraph::kChannels) +
                   " frames the main thread could not keep up with");
  }
  writer_.Close();
  if (cueFifo_) {
    cueWriter_.Drain(*cueFifo_);
    graph_->SetCueFifo(nullptr);
    if (const uint64_t dropped = graph_->droppedCueSamples(); dropped > 0)
      Log::Warning("The cue output file misses " + std::to_string(dropped / AudioGraph::kChannels) + " frames");
  }
  cueWriter_.Close();
  // A last pass for clips the audio thread let go after the previous frame's drain.
  graph_->DrainRetired();
}

AudioDeviceStats AudioSystem::deviceStats() const {
  // Values are loaded one by one while the callback may run, so they can come from neighbouring
  // callbacks. Only the SDL master callback feeds them; under JACK or the null device the counts
  // stay at zero.
  AudioDeviceStats s;
  s.callbacks = callbacks_.load(std::memory_order_relaxed);
  s.underruns = underruns_.load(std::memory_order_relaxed);
  const int frames = callbackFrames_.load(std::memory_order_relaxed);
  // Until the first callback has stored its size, the configured buffer size stands in.
  s.periodSeconds = double(frames > 0 ? frames : bufferFrames_) / graph_->sampleRate();
  s.maxSeconds = double(maxNanos_.load(std::memory_order_relaxed)) * 1e-9;
  s.medianSeconds = renderTimes_.Percentile(0.5);
  s.p99Seconds = renderTimes_.Percentile(0.99);
  s.lateWakeups = lateWakeups_.load(std::memory_order_relaxed);
  s.gapP1Seconds = gaps_.Percentile(0.01);
  s.gapMedianSeconds = gaps_.Percentile(0.5);
  s.gapP99Seconds = gaps_.Percentile(0.99);
  s.gapMaxSeconds = double(maxGapNanos_.load(std::memory_order_relaxed)) * 1e-9;
  return s;
}

}  // namespace engine
