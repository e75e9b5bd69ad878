#pragma once
// Small deterministic generator (splitmix64): the same seed gives the same bytes on every machine,
// unlike the distributions of <random>.
#include <cstdint>

namespace demo_packs {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // [0, 1)
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // [-1, 1)
  float Bipolar() { return static_cast<float>(Uniform() * 2.0 - 1.0); }
  // [lo, hi], both inclusive
  int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  bool Chance(double p) { return Uniform() < p; }
  template <typename T>
  const T& Pick(const T* items, int count) {
    return items[Range(0, count - 1)];
  }

 private:
  uint64_t state_;
};

// Mixes a few numbers into one seed.
inline uint64_t SeedOf(uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  Rng r(a * 0x100000001B3ull ^ (b + 0x51ED27ull) * 0x9E3779B97F4A7C15ull ^ (c + 7) * 0xC2B2AE3D27D4EB4Full);
  r.Next();
  return r.Next();
}

}  // namespace demo_packs
