/*
 * MakeArtwork writes four SVG files and returns the folder above them, which the benchmarks set as
 * the data path before they load BuildScene. The sprites it builds go through AddSprite and refer
 * to the files by name only, so the scene itself holds no path. The benchmarks delete the folder
 * when they are done.
 */
#pragma once
// The 300-widget interface the UI frame benchmarks draw at 1280 x 720: 100 sprites, 60 labels,
// 20 buttons and a scroll list of 60 entries (sprite, label, button each), with SVG artwork made
// in a temporary folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_scroll_view.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_root.h"

namespace ui_frame_scene {

using engine::Node;

inline std::string MakeArtwork() {
  std::string pattern = (std::filesystem::temp_directory_path() / "twindeck-bench-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and returns a pointer into pattern, so pattern has to
  // outlive dir; the return at the end copies the characters.
  const char* dir = mkdtemp(pattern.data());
  const std::filesystem::path sprites = std::filesystem::path(dir ? dir : ".") / "Sprites";
  std::filesystem::create_directories(sprites);
  const char* colours[] = {"#e05050", "#50e050", "#5080e0", "#e0c050"};
  for (int i = 0; i < 4; ++i) {
    std::ofstream(sprites / ("Art" + std::to_string(i) + ".svg"))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
        << "<rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"10\" fill=\"" << colours[i] << "\"/>"
        << "<circle cx=\"32\" cy=\"32\" r=\"18\" fill=\"#ffffff\" fill-opacity=\"0.5\"/></svg>";
  }
  return dir ? dir : ".";
}

// art wraps over the four files MakeArtwork writes, so 5 gives Art1. The two fours have to change
// together.
inline engine::Sprite& AddSprite(Node& n, int art, float w, float h, int depth) {
  auto& s = n.AddComponent<engine::Sprite>();
  s.spriteName = "Art" + std::to_string(art % 4);
  s.SetSize(w, h);
  s.depth = depth;
  return s;
}

inline void BuildScene() {
  Node& root = Node::Create("UI Root");
  root.AddComponent<engine::UiRoot>();
  for (int i = 0; i < 100; ++i) {
    Node& n = Node::Create("Sprite " + std::to_string(i), &root);
    // Rows of 20 at a pitch of 40 leave 4 units between sprites 36 wide. Sprite 25 is column 5 of
    // row 1, at (-400, 260).
    n.localPosition = {-600.f + (i % 20) * 40.f, 300.f - (i / 20) * 40.f};
    AddSprite(n, i, 36, 36, 0);
  }
  for (int i = 0; i < 60; ++i) {
    Node& n = Node::Create("Label " + std::to_string(i), &root);
    n.localPosition = {-560.f + (i % 6) * 120.f, 80.f - (i / 6) * 24.f};
    auto& l = n.AddComponent<engine::Label>();
    l.text = "Label " + std::to_string(i);
    l.fontSize = 18;
    l.SetSize(110, 22);
    l.depth = 1;
  }
  for (int i = 0; i < 20; ++i) {
    Node& n = Node::Create("Button " + std::to_string(i), &root);
    n.localPosition = {-560.f + (i % 10) * 64.f, -220.f - (i / 10) * 64.f};
    AddSprite(n, i, 56, 56, 0);
    n.AddComponent<engine::Button>();
  }
  Node& list = Node::Create("List", &root);
  list.localPosition = {400, 0};
  list.AddComponent<engine::ScrollView>().viewSize = {360, 600};
  Node& grid = Node::Create("Entries", &list);
  // 275 is half the view height of 600 less half a cell of 50.
  grid.localPosition = {0, 275};
  auto& g = grid.AddComponent<engine::Grid>();
  g.arrangement = engine::Grid::Arrangement::Vertical;
  g.cellHeight = 50;
  // 60 cells of 50 come to 3000 units against a view of 600, so about 12 entries fit at a time.
  for (int i = 0; i < 60; ++i) {
    Node& e = Node::Create("Entry " + std::to_string(i), &grid);
    AddSprite(e, i, 340, 46, 2);
    e.AddComponent<engine::Button>();
    e.AddComponent<engine::DragScrollView>();
    Node& t = Node::Create("Text", &e);
    auto& l = t.AddComponent<engine::Label>();
    l.text = "Track " + std::to_string(i + 1);
    l.fontSize = 20;
    l.SetSize(300, 30);
    l.depth = 3;
  }
  // Has to follow the loop: the entries get no position of their own, so the grid places them once
  // all exist.
  g.Reposition();
}

}  // namespace ui_frame_scene
