/*
 * Records one channel from an SDL device or from JACK's mic_in into a sound clip that the caller
 * gets at once, while it is still filling. Captures sit in a map under their device names, which
 * has no lock; the audio threads use a pointer to their own Capture and stay out of the map. Both
 * sources end in Store, which copies the samples and then publishes position and recording through
 * atomics. Close must stop a capture's callback before the capture is destroyed.
 */
#include "engine/audio/microphone.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

#include "engine/audio/jack_output.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct Capture;
void Store(Capture& capture, const float* samples, size_t count) noexcept;

// The SDL callback and the JACK client hold its address, so it must not move; moving the
// unique_ptr into the map leaves it in place.
struct Capture final : JackMicSink {
  SDL_AudioDeviceID device = 0;
  JackOutput* jack = nullptr;  // set when mic_in feeds it instead of a device
  SoundClipPtr clip;           // the main thread's reference keeps it alive while the device runs
  bool loop = false;
  std::atomic<size_t> position{0};
  std::atomic<bool> recording{true};
  // mic_in at the server's rate, linearly resampled to the clip's (the JACK thread's state)
  double step = 1;  // server frames per clip frame
  double at = 0;    // where the next clip frame stands, from the last server sample
  float last = 0;
  static constexpr size_t kPiece = 256;
  float piece[kPiece] = {};

  // JACK thread
  void Write(const float* samples, size_t count) noexcept override {
    if (step == 1) {
      Store(*this, samples, count);
      return;
    }
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
      // at runs from 0 at last to 1 at samples[i]. With a server at 48000 and a clip at 96000,
      // step is 0.5: the first sample is written at 1.0, then each further one gives a midpoint at
      // 0.5 and itself at 1.0. at and last outlive the call, so periods join without a seam.
      while (at <= 1.0) {
        piece[n++] = float(last + (samples[i] - last) * at);
        at += step;
        if (n == kPiece) Store(*this, piece, n), n = 0;
      }
      at -= 1.0;
      last = samples[i];
    }
    Store(*this, piece, n);
  }
};

std::map<std::string, std::unique_ptr<Capture>>& Captures() {
  static std::map<std::string, std::unique_ptr<Capture>> captures;
  return captures;
}

// SDL capture thread
void CaptureCallback(void* user, Uint8* stream, int bytes) {
  Store(*static_cast<Capture*>(user), reinterpret_cast<const float*>(stream), size_t(bytes) / sizeof(float));
}

// SDL capture thread or JACK thread
void Store(Capture& capture, const float* samples, size_t count) noexcept {
  Capture* c = &capture;
  // A full capture that does not loop keeps its device open until End; what still arrives is
  // dropped here.
  if (!c->recording.load(std::memory_order_relaxed)) return;
  const size_t length = c->clip->samples();
  size_t pos = c->position.load(std::memory_order_relaxed);
  while (count > 0) {
    // Stops at the clip's end: with 500 samples of room and 1024 to store, 500 go in, and a
    // looping capture writes the other 524 from 0.
    const size_t n = std::min(count, length - pos);
    c->clip->SetData(samples, n, pos);
    samples += n;
    count -= n;
    pos += n;
    if (pos >= length) {
      if (!c->loop) {
        // The position goes first, so a reader that sees recording turn false also sees the full
        // length.
        c->position.store(length, std::memory_order_release);
        c->recording.store(false, std::memory_order_release);
        return;
      }
      pos = 0;
    }
  }
  // Released after SetData, so whoever acquires this position in GetPosition also sees the samples
  // written before it.
  c->position.store(pos, std::memory_order_release);
}

void Close(Capture& c) {
  if (c.jack) {
    c.jack->SetMicSink(nullptr);
    c.jack = nullptr;
  }
  if (c.device) {
    SDL_CloseAudioDevice(c.device);  // waits for a running callback
    c.device = 0;
    // Balances the SDL_InitSubSystem in Start; SDL counts these calls, so other users of its audio
    // keep it running.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

}  // namespace

std::vector<std::string> Microphone::devices() {
  std::vector<std::string> names;
  if (JackOutput::Active()) names.emplace_back(kJackDevice);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
  const int n = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < n; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return names;
}

SoundClipPtr Microphone::Start(const std::string& deviceName, bool loop, int lengthSeconds, int frequency) {
  End(deviceName);
  // The lower bounds also keep the clip from being empty: with a length of 0, Store would loop for
  // ever on a looping capture.
  if (lengthSeconds < 1 || lengthSeconds > 3600 || frequency < 8000 || frequency > 192000) {
    Log::Warning("Microphone capture not started: length " + std::to_string(lengthSeconds) + " s at " +
                 std::to_string(frequency) + " Hz is out of range");
    return nullptr;
  }
  if (deviceName == kJackDevice) return StartJack(loop, lengthSeconds, frequency);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Microphone capture not started: ") + SDL_GetError());
    return nullptr;
  }
  auto capture = std::make_unique<Capture>();
  capture->clip = SoundClip::Create("Microphone", size_t(lengthSeconds) * size_t(frequency), 1, frequency);
  capture->loop = loop;
  SDL_AudioSpec want{};
  want.freq = frequency;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = CaptureCallback;
  want.userdata = capture.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts the device's own format to the one asked for.
  capture->device = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 1, &want, &have, 0);
  if (capture->device == 0) {
    Log::Warning("Microphone " + (deviceName.empty() ? std::string("(default)") : deviceName) +
                 " did not open: " + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SoundClipPtr clip = capture->clip;
  // SDL opens the device paused, so the callback first runs from here, with the capture fully set
  // up.
  SDL_PauseAudioDevice(capture->device, 0);
  Captures()[deviceName] = std::move(capture);
  return clip;
}

SoundClipPtr Microphone::StartJack(bool loop, int lengthSeconds, int frequency) {
  JackOutput* jack = JackOutput::Active();
  if (!jack) {
    Log::Warning("Microphone capture not started: no JACK client runs");
    return nullptr;
  }
  auto capture = std::make_unique<Capture>();
  capture->clip = SoundClip::Create("Microphone", size_t(lengthSeconds) * size_t(frequency), 1, frequency);
  capture->loop = loop;
  capture->step = double(jack->sampleRate()) / double(frequency);
  capture->at = 1.0;  // the first clip frame is the first server sample
  capture->jack = jack;
  SoundClipPtr clip = capture->clip;
  // From here the JACK thread may call Write, so clip, loop, step and at must be set already.
  jack->SetMicSink(capture.get());
  Captures()[kJackDevice] = std::move(capture);
  return clip;
}

void Microphone::End(const std::string& deviceName) {
  auto& all = Captures();
  auto it = all.find(deviceName);
  if (it == all.end()) return;
  Close(*it->second);
  all.erase(it);
}

bool Microphone::IsRecording(const std::string& deviceName) {
  auto& all = Captures();
  auto it = all.find(deviceName);
  return it != all.end() && it->second->recording.load(std::memory_order_acquire);
}

int64_t Microphone::GetPosition(const std::string& deviceName) {
  auto& all = Captures();
  auto it = all.find(deviceName);
  if (it == all.end()) return 0;
  const size_t pos = it->second->position.load(std::memory_order_acquire);
  // A finished capture that does not loop reports the clip's length, a looping one an index below
  // it.
  return int64_t(pos >= it->second->clip->samples() && it->second->loop ? 0 : pos);
}

void Microphone::EndAll() {
  for (auto& [name, capture] : Captures()) Close(*capture);
  Captures().clear();
}

}  // namespace engine
