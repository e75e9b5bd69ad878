// Key lock on one deck:
//  - BM_KeyLockDeck/1: the deck's render at 44.1 kHz (blocks of 256 frames) with key lock on at
//    tempo +8 %, as a share of real time on one core (goal: at most 8 %); /0 the same deck without
//    it, for comparison. BM_KeyLockEngage: the dearest block while key lock takes over (it reads
//    the stretcher's lookahead over a few blocks) must take well under one block's time.
//  - Then the quality beside `rubberband` (rubberband-cli) at the same ratio: a tone file (440 Hz
//    left, 660 Hz right) is played at tempo +8 % with key lock, and stretched by the tool
//    (`rubberband -T 1.08`). Printed: each one's pitch error per channel (goal for ours: within 2
//    cents), each one's off-tone energy (everything but the two tones, against them), and the
//    spectral difference between the two outputs.
//   bench_key_lock [--keep DIR] [benchmark options]
#include <kiss_fftr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "bench/bench_goals.h"
#include "bench/pin_to_one_core.h"
#include "engine/audio/audio_decoder.h"
#include "engine/audio/audio_file_writer.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/sample_fifo.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 256;
constexpr float kTempo = 1.08f;
constexpr double kLeftHz = 440, kRightHz = 660;
constexpr double kToneSeconds = 12;

std::vector<float> TwoTones(double seconds) {
  std::vector<float> lr(2 * size_t(seconds * kRate));
  for (size_t i = 0; i < lr.size() / 2; ++i) {
    const double t = double(i) / kRate;
    lr[2 * i] = float(0.4 * std::sin(2 * std::numbers::pi * kLeftHz * t));
    lr[2 * i + 1] = float(0.3 * std::sin(2 * std::numbers::pi * kRightHz * t));
  }
  return lr;
}

// Music-like material for the CPU figure: two tones, a kick and noise.
engine::SoundClipPtr Music(double seconds) {
  std::vector<float> lr(2 * size_t(seconds * kRate));
  uint32_t noise = 1;
  for (size_t i = 0; i < lr.size() / 2; ++i) {
    const double t = double(i) / kRate;
    const double beat = std::fmod(t, 0.5);
    noise = noise * 1664525u + 1013904223u;
    const double hiss = 0.05 * (double(noise >> 8) / double(1 << 24) - 0.5);
    const double kick = 0.5 * std::exp(-15 * beat) * std::sin(2 * std::numbers::pi * 60 * beat);
    lr[2 * i] = float(kick + hiss + 0.2 * std::sin(2 * std::numbers::pi * 220 * t));
    lr[2 * i + 1] = float(kick - hiss + 0.15 * std::sin(2 * std::numbers::pi * 331 * t));
  }
  return engine::SoundClip::CreateFloat("music", std::move(lr), 2, kRate);
}

// An engine with an offline audio system and one deck voice playing `clip` at tempo +8 %.
struct Deck {
  explicit Deck(engine::SoundClipPtr clip, bool keyLock) : eng(Options()) {
    engine::AudioSystemOptions audioOptions;
    audioOptions.mode = engine::AudioDeviceMode::Manual;
    audio = &eng.AddSystem(std::make_unique<engine::AudioSystem>(audioOptions));
    engine::SceneManager::SetBuildList({{"Deck", [] {}}});
    engine::SceneManager::LoadScene(0);
    engine::SceneManager::ApplyPendingLoad();
    voice = &engine::Node::Create("RightDisk").AddComponent<engine::AudioVoice>();
    voice->SetOutputGroup("Right");
    voice->SetClip(std::move(clip));
    voice->SetLoop(true);
    voice->SetTempo(kTempo);
    voice->PrepareKeyLock();
    voice->SetKeyLock(keyLock);
    voice->Play();
  }
  static engine::EngineOptions Options() {
    engine::EngineOptions options;
    options.headless = true;
    return options;
  }
  std::vector<float> Render(size_t frames) {
    std::vector<float> out(2 * frames);
    for (size_t done = 0; done < frames; done += kBlock)
      audio->RenderOffline(out.data() + 2 * done, std::min<size_t>(kBlock, frames - done));
    return out;
  }
  engine::Engine eng;
  engine::AudioSystem* audio = nullptr;
  engine::AudioVoice* voice = nullptr;
};

void BM_KeyLockDeck(benchmark::State& state) {
  Deck deck(Music(30), state.range(0) == 1);
  std::vector<float> block(2 * kBlock);
  deck.Render(kRate);  // past the start
  for (auto _ : state) {
    deck.audio->RenderOffline(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["share"] = benchmark::Counter(
      double(kBlock) / kRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeyLockDeck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The dearest block, in this thread's CPU time (so that a preemption on a busy machine does not
// count), from switching key lock on until it has taken over: the lookahead is read a few blocks'
// worth per block.
void BM_KeyLockEngage(benchmark::State& state) {
  Deck deck(Music(30), false);
  std::vector<float> block(2 * kBlock);
  deck.Render(kRate);
  for (auto _ : state) {
    deck.voice->SetKeyLock(false);
    deck.Render(4 * kBlock);
    deck.voice->SetKeyLock(true);
    double dearest = 0;
    for (int k = 0; k < 16; ++k) {
      const double start = ThreadCpuSeconds();
      deck.audio->RenderOffline(block.data(), kBlock);
      dearest = std::max(dearest, ThreadCpuSeconds() - start);
    }
    benchmark::DoNotOptimize(block.data());
    state.SetIterationTime(dearest);
  }
}
BENCHMARK(BM_KeyLockEngage)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- quality beside rubberband-cli ----

constexpr int kFft = 65536;

std::vector<float> Channel(const std::vector<float>& lr, int channel, size_t from, size_t frames) {
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = lr[2 * (from + i) + size_t(channel)];
  return out;
}

// Power spectrum of kFft samples, Hann-windowed.
std::vector<double> Power(const std::vector<float>& samples) {
  std::vector<float> in(kFft);
  for (int i = 0; i < kFft; ++i)
    in[i] = float(samples[size_t(i)] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (kFft - 1))));
  std::vector<kiss_fft_cpx> out(kFft / 2 + 1);
  kiss_fftr_cfg cfg = kiss_fftr_alloc(kFft, 0, nullptr, nullptr);
  kiss_fftr(cfg, in.data(), out.data());
  kiss_fftr_free(cfg);
  std::vector<double> power(out.size());
  for (size_t k = 0; k < out.size(); ++k) power[k] = double(out[k].r) * out[k].r + double(out[k].i) * out[k].i;
  return power;
}

// The strongest component near `hz`, placed between bins by the parabola through the log powers.
double PeakHz(const std::vector<double>& power, double hz) {
  const double binHz = double(kRate) / kFft;
  const size_t centre = size_t(std::lround(hz / binHz));
  size_t k = centre;
  for (size_t j = centre - 60; j <= centre + 60; ++j)
    if (power[j] > power[k]) k = j;
  const double a = std::log(power[k - 1]), b = std::log(power[k]), c = std::log(power[k + 1]);
  return (double(k) + 0.5 * (a - c) / (a - 2 * b + c)) * binHz;
}

// Energy away from the tone (more than 20 Hz from it, 20 Hz to 16 kHz) against the tone's, in dB.
double OffToneDb(const std::vector<double>& power, double hz) {
  const double binHz = double(kRate) / kFft;
  double tone = 0, rest = 0;
  for (size_t k = size_t(20 / binHz); k < size_t(16000 / binHz); ++k)
    (std::fabs(double(k) * binHz - hz) <= 20 ? tone : rest) += power[k];
  return 10 * std::log10(rest / tone);
}

// How far apart two spectra are: the energy of the difference of their magnitude spectra (each
// scaled to unit energy) in dB; -inf for identical spectra.
double SpectralDifferenceDb(const std::vector<double>& a, const std::vector<double>& b) {
  double ea = 0, eb = 0;
  for (size_t k = 0; k < a.size(); ++k) ea += a[k], eb += b[k];
  double diff = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    const double d = std::sqrt(a[k] / ea) - std::sqrt(b[k] / eb);
    diff += d * d;
  }
  return 10 * std::log10(diff);
}

double Cents(double hz, double reference) { return 1200 * std::log2(hz / reference); }

bool WriteWav(const std::string& path, const std::vector<float>& lr) {
  engine::AudioFileWriter writer;
  if (!writer.Open(path, kRate, 2, engine::AudioFileFormat::Float32)) return false;
  engine::SampleFifo fifo(1 << 16);
  for (size_t done = 0; done < lr.size();) {
    const size_t n = std::min<size_t>(1 << 15, lr.size() - done);
    fifo.Write(lr.data() + done, n);
    writer.Drain(fifo);
    done += n;
  }
  writer.Close();
  return !writer.failed();
}

std::vector<float> ReadWav(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const engine::DecodedAudio decoded = engine::DecodeAudio(bytes, engine::AudioType::Wav, "peer");
  if (!decoded.clip || decoded.clip->channels() != 2) return {};
  std::vector<float> lr(2 * decoded.clip->samples());
  if (!decoded.clip->GetData(lr.data(), decoded.clip->samples(), 0)) return {};
  return lr;
}

struct Quality {
  double cents[2];
  double offToneDb[2];
  std::vector<double> power[2];
};

// The steady middle of a stretched output: kFft frames from a second in.
Quality Measure(const std::vector<float>& lr) {
  Quality q;
  for (int ch : {0, 1}) {
    const double hz = ch == 0 ? kLeftHz : kRightHz;
    q.power[ch] = Power(Channel(lr, ch, kRate, kFft));
    q.cents[ch] = Cents(PeakHz(q.power[ch], hz), hz);
    q.offToneDb[ch] = OffToneDb(q.power[ch], hz);
  }
  return q;
}

}  // namespace

int main(int argc, char** argv) {
  std::string keep;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--keep") {
      keep = argv[i + 1];
      for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      break;
    }
  engine::Log::SetEchoToStderr(false);
  bench::PinToOneCore();
  BenchGoals goals;
  if (!goals.RunBenchmarks(argc, argv)) return 2;
  goals.AtMost("BM_KeyLockDeck/1", "deck with key lock, share of one core", goals.Counter("BM_KeyLockDeck/1", "share"),
               0.08);
  goals.AtMost("BM_KeyLockEngage", "dearest block while key lock takes over, ms (a block lasts 5.8 ms)",
               goals.RealSeconds("BM_KeyLockEngage") * 1e3, 2.9);

  // Ours: the tone file played at tempo +8 % with key lock.
  const std::vector<float> tones = TwoTones(kToneSeconds);
  std::vector<float> ours;
  {
    Deck deck(engine::SoundClip::CreateFloat("tones", tones, 2, kRate), true);
    ours = deck.Render(size_t(kToneSeconds / kTempo * kRate) - kRate / 2);
  }
  // Theirs: the same file through the tool at the same ratio.
  const std::filesystem::path folder =
      keep.empty() ? std::filesystem::temp_directory_path() / ("twindeck-key-lock-" + std::to_string(getpid()))
                   : std::filesystem::path(keep);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string in = (folder / "tones.wav").string(), peer = (folder / "rubberband.wav").string();
  WriteWav((folder / "ours.wav").string(), ours);
  std::vector<float> theirs;
  if (WriteWav(in, tones)) {
    const std::string command =
        "rubberband -q -T " + std::to_string(kTempo) + " '" + in + "' '" + peer + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) theirs = ReadWav(peer);
  }
  if (keep.empty()) std::filesystem::remove_all(folder, ec);

  const Quality q = Measure(ours);
  std::printf("key lock at tempo %.2f, ours:       pitch %+.3f / %+.3f cents (left / right), off-tone %.1f / %.1f dB\n",
              kTempo, q.cents[0], q.cents[1], q.offToneDb[0], q.offToneDb[1]);
  for (int ch : {0, 1})
    goals.AtMost("BM_KeyLockDeck/1", std::string("our pitch error, cents, ") + (ch == 0 ? "left" : "right"),
                 std::fabs(q.cents[ch]), 2.0);
  if (theirs.size() < ours.size()) {
    std::printf("rubberband (rubberband-cli) did not run or gave too little: no comparison\n");
    goals.AtMost("BM_KeyLockDeck/1", "rubberband ran (1: no)", 1, 0);
    return goals.Finish();
  }
  const Quality p = Measure(theirs);
  std::printf("rubberband -T %.2f (offline, R2): pitch %+.3f / %+.3f cents (left / right), off-tone %.1f / %.1f dB\n",
              kTempo, p.cents[0], p.cents[1], p.offToneDb[0], p.offToneDb[1]);
  std::printf("spectral difference, ours against rubberband: %.1f / %.1f dB (left / right)\n",
              SpectralDifferenceDb(q.power[0], p.power[0]), SpectralDifferenceDb(q.power[1], p.power[1]));
  return goals.Finish();
}
