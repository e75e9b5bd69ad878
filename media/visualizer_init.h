#pragma once
// A bar spectrum of what is playing. Before its first frame it fills the frame "Visualizer_BG"
// (a child of this node) with copies of the template "Visualizer_BG/Visualizer_element", laid out
// as bars (line layouts: one sprite per bar, stretched and coloured by level) or grids (cells per
// bar, lit by level), horizontal (rows growing to the right) or vertical (columns growing
// upward), then destroys the template. Every frame it reads 128-bin spectra of both output
// channels (the whole output when `Obj_aud_list` is set, plus the voices of `Obj_aud_sor`),
// weights, smooths and groups them into one band per bar. It only reads audio. Main thread.
#include <array>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace media {

class VisualizerInit : public engine::Component {
 public:
  static constexpr int numSamples = 128;
  static constexpr int kMaxCount = 100;  // bars and cells per bar

  engine::Color C_down;                             // level 0, and the start of a bar
  engine::Color C_up;                               // level 1, and the end of a bar
  float V_dark = 1;                                 // brightness of the outermost bars (the middle ones have 1)
  bool isVerticalColor = false;                     // true: line layout; false: grid layout
  bool isHorizontal = false;                        // true: bars are rows; false: bars are columns
  int V_xnum = 1;                                   // columns
  int V_ynum = 10;                                  // rows
  float V_mnog = 1;                                 // gain on the spectrum
  float V_max_freq = 0.75f;                         // fraction of the 128 bins spread over the bars
  engine::Node* Obj_aud_list = nullptr;             // the listener: the whole output
  std::vector<engine::Node*> Obj_aud_sor{nullptr};  // voices added, each times its volume

  // The created sprites by bar and by cell along the bar (line layouts use cell 0).
  std::array<std::array<engine::Sprite*, kMaxCount>, kMaxCount> Obj_clone{};
  std::array<float, kMaxCount> Vm_darker{};  // brightness per bar (line layouts)
  engine::Node* Obj_to_clone = nullptr;
  engine::Node* Obj_frame = nullptr;
  std::array<float, numSamples> numberleft{};
  std::array<float, numSamples> numberright{};
  std::array<float, numSamples> total{};  // smoothed, weighted spectrum, kept between frames
  int V_sources_num = 0;

  struct Band {
    int first;  // first bin
    int end;    // one past the last bin; first >= end is an empty band
  };
  // 1 for a single bar, `dark` at both ends, 1 in the middle, linear in between.
  static float Brightness(int k, int n, float dark);
  // Bins of bar k among n when `maxFreq` of the 128 bins are spread over them.
  static Band BandRange(int k, int n, float maxFreq);

  // The bars this layout shows (rows when horizontal, else columns).
  int BarCount() const { return isHorizontal ? V_ynum : V_xnum; }

  // Smooths this frame's summed spectra from `sources` sources into `total` and shows the bars.
  void ShowSpectra(std::span<const float, numSamples> left, std::span<const float, numSamples> right, int sources);

  void Start() override;
  void Update() override;

 private:
  void InitHorGrid();
  void InitVertGrid();
  void InitHorLine();
  void InitVertLine();
  void VisHorLine(int k, float level);
  void VisVertLine(int k, float level);
  void VisHorGrid(int k, float level);
  void VisVertGrid(int k, float level);
  void ShowLine(engine::Sprite* bar, int k, float level, bool rows);
  void ShowGrid(int k, int cells, float level);
  engine::Sprite* MakeElement(float left, float right, float bottom, float top, engine::Color color);
};

}  // namespace media
