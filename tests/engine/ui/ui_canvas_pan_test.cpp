// Zoomed in, the window shows part of the 1280 x 720 design area; the pan moves the view over
// it, as far as the zoom crops and no further, and window and UI points convert both ways.
#include <gtest/gtest.h>

#include "engine/ui/ui_canvas.h"

namespace {

using engine::UiCanvas;
using engine::Vec2;

TEST(UiCanvasPanTest, ThePanMovesTheViewOverWhatTheZoomCrops) {
  UiCanvas::Reset();
  UiCanvas::SetPan({100, 100});
  EXPECT_EQ(UiCanvas::Pan(), (Vec2{0, 0})) << "nothing cropped at zoom 1";

  UiCanvas::SetZoom(1.5f);  // the window shows 853 x 480 UI pixels of 1280 x 720
  UiCanvas::SetPan({1000, -1000});
  const Vec2 range{(1280 - 1280 / 1.5f) / 2, (720 - 720 / 1.5f) / 2};
  EXPECT_NEAR(UiCanvas::Pan().x, range.x, 0.01);
  EXPECT_NEAR(UiCanvas::Pan().y, -range.y, 0.01);
  const Vec2 corner = UiCanvas::WindowToUi({0, 720});  // the window's bottom-left corner
  EXPECT_NEAR(corner.x, range.x, 0.01);
  EXPECT_NEAR(corner.y, -range.y, 0.01);
  const Vec2 back = UiCanvas::UiToWindow(UiCanvas::WindowToUi({300, 200}));
  EXPECT_NEAR(back.x, 300, 0.01);
  EXPECT_NEAR(back.y, 200, 0.01);

  UiCanvas::SetZoom(1.2f);  // less cropped: the pan shrinks with it
  EXPECT_NEAR(UiCanvas::Pan().x, (1280 - 1280 / 1.2f) / 2, 0.01);
  UiCanvas::Reset();
  EXPECT_EQ(UiCanvas::Pan(), (Vec2{0, 0}));
}

}  // namespace
