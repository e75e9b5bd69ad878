#pragma once
// A folder of a debug menu: a name, the action its button in the parent folder runs, the child
// folders (each child is one button of this folder, three a row) and their buttons. A button's
// action is the child's `click` as it was when this folder was built. Folders are shared: the
// tree holds them by shared_ptr, and a folder's button that opens it holds it weakly
// (Menu::Folder). Main thread; Show in the GUI pass.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/rect.h"
#include "framework/gui_button.h"
#include "framework/menu_layout.h"

namespace framework {

class MenuFolder {
 public:
  using Ptr = std::shared_ptr<MenuFolder>;

  MenuFolder(std::string name, std::vector<Ptr> children, std::function<void()> click = {});
  // A leaf: a button without children that runs `click`.
  static Ptr Button(std::string name, std::function<void()> click);

  // Draws the heading box ("Custom Code Debug Menu\nPlugin: <plugin>\nCurrent Position: <name>")
  // and the buttons; a pressed button runs its action. The layout follows the current window.
  void Show(const std::string& pluginName);
  // Lays the buttons out for a window of this size (Show does it for the current window).
  void Layout(int screenWidth, int screenHeight);
  std::string Heading(const std::string& pluginName) const;

  std::string name;
  std::function<void()> click;
  std::vector<Ptr> menuFolders;
  std::vector<GUIButton> buttons;
  int gridX = MenuLayout::gridX;
  int gridY = MenuLayout::gridY;
  int dx = 0;
  int dy = 0;
  engine::Rect MenuRect;
};

}  // namespace framework
