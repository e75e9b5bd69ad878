#include "engine/analysis/tempo_estimator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {
namespace {

constexpr int kCombBeats = 4;
// Chosen on the tempo accuracy benchmark's tracks: slow genres stay below 0 (their eighths at the
// faster tempo are empty), fast ones stay above 0.25.
constexpr double kBusyRatio = 0.15;

// Linear interpolation between neighbouring values; 0 outside.
double At(const std::vector<double>& v, double x) {
  if (x < 0.0) return 0.0;
  const size_t i = static_cast<size_t>(x);
  if (i + 1 >= v.size()) return i < v.size() ? v[i] : 0.0;
  const double f = x - static_cast<double>(i);
  return v[i] * (1.0 - f) + v[i + 1] * f;
}

// The envelope above its own local mean (a quarter second either side), so that sustained
// material counts for nothing and only what starts counts.
std::vector<double> Onsets(const std::vector<float>& envelope, double frameRate) {
  const size_t n = envelope.size();
  const size_t half = std::max<size_t>(1, static_cast<size_t>(0.25 * frameRate));
  std::vector<double> prefix{0.0};
  prefix.reserve(n + 1);
  for (float v : envelope) prefix.push_back(prefix.back() + (std::isfinite(v) ? v : 0.0f));
  std::vector<double> onsets(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t lo = i > half ? i - half : 0, hi = std::min(n, i + half + 1);
    const double mean = (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo);
    const double v = std::isfinite(envelope[i]) ? envelope[i] : 0.0;
    onsets[i] = std::max(0.0, v - mean);
  }
  // A short blur, so that an onset's peak meets a lag that falls between two frames.
  std::vector<double> blurred(n);
  for (size_t i = 0; i < n; ++i)
    blurred[i] = 0.5 * onsets[i] + 0.25 * (i > 0 ? onsets[i - 1] : 0.0) + 0.25 * (i + 1 < n ? onsets[i + 1] : 0.0);
  return blurred;
}

// Autocorrelation of the mean-free onsets for lags 0 ... maxLag, divided by lag 0's.
std::vector<double> Autocorrelation(const std::vector<double>& onsets, size_t maxLag, std::stop_token& stop) {
  const size_t n = onsets.size();
  const double mean = std::accumulate(onsets.begin(), onsets.end(), 0.0) / static_cast<double>(n);
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = onsets[i] - mean;
  std::vector<double> acf(maxLag + 1, 0.0);
  for (size_t lag = 0; lag <= maxLag && lag < n; ++lag) {
    if (lag % 64 == 0 && stop.stop_requested()) return {};
    double sum = 0.0;
    for (size_t i = lag; i < n; ++i) sum += x[i] * x[i - lag];
    // Unbiased, so that long lags are not penalised against short ones.
    acf[lag] = sum / static_cast<double>(n - lag);
  }
  if (!(acf[0] > 0.0)) return {};
  const double zero = acf[0];
  for (double& a : acf) a /= zero;
  return acf;
}

double CombScore(const std::vector<double>& acf, double period) {
  double score = 0.0;
  for (int k = 1; k <= kCombBeats; ++k) score += At(acf, k * period);
  return score / kCombBeats;
}

// The phase (in frames, 0 ... period) at which the onsets, folded at `period`, are strongest.
double FoldedPhase(const std::vector<double>& onsets, double period) {
  double best = 0.0, bestScore = -1.0;
  const double step = std::max(0.05, period / 400.0);
  for (double phase = 0.0; phase < period; phase += step) {
    double score = 0.0;
    for (double t = phase; t < static_cast<double>(onsets.size()); t += period) score += At(onsets, t);
    if (score > bestScore) bestScore = score, best = phase;
  }
  return best;
}

// A weighted least-squares line through the onset peaks found within `reach` of each predicted
// beat: the beat period and the position of beat 0, both refined over the whole track.
void FitLine(const std::vector<double>& onsets, double& phase, double& period, double reach) {
  double sw = 0, sj = 0, st = 0, sjj = 0, sjt = 0;
  const double n = static_cast<double>(onsets.size());
  for (long j = 0;; ++j) {
    const double predicted = phase + j * period;
    if (predicted + reach >= n - 1) break;
    const long lo = std::max(1L, static_cast<long>(std::ceil(predicted - reach)));
    const long hi = static_cast<long>(std::floor(predicted + reach));
    long peak = -1;
    for (long i = lo; i <= hi; ++i)
      if (peak < 0 || onsets[i] > onsets[peak]) peak = i;
    if (peak < 1 || onsets[peak] <= 0.0) continue;
    // The peak between frames, through the parabola of its neighbours.
    const double a = onsets[peak - 1], b = onsets[peak], c = onsets[peak + 1];
    const double denom = a - 2 * b + c;
    const double at = peak + (denom < 0 ? std::clamp(0.5 * (a - c) / denom, -0.5, 0.5) : 0.0);
    const double w = b;
    const double jd = static_cast<double>(j);
    sw += w, sj += w * jd, st += w * at, sjj += w * jd * jd, sjt += w * jd * at;
  }
  const double det = sw * sjj - sj * sj;
  if (!(sw > 0.0) || std::fabs(det) < 1e-12) return;
  const double slope = (sw * sjt - sj * st) / det;
  if (!(slope > 0.0) || std::fabs(slope - period) > 0.05 * period) return;
  period = slope;
  phase = (st - slope * sj) / sw;
}

}  // namespace

std::optional<TempoEstimate> TempoEstimator::Estimate(const std::vector<float>& envelope, double frameRate,
                                                      const TempoRange& range, std::string& error,
                                                      std::stop_token stop) {
  if (!(frameRate > 0.0) || !(range.minBpm > 0.0) || !(range.maxBpm > range.minBpm)) {
    error = "bad analysis parameters";
    return std::nullopt;
  }
  if (static_cast<double>(envelope.size()) < kMinSeconds * frameRate) {
    error = "too short for a tempo";
    return std::nullopt;
  }
  const std::vector<double> onsets = Onsets(envelope, frameRate);
  if (*std::max_element(onsets.begin(), onsets.end()) <= 1e-9) {
    error = "no onsets (silence)";
    return std::nullopt;
  }
  const double shortest = 60.0 * frameRate / range.maxBpm, longest = 60.0 * frameRate / range.minBpm;
  const auto maxLag = static_cast<size_t>(std::ceil(kCombBeats * longest)) + 2;
  const std::vector<double> acf = Autocorrelation(onsets, maxLag, stop);
  if (stop.stop_requested()) {
    error = "cancelled";
    return std::nullopt;
  }
  if (acf.empty()) {
    error = "no onsets (silence)";
    return std::nullopt;
  }

  // Candidates 0.05 BPM apart across the range; the comb over four beats prefers the beat over its
  // half and its double, which the range alone cannot tell apart where both fit inside it.
  double bestBpm = 0.0, bestScore = -1.0;
  for (double bpm = range.minBpm; bpm <= range.maxBpm + 1e-9; bpm += 0.05) {
    const double score = CombScore(acf, 60.0 * frameRate / bpm);
    if (score > bestScore) bestScore = score, bestBpm = bpm;
  }
  // Where half or double the tempo also fits the range, the comb cannot tell them apart: the
  // faster one is the beat when the music is also busy half way between its beats (eighths at
  // the faster tempo), and the slower one when that level is empty (sixteenths of the slower).
  double slow = bestBpm, fast = 2.0 * bestBpm;
  if (fast > range.maxBpm) fast = bestBpm, slow = 0.5 * bestBpm;
  if (slow >= range.minBpm) {
    const double fastPeriod = 60.0 * frameRate / fast;
    const double pulse = At(acf, fastPeriod);
    const double busy = pulse > 0.0 ? At(acf, 0.5 * fastPeriod) / pulse : 0.0;
    bestBpm = busy >= kBusyRatio ? fast : slow;
  }
  if (bestScore < kMinStrength) {
    error = "no steady beat";
    return std::nullopt;
  }
  double period = std::clamp(60.0 * frameRate / bestBpm, shortest, longest);
  double phase = FoldedPhase(onsets, period);
  for (double reach : {0.2, 0.1, 0.06}) FitLine(onsets, phase, period, reach * period);
  if (stop.stop_requested()) {
    error = "cancelled";
    return std::nullopt;
  }
  phase = std::fmod(phase, period);
  if (phase < 0) phase += period;

  TempoEstimate estimate;
  estimate.bpm = 60.0 * frameRate / period;
  estimate.firstBeatSeconds = phase / frameRate;
  estimate.strength = std::min(1.0, bestScore);
  return estimate;
}

}  // namespace engine
