/*
 * Averages a clip's absolute sample values over a fixed number of windows and paints the result
 * column by column, coloured by whether playback has passed. InitMain runs the sequence: stop an
 * old worker, build the envelope inline or on a new thread, then draw. A joinable worker_ is the
 * sign that an envelope is still due; Update polls for it and WaitForEnvelope takes it over.
 * ReDraw has to come before DrawAtPoint, which does nothing unless the texture already has the
 * right size.
 */
#include "media/wave_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"

namespace media {
namespace {

constexpr size_t kReadFrames = 65536;

const engine::SoundClipPtr* ClipOf(const engine::Node* node) {
  const auto* voice = node ? node->GetComponent<engine::AudioVoice>() : nullptr;
  return voice && voice->clip() ? &voice->clip() : nullptr;
}

}  // namespace

// A std::thread destroyed while joinable ends the program, so the worker is joined here even if
// OnDestroy did not run.
WaveRenderer::~WaveRenderer() { StopWorker(); }

void WaveRenderer::Start() {
  if (bufL < 3000) bufL = 2000;
  a.assign(size_t(bufL), 0.0f);
  w = 2000;
  h = 200;
  InitMain();
}

void WaveRenderer::OnDestroy() { StopWorker(); }

void WaveRenderer::InitMain() {
  texture_ = GetComponent<engine::TextureWidget>();
  if (!texture_) texture_ = &node().AddComponent<engine::TextureWidget>();
  // SetWaveArray may assign worker_, and assigning over a joinable std::thread also ends the
  // program.
  StopWorker();
  SetWaveArray();
  ReDraw(0);
  if (worker_.joinable()) return;  // drawn again when the envelope arrives
  Finished();
}

void WaveRenderer::Update() {
  if (worker_.joinable() && workerDone_.load(std::memory_order_acquire)) WaitForEnvelope();
}

void WaveRenderer::WaitForEnvelope() {
  if (!worker_.joinable()) return;
  worker_.join();
  workerClip_.reset();
  a = std::move(workerResult_);
  workerResult_ = {};
  SlidedDraw();
  Finished();
}

void WaveRenderer::Finished() {
  engine::Log::Info("INIT MAIN");
  engine::Resources::UnloadUnusedAssets();
}

void WaveRenderer::StopWorker() {
  if (!worker_.joinable()) return;
  // The worker looks at this flag before each block, so the join waits for about one block at
  // most, not for the whole track.
  cancel_.store(true, std::memory_order_relaxed);
  worker_.join();
  workerClip_.reset();
  workerResult_ = {};
}

void WaveRenderer::SetWaveArray() {
  if (bufL <= 0) return;
  a.assign(size_t(bufL), 0.0f);
  const engine::SoundClipPtr* held = ClipOf(_audio);
  if (!held) {
    engine::Log::Warning("WaveRenderer on \"" + node().name + "\" has no clip to draw");
    clipLength_ = 0;
    return;
  }
  clipLength_ = (*held)->length();
  if ((*held)->samples() * size_t((*held)->channels()) <= kInlineSamples) {
    const std::atomic<bool> never{false};
    a = Envelope(**held, bufL, h, never);
    return;
  }
  // The clip's samples never change once made, so another thread may read them freely.
  workerClip_ = *held;
  cancel_.store(false, std::memory_order_relaxed);
  workerDone_.store(false, std::memory_order_relaxed);
  // Size and height are captured by value, so later changes to the public fields do not reach the
  // running worker.
  worker_ = std::thread([this, clip = workerClip_.get(), values = bufL, height = h] {
    workerResult_ = Envelope(*clip, values, height, cancel_);
    workerDone_.store(true, std::memory_order_release);
  });
}

// The samples are read a block at a time, so a long track is never held twice.
std::vector<float> WaveRenderer::Envelope(const engine::SoundClip& clip, int values, int height,
                                          const std::atomic<bool>& cancel) {
  std::vector<float> out(size_t(values), 0.0f);
  const size_t channels = size_t(clip.channels());
  // Integer division leaves a tail out: 2,001,500 interleaved samples over 2000 values give
  // windows of 1000, and the last 1500 are ignored. With fewer samples than values the window is 0
  // and the envelope stays flat.
  const size_t window = clip.samples() * channels / size_t(values);
  if (window == 0) return out;
  const size_t used = window * size_t(values);
  std::vector<double> sums(size_t(values), 0.0);
  std::vector<float> block(kReadFrames * channels);
  size_t sample = 0;
  for (size_t frame = 0; frame < clip.samples() && sample < used; frame += kReadFrames) {
    if (cancel.load(std::memory_order_relaxed)) return std::vector<float>(size_t(values), 0.0f);
    const size_t frames = std::min(kReadFrames, clip.samples() - frame);
    clip.GetData(block.data(), frames, frame);
    // Stopping at used keeps sample / window below values, so sums is not overrun.
    const size_t n = std::min(frames * channels, used - sample);
    for (size_t k = 0; k < n; ++k, ++sample) sums[sample / window] += std::fabs(block[k]) / double(window);
  }
  const float half = float(height / 2);
  // A mean of 0.25 at height 200 becomes 50 pixels; means above 0.5 are cut at 100.
  for (size_t i = 0; i < out.size(); ++i) out[i] = std::clamp(float(sums[i]) * float(height), -half, half);
  return out;
}

int WaveRenderer::ValueIndex(int column) const {
  if (bufL <= 0 || w <= 0) return 0;
  return std::clamp(int(int64_t(column) * bufL / w), 0, bufL - 1);
}

void WaveRenderer::PaintColumn(int i, bool played) {
  auto& pixels = texture_->pixels();
  const float v = a.empty() ? 0.0f : a[size_t(ValueIndex(i))];
  for (int j = -h / 2; j < h / 2; ++j) {
    // A value of 0 still passes at j = 0, which is what draws the middle line.
    const bool inside = v >= float(std::abs(j));
    engine::Rgba8& px = pixels[size_t(RowOf(j)) * size_t(w) + size_t(i)];
    if (played)
      px = inside ? kPlayedInside : kPlayedOutside;
    else if (inside)
      px = kFuture;
  }
}

void WaveRenderer::ReDraw(int p) {
  if (!texture_) return;
  texture_->Resize(w, h);
  for (int i = 0; i < w; ++i) PaintColumn(i, i <= p);
  texture_->Apply();
}

void WaveRenderer::DrawAtPoint(int p) {
  if (!texture_ || texture_->textureWidth() != w || texture_->textureHeight() != h || clipLength_ <= 0) return;
  // For an 80-second clip and 2000 columns this is int(2.5 + 1) = 3, so columns p - 3 to p - 1 are
  // painted; the added 1 keeps long clips from rounding down to no column.
  const int n = int(0.1 / clipLength_ * w + 1);
  const int from = std::clamp(p - n, 0, w);
  const int to = std::clamp(p, 0, w);
  for (int i = from; i < to; ++i) PaintColumn(i, true);
  texture_->Apply();
}

int WaveRenderer::PlayColumn() const {
  const auto* voice = _audio ? _audio->GetComponent<engine::AudioVoice>() : nullptr;
  if (!voice || !voice->clip() || voice->clip()->length() <= 0) return 0;
  return int(voice->time() / voice->clip()->length() * w);
}

void WaveRenderer::SlidedDraw() { ReDraw(PlayColumn()); }

void WaveRenderer::UpdateDraw() { DrawAtPoint(PlayColumn()); }

}  // namespace media
