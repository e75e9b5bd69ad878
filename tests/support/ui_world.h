#pragma once
// A World with the window system (headless: offscreen video, software renderer) and helpers that
// inject input through the same calls the window and scripts use. Each helper steps frames.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key.h"
#include "engine/ui/texture_widget.h"
#include "engine/ui/ui_system.h"
#include "support/world.h"

namespace engine {
class Node;
}

namespace testing_support {

class UiWorld : public World {
 public:
  explicit UiWorld(engine::EngineOptions options = HeadlessOptions());

  engine::UiSystem& ui() { return *ui_; }

  // Centre of the node's hit area (else its widget, else its position), in UI pixels.
  static engine::Vec2 CenterOf(const engine::Node& node);

  // Down in one frame, up in the next.
  void TapAt(engine::Vec2 p);
  void Tap(const engine::Node& node) { TapAt(CenterOf(node)); }
  void PressAt(engine::Vec2 p);    // one frame
  void ReleaseAt(engine::Vec2 p);  // one frame
  // Press at `from`, move by `delta` in `steps` frames, release in the frame after.
  void DragFrom(engine::Vec2 from, engine::Vec2 delta, int steps = 4);
  // Down in one frame, up in the next.
  void PressKey(engine::Key key);

  // The colour at a UI point (y upwards) of the present state, drawn again once per frame.
  engine::Rgba8 PixelAt(engine::Vec2 ui);

 private:
  engine::UiSystem* ui_ = nullptr;
  std::vector<engine::Rgba8> pixels_;
  int width_ = 0, height_ = 0;
  long capturedFrame_ = -1;
};

// A temporary data folder with SVG artwork for sprites; removed again by the destructor.
class TempArtwork {
 public:
  TempArtwork();
  ~TempArtwork();
  // Writes <folder>/<name>.svg: a plain rectangle filled with `fill` ("#ff0000"), w x h.
  void AddSvg(const std::string& folder, const std::string& name, const std::string& fill, int w = 64, int h = 64);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previousDataPath_;
};

}  // namespace testing_support
