/*
 * Records SDL capture devices into clips, keeping one Capture per device name in a map that the
 * main-thread calls share. Start creates the clip, opens the device and unpauses it; SDL's
 * callback then writes samples and publishes its progress through two atomics, which IsRecording
 * and GetPosition read. A full one-shot capture just clears its flag: its device stays open until
 * End, EndAll or a new Start under that name closes it. Each open capture holds one reference on
 * SDL's audio subsystem, which Close gives back.
 */
#include "engine/audio/microphone.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Capture {
  SDL_AudioDeviceID device = 0;
  SoundClipPtr clip;  // the main thread's reference keeps it alive while the device runs
  bool loop = false;
  // Next frame to write; a full one-shot capture leaves it at the clip's length.
  std::atomic<size_t> position{0};
  std::atomic<bool> recording{true};
};

std::map<std::string, std::unique_ptr<Capture>>& Captures() {
  static std::map<std::string, std::unique_ptr<Capture>> captures;
  return captures;
}

// SDL capture thread
void CaptureCallback(void* user, Uint8* stream, int bytes) {
  auto* c = static_cast<Capture*>(user);
  // The device keeps calling after a one-shot clip is full, and those blocks are dropped here.
  if (!c->recording.load(std::memory_order_relaxed)) return;
  const float* samples = reinterpret_cast<const float*>(stream);
  size_t count = size_t(bytes) / sizeof(float);
  const size_t length = c->clip->samples();
  size_t pos = c->position.load(std::memory_order_relaxed);
  // A block may cross the clip's end, so it is copied in pieces. With length 8000, pos 7500 and
  // 1024 samples, 500 fill the end and a looping capture puts 524 at the start. Start's limits
  // keep the length above zero, without which a looping capture would never leave this loop.
  while (count > 0) {
    const size_t n = std::min(count, length - pos);
    c->clip->SetData(samples, n, pos);
    samples += n;
    count -= n;
    pos += n;
    if (pos >= length) {
      if (!c->loop) {
        // Stored before the flag, so a reader that sees recording turn false also sees the final
        // position.
        c->position.store(length, std::memory_order_release);
        c->recording.store(false, std::memory_order_release);
        return;
      }
      pos = 0;
    }
  }
  c->position.store(pos, std::memory_order_release);
}

void Close(Capture& c) {
  if (c.device) {
    SDL_CloseAudioDevice(c.device);  // waits for a running callback
    c.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

}  // namespace

std::vector<std::string> Microphone::devices() {
  std::vector<std::string> names;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
  const int n = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < n; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return names;
}

SoundClipPtr Microphone::Start(const std::string& deviceName, bool loop, int lengthSeconds, int frequency) {
  // Runs before the checks, so a rejected Start still ends the old capture.
  End(deviceName);
  if (lengthSeconds < 1 || lengthSeconds > 3600 || frequency < 8000 || frequency > 192000) {
    Log::Warning("Microphone capture not started: length " + std::to_string(lengthSeconds) + " s at " +
                 std::to_string(frequency) + " Hz is out of range");
    return nullptr;
  }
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
  // A raw pointer: moving the unique_ptr into the map below leaves the Capture at the same
  // address.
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
  // SDL opens devices paused, so the callback first runs here, with clip and loop already set.
  SDL_PauseAudioDevice(capture->device, 0);
  Captures()[deviceName] = std::move(capture);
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
  return int64_t(pos >= it->second->clip->samples() && it->second->loop ? 0 : pos);
}

void Microphone::EndAll() {
  // Every device is closed before the map frees the Captures its callback points to.
  for (auto& [name, capture] : Captures()) Close(*capture);
  Captures().clear();
}

}  // namespace engine
