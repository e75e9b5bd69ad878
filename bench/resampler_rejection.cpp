// Image and alias rejection of the voice resampler (the reader a pitched or scratched deck plays
// through), measured on a pure tone, for bench/vs_sox.sh:
//   bench_resampler_rejection --rate R --in TONE.wav [PEER.wav ...]
// plays the tone (channel 0 of a WAV) through the resampler at R source frames per output frame,
// then prints one line: the strongest unwanted component of our output and of each peer's output
// (the same tone at the same speed, made by another tool), each as "dB Hz": its level in dB
// against the tone's level in the input, and its frequency. Unwanted is everything in the audible
// band (20 Hz to 20 kHz) except the tone moved to R times its frequency.
// Without arguments it prints our figure on a synthesized 6 kHz tone played at half speed.
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_decoder.h"
#include "engine/audio/voice_resampler.h"
#include "engine/core/log.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFft = 65536;         // 0.67 Hz bins
constexpr int kSkip = kRate / 2;    // start-up of the filters, ours and the peers'
constexpr double kKaiserBeta = 20;  // side lobes near -190 dB, below float rounding
constexpr int kToneHalfWidth = 30;  // bins either side of the wanted tone that belong to it
constexpr double kBandLow = 20, kBandHigh = 20000;

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 60; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// Magnitude spectrum of kFft samples starting at kSkip, Kaiser-windowed.
std::vector<double> Spectrum(const std::vector<float>& samples) {
  std::vector<float> in(kFft);
  const double norm = BesselI0(kKaiserBeta);
  for (int i = 0; i < kFft; ++i) {
    const double x = 2.0 * i / (kFft - 1) - 1.0;
    in[i] = float(samples[size_t(kSkip) + size_t(i)] * BesselI0(kKaiserBeta * std::sqrt(1 - x * x)) / norm);
  }
  std::vector<kiss_fft_cpx> out(kFft / 2 + 1);
  kiss_fftr_cfg cfg = kiss_fftr_alloc(kFft, 0, nullptr, nullptr);
  kiss_fftr(cfg, in.data(), out.data());
  kiss_fftr_free(cfg);
  std::vector<double> magnitude(out.size());
  for (size_t k = 0; k < out.size(); ++k) magnitude[k] = std::hypot(double(out[k].r), double(out[k].i));
  return magnitude;
}

double BinHz(size_t k) { return double(k) * kRate / kFft; }

struct Component {
  double db = -300, hz = 0;
};

// The strongest bin of `output` in the audible band outside the wanted tone at `wantedHz`, against
// the tone's peak in `input`.
Component Strongest(const std::vector<float>& input, const std::vector<float>& output, double wantedHz) {
  const std::vector<double> in = Spectrum(input), out = Spectrum(output);
  const double reference = *std::max_element(in.begin(), in.end());
  const double wantedBin = wantedHz * kFft / kRate;
  Component c;
  for (size_t k = 0; k < out.size(); ++k) {
    if (BinHz(k) < kBandLow || BinHz(k) > kBandHigh || std::abs(double(k) - wantedBin) <= kToneHalfWidth) continue;
    const double db = 20 * std::log10(std::max(out[k], 1e-300) / reference);
    if (db > c.db) c = {db, BinHz(k)};
  }
  return c;
}

// Channel 0 of a WAV file; empty when it cannot be read or is too short to analyse.
std::vector<float> ReadChannel0(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::vector<unsigned char> bytes(size_t(std::max<std::streamoff>(0, file.tellg())));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  const engine::DecodedAudio d = engine::DecodeAudio(bytes, engine::AudioType::Wav, path);
  std::vector<float> samples;
  if (!d.clip || d.clip->frequency() != kRate || d.clip->samples() < size_t(kSkip) + size_t(kFft)) {
    std::fprintf(stderr, "resampler_rejection: %s: %s\n", path.c_str(),
                 d.clip ? "not 44.1 kHz, or shorter than 2 s" : d.error.c_str());
    return samples;
  }
  samples.resize(d.clip->samples());
  std::vector<float> right(samples.size());
  d.clip->ReadStereo(0, samples.size(), samples.data(), right.data());
  return samples;
}

// The clip through the resampler at a steady rate, in the blocks a voice renders.
std::vector<float> Resampled(const std::vector<float>& source, float rate) {
  const auto clip = engine::SoundClip::CreateFloat("tone", source, 1, kRate);
  auto work = std::make_unique<engine::VoiceResampler::Workspace>();
  engine::VoiceResampler reader;
  reader.Start(*clip, 0, false);
  std::vector<float> left(kSkip + kFft + engine::VoiceResampler::kMaxFrames), right(left.size());
  for (size_t done = 0; done + engine::VoiceResampler::kMaxFrames <= left.size();
       done += engine::VoiceResampler::kMaxFrames)
    reader.Render(*clip, left.data() + done, right.data() + done, engine::VoiceResampler::kMaxFrames, rate, rate, false,
                  *work);
  return left;
}

// The tone's frequency, from the input's strongest bin refined by the neighbours' parabola.
double ToneHz(const std::vector<float>& input) {
  const std::vector<double> s = Spectrum(input);
  const size_t k = size_t(std::max_element(s.begin() + 1, s.end() - 1) - s.begin());
  const double a = std::log(s[k - 1]), b = std::log(s[k]), c = std::log(s[k + 1]);
  return BinHz(k) + 0.5 * (a - c) / (a - 2 * b + c) * kRate / kFft;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetEchoToStderr(false);
  float rate = 0;
  std::string in;
  std::vector<std::string> peers;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rate" && i + 1 < argc)
      rate = std::strtof(argv[++i], nullptr);
    else if (a == "--in" && i + 1 < argc)
      in = argv[++i];
    else
      peers.push_back(a);
  }

  std::vector<float> tone;
  if (in.empty()) {
    rate = 0.5f;
    tone.resize(4 * size_t(kRate));
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = float(0.5 * std::sin(2 * std::numbers::pi * 6000 * i / kRate));
  } else {
    tone = ReadChannel0(in);
    if (tone.empty()) return 1;
  }
  if (!(rate > 0 && rate <= engine::VoiceResampler::kMaxRate)) {
    std::fprintf(stderr, "resampler_rejection: --rate must lie in (0, %g]\n", engine::VoiceResampler::kMaxRate);
    return 1;
  }
  if (tone.size() < size_t(double(kSkip + kFft) * rate) + 8) {
    std::fprintf(stderr, "resampler_rejection: the tone is too short for rate %g\n", rate);
    return 1;
  }
  const double wanted = ToneHz(tone) * rate;
  const Component ours = Strongest(tone, Resampled(tone, rate), wanted);
  if (in.empty()) {
    std::printf(
        "resampler_rejection: 6 kHz tone at rate 0.5: strongest image %.1f dB at %.0f Hz (goals in vs_sox.sh)\n",
        ours.db, ours.hz);
    return 0;
  }
  std::printf("%.1f %.0f", ours.db, ours.hz);
  for (const auto& p : peers) {
    const std::vector<float> out = ReadChannel0(p);
    if (out.empty()) return 1;
    const Component c = Strongest(tone, out, wanted);
    std::printf(" %.1f %.0f", c.db, c.hz);
  }
  std::printf("\n");
  return 0;
}
