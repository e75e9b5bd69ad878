// One deck's effect chain rendered offline, the counterpart of bench/vs_sox.sh: the voice at
// "Pitch" 1.37 through Flange 0.5, Echo 0.5, Distor 0.3 and EQ 1.5/0.5/1.2, decoded from a WAV
// and written to a WAV. Prints the seconds it took and the speed against real time.
//   bench_audio_deck_render [--in in.wav --out out.wav]
// Without arguments it renders 30 s of synthesized material to no file.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "bench/console_deck_settings.h"
#include "engine/audio/audio_decoder.h"
#include "engine/audio/audio_file_writer.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer_params.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace {

// Two sines and a little noise, the same in both channels. The peak is at most 0.3 + 0.2 + 0.05 =
// 0.55, or 16,500 after scaling, so the 16-bit samples need no clamping.
engine::SoundClipPtr Synthesized(double seconds) {
  const size_t frames = size_t(seconds * 44100);
  std::vector<int16_t> pcm(frames * 2);
  uint32_t noise = 1;
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / 44100;
    // A linear congruential generator with a fixed seed, so every run renders the same material;
    // unsigned overflow wraps by definition. The upper 24 bits become a value from -0.5 to just
    // under 0.5.
    noise = noise * 1664525u + 1013904223u;
    const double v = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 331 * t) +
                     0.1 * (double(noise >> 8) / double(1 << 24) - 0.5);
    pcm[2 * i] = pcm[2 * i + 1] = int16_t(std::lrint(v * 30000));
  }
  return engine::SoundClip::CreatePcm16("synth", std::move(pcm), 2, 44100);
}

}  // namespace

int main(int argc, char** argv) {
  std::string in, out;
  // Reads key and value in pairs. A last key without a value is ignored, and an unknown key is
  // skipped along with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--in")
      in = argv[i + 1];
    else if (key == "--out")
      out = argv[i + 1];
  }
  engine::Log::SetEchoToStderr(false);
  // The total time counts from here and so includes decoding or synthesis and the engine's setup;
  // renderStart below begins at the loop.
  const auto start = std::chrono::steady_clock::now();

  engine::SoundClipPtr clip;
  if (in.empty()) {
    clip = Synthesized(30.0);
  } else {
    // Opened at the end so that tellg gives the file size. A failed open yields -1, which the max
    // turns into an empty buffer.
    std::ifstream file(in, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes(size_t(std::max<std::streamoff>(0, file.tellg())));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    engine::DecodedAudio decoded = engine::DecodeAudio(bytes, engine::AudioTypeFromExtension(in), "deck");
    if (!decoded.clip) {
      std::fprintf(stderr, "%s: %s\n", in.c_str(), decoded.error.c_str());
      return 1;
    }
    clip = decoded.clip;
  }

  engine::EngineOptions options;
  options.headless = true;
  engine::Engine eng(options);
  engine::AudioSystemOptions audioOptions;
  // In this mode the loop below pulls the audio itself through RenderOffline.
  audioOptions.mode = engine::AudioDeviceMode::Manual;
  auto& audio = eng.AddSystem(std::make_unique<engine::AudioSystem>(audioOptions));
  engine::SceneManager::SetBuildList({{"Deck", [] {}}});
  engine::SceneManager::LoadScene(0);
  engine::SceneManager::ApplyPendingLoad();
  auto& voice = engine::Node::Create("RightDisk").AddComponent<engine::AudioVoice>();
  voice.SetClip(clip);
  // Must name the same group as the FindGroup call below, or the voice would bypass the configured
  // effects.
  voice.SetOutputGroup("Right");
  const engine::MixerGroup deck = engine::MixerParams::FindGroup("Right");
  ApplyBenchmarkDeckSettings(deck);
  voice.Play();

  // Output frames for one pass of the clip: faster playback shortens it, and the rate ratio
  // converts to 44,100 Hz. Thirty seconds are 1,323,000 frames, and divided by 1.37 that is
  // 965,693, about 21.9 s. The 1.37 has to match the pitch of the deck settings.
  const size_t total = size_t(double(clip->samples()) / 1.37 * 44100.0 / clip->frequency());
  engine::AudioFileWriter writer;
  if (!out.empty() && !writer.Open(out, 44100, 2)) return 1;
  // Holds 65,536 samples, while a block adds at most 8,192 and is drained right after it is
  // written.
  engine::SampleFifo fifo(1 << 16);
  std::vector<float> block(4096 * 2);
  const auto renderStart = std::chrono::steady_clock::now();
  double writeSeconds = 0;
  for (size_t done = 0; done < total;) {
    // The last block is shorter: 965,693 frames make 235 full blocks and one of 3,133.
    const size_t n = std::min<size_t>(4096, total - done);
    audio.RenderOffline(block.data(), n);
    if (writer.isOpen()) {
      const auto w0 = std::chrono::steady_clock::now();
      fifo.Write(block.data(), n * 2);
      writer.Drain(fifo);
      writeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    done += n;
  }
  writer.Close();
  const auto end = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(end - start).count();
  // The write time gathered in the loop is taken out, so the speed describes the effect chain and
  // not the disk.
  const double render = std::chrono::duration<double>(end - renderStart).count() - writeSeconds;
  std::printf("deck chain: %.1f s of audio in %.3f s, %.3f s of it rendering (%.0fx real time), %.3f s writing\n",
              double(total) / 44100, seconds, render, double(total) / 44100 / render, writeSeconds);
  return 0;
}
