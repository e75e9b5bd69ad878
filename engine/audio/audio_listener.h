#pragma once
// The listener side of the audio engine: the global pause, the master output's spectrum, the
// output tap and the output sample rate. Main thread (tap callbacks themselves run on the
// audio thread; see output_tap.h). Without a running audio system every call is a no-op that
// reads as silence, unpaused, 44100 Hz.
#include <span>

#include "engine/audio/output_tap.h"

namespace engine {

class AudioListener {
 public:
  // While paused no voice advances, effect tails hold, and the output (and the tap) is silence.
  static bool pause();
  static void SetPause(bool paused);

  // 128-bin spectrum of channel 0 or 1 of the master output over its most recent 256 frames
  // (Blackman-Harris window; see frequency_analyzer.h for the scale).
  static void GetSpectrumData(std::span<float> out, int channel);

  // Every output block as it goes to the device; returns an id for Unsubscribe (0: no room).
  static int SubscribeOutput(OutputTapCallback callback);
  static void UnsubscribeOutput(int id);

  static int outputSampleRate();

  // Silences only what goes to the device: the tap and the --audio-out file still get the mix.
  static bool deviceMuted();
  static void SetDeviceMuted(bool muted);
  // Something records the output (the mix recorder), so a pause that would silence every voice
  // mutes the device instead and the recording goes on hearing the mix. Counted.
  static void SetOutputRecorded(bool recorded);
  static bool outputRecorded();
  static constexpr int kOutputChannels = 2;
};

}  // namespace engine
