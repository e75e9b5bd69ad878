/*
 * Builds a fixed set of sprites once, then changes only their colour, alpha and, for line bars,
 * one anchor edge as the spectrum moves. Start finds the frame and template, and one of four
 * layout builders fills Obj_clone by bar and then by cell. Each Update sums the spectra of its
 * sources for ShowSpectra, which smooths them into total, averages a band of bins per bar and
 * passes the level to ShowLine or ShowGrid. The layout flags and counts are read again every
 * frame, so they need to match what Start built.
 */
#include "media/visualizer_init.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/anchor.h"
#include "engine/ui/sprite.h"

namespace media {
namespace {

engine::Color Lerp(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

engine::Color Darker(engine::Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

}  // namespace

float VisualizerInit::Brightness(int k, int n, float dark) {
  // A single bar would make the divisor below zero. With n = 5 and dark = 0.5 the bars get 0.5,
  // 0.75, 1, 0.75, 0.5; an even count has no exact middle, so n = 4 peaks at about 0.83.
  if (n == 1) return 1;
  return dark + (1 - dark) * (1 - float(std::abs(n - 2 * k - 1)) / float(n - 1));
}

// With maxFreq 0.75 and n = 10, 96 bins are used and w is 9.6: bar 0 takes bins 0 to 8, bar 1
// takes 9 to 18. A band's end is computed like the next band's first, so no bin is skipped or
// shared. With more bars than used bins some bands are empty.
VisualizerInit::Band VisualizerInit::BandRange(int k, int n, float maxFreq) {
  const int used = std::clamp(int(maxFreq * numSamples), 0, numSamples);
  const float w = float(used) / float(n);
  return {int(w * float(k)), std::min(int(w * float(k + 1)), numSamples)};
}

void VisualizerInit::Start() {
  Obj_frame = node().FindChild("Visualizer_BG");
  Obj_to_clone = Obj_frame ? Obj_frame->FindChild("Visualizer_element") : nullptr;
  if (!Obj_frame || !Obj_to_clone) {
    engine::Log::Warning("VisualizerInit on \"" + node().name + "\" has no Visualizer_BG/Visualizer_element");
    return;
  }
  // Obj_clone and Vm_darker hold kMaxCount entries per dimension, so the counts are cut before a
  // builder indexes them.
  if (V_xnum > kMaxCount || V_ynum > kMaxCount) {
    engine::Log::Warning("VisualizerInit: at most 100 columns and rows; the rest are left out");
    V_xnum = std::min(V_xnum, kMaxCount);
    V_ynum = std::min(V_ynum, kMaxCount);
  }
  if (isHorizontal)
    isVerticalColor ? InitHorLine() : InitHorGrid();
  else
    isVerticalColor ? InitVertLine() : InitVertGrid();
  // Destroyed last because MakeElement reads the template's name and sprite for every copy.
  engine::Node::Destroy(Obj_to_clone);
}

// The edges are fractions of the frame's size. Look and depth come from the template's sprite if
// it has one.
engine::Sprite* VisualizerInit::MakeElement(float left, float right, float bottom, float top, engine::Color color) {
  engine::Node& element = engine::Node::Create(Obj_to_clone->name + "(Clone)", Obj_frame);
  element.localPosition = {0, 0};
  element.localRotation = 0;
  element.localScale = {1, 1};
  auto& sprite = element.AddComponent<engine::Sprite>();
  if (const auto* model = Obj_to_clone->GetComponent<engine::Sprite>()) {
    sprite.atlas = model->atlas;
    sprite.spriteName = model->spriteName;
    sprite.depth = model->depth;
    sprite.pivot = model->pivot;
  }
  element.AddComponent<engine::Anchor>().SetRelative(Obj_frame, left, bottom, right, top);
  // Elements start invisible and appear when a level first lights them.
  color.a = 0;
  sprite.color = color;
  return &sprite;
}

void VisualizerInit::InitHorGrid() {
  if (V_ynum <= 0) return;
  // The 0.98 leaves a margin of 0.01 on each side: ten rows are 0.098 high, the first from 0.01 to
  // 0.108, the last ending at 0.99.
  const float cw = 0.98f / float(V_xnum), rh = 0.98f / float(V_ynum);
  for (int j = 0; j < V_ynum; ++j)
    for (int i = 0; i < V_xnum; ++i) {
      // The colour runs along the row and the brightness across rows. Both are fixed here, since
      // ShowGrid later changes alpha alone.
      const engine::Color c = Darker(Lerp(C_down, C_up, float(i) / float(V_xnum)), Brightness(j, V_ynum, V_dark));
      Obj_clone[j][i] = MakeElement(0.01f + i * cw, 0.01f + (i + 1) * cw, 0.01f + j * rh, 0.01f + (j + 1) * rh, c);
    }
}

void VisualizerInit::InitVertGrid() {
  if (V_xnum <= 0) return;
  const float cw = 0.98f / float(V_xnum), rh = 0.98f / float(V_ynum);
  for (int i = 0; i < V_xnum; ++i)
    for (int j = 0; j < V_ynum; ++j) {
      const engine::Color c = Darker(Lerp(C_down, C_up, float(j) / float(V_ynum)), Brightness(i, V_xnum, V_dark));
      // Here a bar is a column, so the column index comes first, the reverse of the horizontal
      // grid.
      Obj_clone[i][j] = MakeElement(0.01f + i * cw, 0.01f + (i + 1) * cw, 0.01f + j * rh, 0.01f + (j + 1) * rh, c);
    }
}

void VisualizerInit::InitHorLine() {
  if (V_ynum <= 0) return;
  const float rh = 0.98f / float(V_ynum);
  for (int k = 0; k < V_ynum; ++k) {
    // Kept because ShowLine works out the bar's whole colour anew each frame.
    Vm_darker[k] = Brightness(k, V_ynum, V_dark);
    // Left and right are equal, so the bar has no width until ShowLine moves its right edge.
    Obj_clone[k][0] = MakeElement(0.01f, 0.01f, 0.01f + k * rh, 0.01f + (k + 1) * rh, Darker(C_down, Vm_darker[k]));
  }
}

void VisualizerInit::InitVertLine() {
  if (V_xnum <= 0) return;
  const float cw = 0.98f / float(V_xnum);
  for (int k = 0; k < V_xnum; ++k) {
    Vm_darker[k] = Brightness(k, V_xnum, V_dark);
    Obj_clone[k][0] = MakeElement(0.01f + k * cw, 0.01f + (k + 1) * cw, 0.01f, 0.99f, Darker(C_down, Vm_darker[k]));
  }
}

void VisualizerInit::Update() {
  // Cleared first because the voices below are added onto these arrays.
  numberleft.fill(0);
  numberright.fill(0);
  V_sources_num = 0;
  if (Obj_aud_list) {
    ++V_sources_num;
    engine::AudioListener::GetSpectrumData(numberleft, 0);
    engine::AudioListener::GetSpectrumData(numberright, 1);
  }
  // The first entry decides whether the list is read at all; the default list holds one null.
  // Later null entries are skipped singly.
  if (!Obj_aud_sor.empty() && Obj_aud_sor.front()) {
    std::array<float, numSamples> left{}, right{};
    for (engine::Node* source : Obj_aud_sor) {
      auto* voice = source ? source->GetComponent<engine::AudioVoice>() : nullptr;
      if (!voice) continue;
      ++V_sources_num;
      voice->GetSpectrumData(left, 0);
      voice->GetSpectrumData(right, 1);
      const float volume = voice->volume();
      for (int i = 0; i < numSamples; ++i) {
        numberleft[i] += left[i] * volume;
        numberright[i] += right[i] * volume;
      }
    }
  }
  ShowSpectra(numberleft, numberright, V_sources_num);
}

void VisualizerInit::ShowSpectra(std::span<const float, numSamples> left, std::span<const float, numSamples> right,
                                 int sources) {
  // Also keeps the division below from zero. Without a source total does not decay and the bars
  // stay as they are.
  if (sources <= 0) return;
  // Peak hold that falls by 5 % a frame; the factor i + 1 lifts the upper bins.
  for (int i = 0; i < numSamples; ++i) {
    // Bin 9 with a channel sum of 0.04, gain 1 and two sources gives 0.04 * 10 / 2 = 0.2.
    const float v = V_mnog * (left[i] + right[i]) * float(i + 1) / float(sources);
    if (total[i] > v) total[i] *= 0.95f;
    // Stops the fall at the current value: a total of 0.5 with v = 0.49 drops to 0.475 and is
    // raised to 0.49.
    if (v > total[i]) total[i] = v;
  }
  const int n = std::min(BarCount(), kMaxCount);
  if (n <= 0 || !Obj_frame) return;
  for (int k = 0; k < n; ++k) {
    const Band band = BandRange(k, n, V_max_freq);
    float level = 0;
    if (band.first < band.end) {
      float sum = 0;
      for (int i = band.first; i < band.end; ++i) sum += total[i];
      level = sum / float(band.end - band.first);
    }
    // Keeps a line bar's edge at or below 0.99 of the frame.
    level = std::min(level, 1.0f);
    if (isHorizontal)
      isVerticalColor ? VisHorLine(k, level) : VisHorGrid(k, level);
    else
      isVerticalColor ? VisVertLine(k, level) : VisVertGrid(k, level);
  }
}

void VisualizerInit::VisHorLine(int k, float level) { ShowLine(Obj_clone[k][0], k, level, true); }
void VisualizerInit::VisVertLine(int k, float level) { ShowLine(Obj_clone[k][0], k, level, false); }
void VisualizerInit::VisHorGrid(int k, float level) { ShowGrid(k, V_xnum, level); }
void VisualizerInit::VisVertGrid(int k, float level) { ShowGrid(k, V_ynum, level); }

void VisualizerInit::ShowLine(engine::Sprite* bar, int k, float level, bool rows) {
  if (!bar) return;
  if (level < 0.001f) {
    // A silent bar keeps its length and fades out.
    float a = bar->color.a;
    // From full alpha the fade takes about 50 frames; the small threshold turns a rounding
    // remainder into exactly 0.
    if (a > 0) a = a - 0.02f > 1e-6f ? a - 0.02f : 0.0f;
    engine::Color c = Darker(C_down, Vm_darker[k]);
    c.a = a;
    bar->color = c;
    return;
  }
  if (auto* anchor = bar->GetComponent<engine::Anchor>())
    (rows ? anchor->right : anchor->top).relative = 0.01f + 0.98f * level;
  // Darker leaves alpha alone, so an audible bar's opacity comes from C_down and C_up.
  bar->color = Darker(Lerp(C_down, C_up, level), Vm_darker[k]);
}

void VisualizerInit::ShowGrid(int k, int cells, float level) {
  bool lit = true;
  for (int j = 0; j < cells && j < kMaxCount; ++j) {
    engine::Sprite* cell = Obj_clone[k][j];
    if (!cell) continue;
    float a = 0;
    if (lit && float(j + 1) / float(cells) <= level) {
      // With 10 cells and level 0.35, cells 0 to 2 are fully lit, cell 3 gets 0.35 * (1 - 0.3) =
      // 0.245, and clearing lit leaves the rest at 0.
      a = 1;
    } else if (lit) {
      a = level * (1 - float(j) / float(cells));
      lit = false;
    }
    cell->color.a = a;
  }
}

}  // namespace media
