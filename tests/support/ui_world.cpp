/*
 * Drives a headless UI by injecting pointer and key events, stepping the engine, and reading back
 * what was drawn. Gestures are built from PressAt and ReleaseAt, which step a frame each, so the
 * engine sees the down and the up in separate frames. PixelAt keeps its last capture, keyed by the
 * global frame counter. TempArtwork redirects the engine's global data path to a temporary folder
 * for its own lifetime.
 */
#include "support/ui_world.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/collider.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/widget.h"

namespace testing_support {

// UiCanvas is reset through a static call before the system is added, so an earlier world's canvas
// doesn't carry over. The engine owns the system; ui_ only borrows it.
UiWorld::UiWorld(engine::EngineOptions options) : World(std::move(options)) {
  engine::UiCanvas::Reset();
  ui_ = &engine().AddSystem(std::make_unique<engine::UiSystem>());
}

engine::Vec2 UiWorld::CenterOf(const engine::Node& node) {
  if (const auto* c = node.GetComponent<engine::Collider>()) return c->WorldCenter();
  if (const auto* w = node.GetComponent<engine::Widget>()) return w->WorldCenter();
  return node.WorldPosition();
}

void UiWorld::TapAt(engine::Vec2 p) {
  PressAt(p);
  ReleaseAt(p);
}

void UiWorld::PressAt(engine::Vec2 p) {
  engine::Input::InjectPointerMove(p);
  engine::Input::InjectPointerDown(p);
  Step();
}

void UiWorld::ReleaseAt(engine::Vec2 p) {
  engine::Input::InjectPointerUp(p);
  Step();
}

void UiWorld::DragFrom(engine::Vec2 from, engine::Vec2 delta, int steps) {
  PressAt(from);
  for (int i = 1; i <= steps; ++i) {
    // The cast avoids integer division, which would give 0 until the last step. With 4 steps and a
    // delta of 100 the moves land at 25, 50, 75 and 100.
    engine::Input::InjectPointerMove(from + delta * (static_cast<float>(i) / steps));
    Step();
  }
  ReleaseAt(from + delta);
}

void UiWorld::PressKey(engine::Key key) {
  engine::Input::InjectKeyDown(key);
  Step();
  engine::Input::InjectKeyUp(key);
  Step();
}

engine::Rgba8 UiWorld::PixelAt(engine::Vec2 ui) {
  // One capture serves every look-up until the next frame.
  if (capturedFrame_ != engine::Time::frameCount || pixels_.empty()) {
    // A failed capture leaves capturedFrame_ alone, so the next call doesn't take it for a
    // finished one.
    if (!ui_->CapturePixels(pixels_, width_, height_)) return {};
    capturedFrame_ = engine::Time::frameCount;
  }
  const int w = width_, h = height_;
  const engine::Vec2 p = engine::UiCanvas::UiToWindow(ui);
  // Flooring turns -0.5 into -1, which the bounds check rejects; a bare cast would give 0 and read
  // an edge pixel.
  const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
  if (x < 0 || y < 0 || x >= w || y >= h) return {};
  return pixels_[static_cast<std::size_t>(y) * w + x];
}

TempArtwork::TempArtwork() {
  // mkdtemp writes the chosen name over the X's, so it needs a mutable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "twindeck-art-XXXXXX").string();
  const char* dir = mkdtemp(pattern.data());
  path_ = dir ? dir : "";
  previousDataPath_ = engine::Paths::DataPath();
  engine::Paths::SetDataPath(path_);
}

TempArtwork::~TempArtwork() {
  engine::Paths::SetDataPath(previousDataPath_);
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempArtwork::AddSvg(const std::string& folder, const std::string& name, const std::string& fill, int w, int h) {
  std::filesystem::create_directories(std::filesystem::path(path_) / folder);
  std::ofstream out(std::filesystem::path(path_) / folder / (name + ".svg"));
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w
      << " " << h << "\"><rect x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h << "\" fill=\"" << fill
      << "\"/></svg>\n";
}

}  // namespace testing_support
