#pragma once

namespace app {

// "widget-demo": one of every widget kind (sprite, label, button, slider, progress bar, scroll
// list, grid, texture, panel with alpha, tweens, a GUI window) for trying the toolkit and for
// scripted screenshots.
void BuildWidgetDemoScene();

}  // namespace app
