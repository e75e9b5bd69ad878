#pragma once
// Microphone capture through SDL2 (or JACK): list the capture devices, record one into a clip, read how
// far the recording has come, end it. A capture fills a one-channel float clip of
// lengthSeconds × frequency frames from its start; a looping capture wraps around and goes on,
// a non-looping one stops when the clip is full (IsRecording turns false). SDL's disk driver
// reads capture data from the file named by SDL_DISKAUDIOFILEIN, which lets tests record known
// audio. While Twin Deck is a JACK client, its input port mic_in is a capture device too, listed
// first as "JACK mic_in" (resampled to the asked frequency when the server runs at another).
// Main thread; the capture itself runs on SDL's capture thread and writes the clip's
// samples atomically (see sound_clip.h), so the clip can be read while it fills.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/sound_clip.h"

namespace engine {

class Microphone {
 public:
  static constexpr const char* kJackDevice = "JACK mic_in";

  // Names of the capture devices; empty when there are none (or no audio driver).
  static std::vector<std::string> devices();
  // Starts a capture on `deviceName` (empty: the system's default device), replacing a capture
  // already running on it. Null (and a logged warning) when the device does not open or the
  // arguments are out of range (1 … 3600 s, 8000 … 192000 Hz).
  static SoundClipPtr Start(const std::string& deviceName, bool loop, int lengthSeconds, int frequency);
  // Ends the capture; the clip keeps what was recorded.
  static void End(const std::string& deviceName);
  static bool IsRecording(const std::string& deviceName);
  // Frames written so far, as a position in the clip (wraps when looping); 0 when not capturing.
  static int64_t GetPosition(const std::string& deviceName);
  // Ends every capture (the audio system does at shutdown).
  static void EndAll();

 private:
  static SoundClipPtr StartJack(bool loop, int lengthSeconds, int frequency);
};

}  // namespace engine
