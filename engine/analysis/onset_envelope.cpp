/*
 * Turns a stream of mono samples into one onset value per hop. The constructor allocates the aubio
 * objects, and Add collects samples in hopIn, running the phase vocoder and then the descriptor on
 * its spectrum whenever a hop is full. Both carry state from hop to hop, so samples must arrive in
 * signal order without gaps.
 */
#include "engine/analysis/onset_envelope.h"

#include <aubio/aubio.h>

namespace engine {

namespace {
bool KnownMethod(const std::string& m) {
  for (const char* known : {"specflux", "hfc", "complex", "energy", "phase", "specdiff", "kl", "mkl", "wphase"})
    if (m == known) return true;
  return false;
}
}  // namespace

struct OnsetEnvelope::Aubio {
  aubio_pvoc_t* pvoc = nullptr;
  aubio_specdesc_t* specdesc = nullptr;
  fvec_t* hopIn = nullptr;
  cvec_t* grain = nullptr;
  fvec_t* out = nullptr;
  // Checks each pointer because the constructor may drop a half-built set when one allocation
  // fails.
  ~Aubio() {
    if (pvoc) del_aubio_pvoc(pvoc);
    if (specdesc) del_aubio_specdesc(specdesc);
    if (hopIn) del_fvec(hopIn);
    if (grain) del_cvec(grain);
    if (out) del_fvec(out);
  }
};

OnsetEnvelope::OnsetEnvelope(int sampleRate, int windowFrames, int hopFrames, const std::string& method)
    : rate_(sampleRate), hop_(hopFrames) {
  if (sampleRate <= 0 || hopFrames <= 0 || windowFrames < hopFrames) return;
  auto a = std::make_unique<Aubio>();
  const std::string chosen = KnownMethod(method) ? method : "specflux";
  a->pvoc = new_aubio_pvoc(static_cast<uint_t>(windowFrames), static_cast<uint_t>(hopFrames));
  a->specdesc = new_aubio_specdesc(const_cast<char_t*>(chosen.c_str()), static_cast<uint_t>(windowFrames));
  a->hopIn = new_fvec(static_cast<uint_t>(hopFrames));
  a->grain = new_cvec(static_cast<uint_t>(windowFrames));
  a->out = new_fvec(1);
  // Handed over only when complete, so a non-null aubio_ means every object exists; otherwise
  // valid() is false and Add does nothing.
  if (a->pvoc && a->specdesc && a->hopIn && a->grain && a->out) aubio_ = std::move(a);
}

OnsetEnvelope::~OnsetEnvelope() = default;

void OnsetEnvelope::Add(const float* samples, size_t count) {
  if (!aubio_) return;
  Aubio& a = *aubio_;
  for (size_t i = 0; i < count; ++i) {
    // filled_ outlives the call: with a hop of 64, adding 100 samples gives one value and leaves
    // 36 waiting for the next call. A last partial hop gives no value.
    a.hopIn->data[filled_++] = samples[i];
    if (filled_ == static_cast<size_t>(hop_)) {
      filled_ = 0;
      aubio_pvoc_do(a.pvoc, a.hopIn, a.grain);
      aubio_specdesc_do(a.specdesc, a.grain, a.out);
      values_.push_back(a.out->data[0]);
    }
  }
}

}  // namespace engine
