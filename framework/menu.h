#pragma once
// A plugin's debug menu: the root folder and a stack of open folders, the top one shown. A plugin
// builds its tree once, bottom-up, with the helpers, and calls Show from its DrawDebugMenu and
// Reset from its CloseDebugMenu. Main thread; Show in the GUI pass.
//
//   menu_ = std::make_unique<framework::Menu>("Velto Events", [this](framework::Menu& m) {
//     auto banner = m.Folder("Banner", {m.Back(), framework::MenuFolder::Button("Show\nBanner", [] { ... })});
//     auto ad = m.Folder("AD API", {m.Back(), banner});
//     return std::make_shared<framework::MenuFolder>("Main", std::vector{ad});
//   });
//   ...
//   void DrawDebugMenu() { menu_->Show(); }
//   void CloseDebugMenu() { DebugMenu = false; menu_->Reset(); }
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/menu_folder.h"

namespace framework {

class Menu {
 public:
  using TreeBuilder = std::function<MenuFolder::Ptr(Menu& menu)>;

  // `pluginName` goes into every heading ("Velto Events", "Omnistat").
  Menu(std::string pluginName, const TreeBuilder& buildTree);
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // A folder whose button in its parent opens it (pushes it on the stack).
  MenuFolder::Ptr Folder(std::string name, std::vector<MenuFolder::Ptr> children);
  // A "Back" button: pops the open folder (the root always stays).
  MenuFolder::Ptr Back();

  void Show();
  // Pushes the root folder: the menu reopens at its root, older entries stay beneath.
  void Reset();
  void Open(const MenuFolder::Ptr& folder);
  void GoBack();

  const MenuFolder::Ptr& Current() const { return stackCalls.back(); }
  const std::string& pluginName() const { return pluginName_; }

  MenuFolder::Ptr mainMenuFolder;
  std::vector<MenuFolder::Ptr> stackCalls;  // top at the back

 private:
  std::string pluginName_;
};

}  // namespace framework
