/*
 * Builds a widget tree under one root node and ties it to a WidgetDemo component on that root. The
 * builder adds the component first and fills its pointers as it creates each widget. Start then
 * subscribes to the button and slider and paints the waveform, Update drives the progress bar, and
 * OnGUI draws a debug window that acts on the same slider and on the dimmable panel. List entries
 * report back through the component as well. Start and the per-frame methods use most of these
 * pointers unchecked, so the builder must finish before they run.
 */
#include "app/scenes/widget_demo_scene.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/gui/gui.h"
#include "engine/input/input.h"
#include "engine/ui/anchor.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_scroll_view.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture_widget.h"
#include "engine/ui/tween_position.h"
#include "engine/ui/tween_rotation.h"
#include "engine/ui/ui_root.h"

namespace app {
namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;

// The demo's artwork lives in its own atlas folder, resources/Demo.
constexpr const char* kAtlas = "Demo";

constexpr Color kPanelColor{0.16f, 0.19f, 0.23f, 1};
constexpr Color kCyan{0, 0.8f, 1, 1};
constexpr Color kOrange{1, 0.54f, 0.16f, 1};
constexpr Color kText{0.86f, 0.90f, 0.94f, 1};

// Returns the sprite so that callers can wire it up, as the slider, progress bar and scroll bar do
// with their foregrounds. Depths passed in rise from back to front: -10 for the background, 1 for
// a track, 2 for its fill, 3 for a thumb.
engine::Sprite& AddSprite(Node& n, const std::string& name, Vec2 size, Color color = Color::White(), int depth = 0) {
  auto& s = n.AddComponent<engine::Sprite>();
  s.atlas = kAtlas;
  s.spriteName = name;
  s.SetSize(size.x, size.y);
  s.color = color;
  s.depth = depth;
  return s;
}

// Puts the label on a new child node, so `at` is relative to `parent`. The default depth 5 is
// above every sprite here; labels inside a button or panel pass 2, one above their pad.
engine::Label& AddLabel(Node& parent, const std::string& name, const std::string& text, Vec2 at, int size,
                        int depth = 5) {
  Node& n = Node::Create(name, &parent);
  n.localPosition = at;
  auto& l = n.AddComponent<engine::Label>();
  l.text = text;
  l.fontSize = size;
  l.color = kText;
  l.depth = depth;
  l.autoSize = true;
  return l;
}

// The demo's behaviour: the play button slides the puck, labels follow the slider and clicks.
class WidgetDemo : public engine::Component {
 public:
  // Borrowed pointers to components on nodes below the same root; the builder sets them all.
  engine::Button* play = nullptr;
  engine::TweenPosition* puck = nullptr;
  engine::Slider* volume = nullptr;
  engine::ProgressBar* progress = nullptr;
  engine::Label* status = nullptr;
  engine::Label* volumeText = nullptr;
  engine::TextureWidget* wave = nullptr;

  void Start() override {
    // The flag flips before it is read: it starts false, so the first click plays forward and the
    // second plays in reverse.
    subscriptions_.push_back(play->onClick.Subscribe([this] {
      forward_ = !forward_;
      forward_ ? puck->PlayForward() : puck->PlayReverse();
      Say(forward_ ? "Play: the puck slides right" : "Play again: back to the left");
    }));
    subscriptions_.push_back(volume->onChange.Subscribe([this](float v) { ShowVolume(v); }));
    // The builder sets the slider silently and leaves the label's text empty, so the first text,
    // "Volume 50 %", has to be written here.
    ShowVolume(volume->value());
    DrawWave();
  }

  void Update() override {
    // Sawtooth from 0 to 1: at 5 s, 5 / 4 = 1.25 leaves 0.25. The narrowing to float comes after
    // the remainder, so a long run does not coarsen the steps.
    progress->SetValue(static_cast<float>(std::fmod(engine::Time::time / 4.0, 1.0)));
    if (engine::Input::GetKeyDown(engine::Key::Space)) Say("Space pressed");
  }

  void OnGUI() override {
    // The rectangle returned is kept and passed in again on the next call, so a change made to it
    // by the window persists.
    guiRect_ = engine::Gui::Window(7, guiRect_, "Debug window", [this] {
      engine::Gui::FlowLabel("Immediate-mode GUI");
      char line[64];
      std::snprintf(line, sizeof line, "Volume %.2f", volume->value());
      engine::Gui::FlowLabel(line);
      // The volume label is written only by ShowVolume, so it follows this reset through the
      // slider's onChange.
      if (engine::Gui::FlowButton("Reset volume", {200, 0})) volume->SetValue(0.5f);
      dim_ = engine::Gui::FlowToggle(dim_, "Dim panel");
      // Found by node name on each pass; renaming the node in the builder would silently stop the
      // dimming. The node is also expected to carry a Panel.
      if (Node* panel = Node::Find("Dimmed")) panel->GetComponent<engine::Panel>()->alpha = dim_ ? 0.3f : 1.f;
    });
  }

  // Public because the list's click handlers are created outside the class.
  void EntryClicked(const std::string& name) { Say(name + " clicked"); }

 private:
  void Say(const std::string& text) { status->text = text; }

  // Rounds instead of truncating: 0.666 gives 66.6 and shows as 67, where a plain cast would show
  // 66.
  void ShowVolume(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "Volume %d %%", static_cast<int>(std::lround(v * 100)));
    volumeText->text = text;
  }

  // A decaying sine as a waveform picture: played part cyan, the rest grey.
  void DrawWave() {
    const int w = 320, h = 80;
    wave->Resize(w, h);
    for (int x = 0; x < w; ++x) {
      // The cast comes before the division; dividing the integers would give 0 for every column.
      const float t = static_cast<float>(x) / w;
      // Half the height less 2 caps the swing at 38 pixels, and the fade brings that down to about
      // 0.3 * 38 = 11 at the right edge.
      const float v = std::fabs(std::sin(t * 40)) * (1 - 0.7f * t) * (h / 2 - 2);
      // 320 / 3 is 106 in integers, so columns 0 to 105 are cyan.
      const engine::Rgba8 c = x < w / 3 ? engine::Rgba8{0, 204, 255, 255} : engine::Rgba8{150, 160, 170, 255};
      // Fills a bar centred on y = 40. The extra 0.5 keeps that row painted where the sine is 0,
      // and at the full swing of 38 the bar spans rows 2 to 78, inside the picture.
      for (int y = 0; y < h; ++y)
        if (std::fabs(y - h / 2.f) <= v + 0.5f) wave->SetPixel(x, y, c);
    }
    wave->Apply();
  }

  bool forward_ = false;
  bool dim_ = false;
  engine::Rect guiRect_{900, 30, 340, 190};
  // The handlers capture `this`, so the component holds their subscriptions itself.
  std::vector<engine::Subscription> subscriptions_;
};

}  // namespace

void BuildWidgetDemoScene() {
  Node& root = Node::Create("UI Root");
  root.AddComponent<engine::UiRoot>();
  auto& demo = root.AddComponent<WidgetDemo>();

  Node& bg = Node::Create("MainBackground", &root);
  AddSprite(bg, "", {1280, 720}, {0.09f, 0.10f, 0.12f, 1}, -10);
  bg.AddComponent<engine::Anchor>().Stretch();

  AddLabel(root, "Title", "Twin Deck widgets", {-380, 320}, 34);
  demo.status = &AddLabel(root, "Status", "Tap the play button", {-380, 270}, 22);

  // Button with a label, and the puck its click slides.
  Node& play = Node::Create("PlayBtn", &root);
  play.localPosition = {-520, 190};
  AddSprite(play, "DemoPad", {160, 64}, kCyan, 1);
  demo.play = &play.AddComponent<engine::Button>();
  demo.play->normalColor = kCyan;
  demo.play->pressedColor = {0, 0.5f, 0.65f, 1};
  // Black replaces the light default text colour, which would read poorly on cyan.
  AddLabel(play, "Text", "Play", {0, 0}, 26, 2).color = Color::Black();
  Node& puck = Node::Create("Puck", &root);
  puck.localPosition = {-400, 190};
  AddSprite(puck, "DemoRound", {48, 48}, kOrange, 1);
  demo.puck = &puck.AddComponent<engine::TweenPosition>();
  // Equal to the puck's own starting position, so the first click does not make it jump.
  demo.puck->from = {-400, 190};
  demo.puck->to = {-200, 190};
  demo.puck->duration = 0.6f;
  demo.puck->method = engine::Tweener::Method::EaseInOut;

  // Slider with a filled part and a thumb; the value label above it.
  Node& volume = Node::Create("Volume", &root);
  volume.localPosition = {-400, 90};
  AddSprite(volume, "DemoBar", {360, 20}, {0.3f, 0.34f, 0.4f, 1}, 1);
  // Larger than the 20-unit bar, so the touch area covers the full height of the 40-unit thumb.
  volume.AddComponent<engine::BoxCollider>().size = {380, 48};
  Node& fill = Node::Create("Fill", &volume);
  auto& fillSprite = AddSprite(fill, "DemoBar", {360, 20}, kCyan, 2);
  Node& thumb = Node::Create("Thumb", &volume);
  AddSprite(thumb, "DemoThumb", {40, 40}, Color::White(), 3);
  demo.volume = &volume.AddComponent<engine::Slider>();
  demo.volume->foreground = &fillSprite;
  demo.volume->thumb = &thumb;
  // Set after the foreground and thumb are assigned; nobody is subscribed yet, and Start reads the
  // value for the label.
  demo.volume->SetValueSilently(0.5f);
  demo.volumeText = &AddLabel(root, "VolumeText", "", {-400, 130}, 20);

  // Progress bar that fills over four seconds.
  Node& bar = Node::Create("Progress", &root);
  bar.localPosition = {-400, 30};
  AddSprite(bar, "DemoBar", {360, 14}, {0.3f, 0.34f, 0.4f, 1}, 1);
  Node& barFill = Node::Create("Fill", &bar);
  demo.progress = &bar.AddComponent<engine::ProgressBar>();
  demo.progress->foreground = &AddSprite(barFill, "DemoBar", {360, 14}, kOrange, 2);

  // Grid of tiles, three to a row.
  Node& grid = Node::Create("Tiles", &root);
  grid.localPosition = {-540, -60};
  auto& g = grid.AddComponent<engine::Grid>();
  // Cells of 70 around tiles of 60 leave gaps of 10.
  g.cellWidth = 70;
  g.cellHeight = 70;
  g.maxPerLine = 3;
  for (int i = 0; i < 9; ++i) {
    Node& tile = Node::Create("Tile " + std::to_string(i), &grid);
    // Runs from 0.35 to 0.91 over the nine tiles, raising red while blue falls from 0.79 to about
    // 0.45.
    const float k = 0.35f + 0.07f * i;
    AddSprite(tile, "DemoTile", {60, 60}, {k, 0.55f, 1 - k * 0.6f, 1}, 1);
  }
  // Called once all the tiles exist, so that the layout includes every one.
  g.Reposition();

  // A knob turning for ever.
  Node& knob = Node::Create("Knob", &root);
  knob.localPosition = {-260, -130};
  AddSprite(knob, "DemoKnob", {96, 96}, Color::White(), 1);
  auto& spin = knob.AddComponent<engine::TweenRotation>();
  spin.from = 0;
  // A full turn ends at the angle it began with, so the loop shows no jump; three seconds a turn
  // is 120 degrees a second.
  spin.to = -360;
  spin.duration = 3;
  spin.style = engine::Tweener::Style::Loop;
  spin.PlayForward();

  // Texture written from code.
  Node& wave = Node::Create("Waveform", &root);
  wave.localPosition = {-60, -280};
  demo.wave = &wave.AddComponent<engine::TextureWidget>();
  // The same 320 by 80 as the pixels DrawWave writes, so the picture is not stretched.
  demo.wave->SetSize(320, 80);
  demo.wave->depth = 1;

  // A panel whose alpha dims everything in it.
  Node& dimmed = Node::Create("Dimmed", &root);
  dimmed.localPosition = {-60, -120};
  dimmed.AddComponent<engine::Panel>().alpha = 1;
  AddSprite(dimmed, "DemoPad", {240, 90}, kOrange, 1);
  AddLabel(dimmed, "Text", "Panel alpha", {0, 0}, 24, 2).color = Color::Black();

  // A scrolling list of twenty entries with a scroll bar; entries drag the list.
  Node& list = Node::Create("List", &root);
  list.localPosition = {300, -130};
  AddSprite(list, "", {300, 380}, kPanelColor, 0);
  auto& sv = list.AddComponent<engine::ScrollView>();
  Node& entries = Node::Create("Entries", &list);
  // Half the list's height less half an entry's, 190 - 25 = 165: an entry centred here has its top
  // edge level with the list's.
  entries.localPosition = {0, 165};
  auto& eg = entries.AddComponent<engine::Grid>();
  eg.arrangement = engine::Grid::Arrangement::Vertical;
  // Twenty cells of 56 make 1120 units against a list 380 high, hence the scrolling.
  eg.cellHeight = 56;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "Entry " + std::to_string(i);
    Node& e = Node::Create(name, &entries);
    AddSprite(e, "DemoPad", {280, 50}, {0.28f, 0.32f, 0.38f, 1}, 1);
    auto& b = e.AddComponent<engine::Button>();
    b.normalColor = {0.28f, 0.32f, 0.38f, 1};
    // `name` is copied because the loop's string ends with each pass; `demo` is held by reference,
    // as it sits on the root above these entries. Names count from 0 and labels from 1, so
    // clicking "Track 1" reports "Entry 0 clicked".
    b.onClick.SubscribeForever([&demo, name] { demo.EntryClicked(name); });
    e.AddComponent<engine::DragScrollView>();
    AddLabel(e, "Text", "Track " + std::to_string(i + 1), {0, 0}, 22, 2);
  }
  eg.Reposition();
  Node& scroll = Node::Create("ScrollBar", &root);
  // The list's right edge is at 300 + 150 = 450 and this bar's left edge at 464, so they do not
  // overlap.
  scroll.localPosition = {470, -130};
  AddSprite(scroll, "DemoBar", {12, 380}, {0.25f, 0.28f, 0.33f, 1}, 1);
  scroll.AddComponent<engine::BoxCollider>();
  Node& handle = Node::Create("Handle", &scroll);
  auto& scrollBar = scroll.AddComponent<engine::ScrollBar>();
  scrollBar.foreground = &AddSprite(handle, "DemoBar", {12, 380}, kCyan, 2);
  sv.verticalScrollBar = &scrollBar;
}

}  // namespace app
