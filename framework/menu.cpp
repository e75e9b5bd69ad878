/*
 * Keeps the open folders on a stack; the actions made by Folder and Back push and pop it, and
 * GoBack leaves the last entry, which Current relies on.
 */
#include "framework/menu.h"

#include <utility>

namespace framework {

Menu::Menu(std::string pluginName, const TreeBuilder& buildTree) : pluginName_(std::move(pluginName)) {
  // stackCalls is still empty while the builder runs, so the builder must not call Show or
  // Current.
  mainMenuFolder = buildTree ? buildTree(*this) : nullptr;
  if (!mainMenuFolder) mainMenuFolder = std::make_shared<MenuFolder>("Main", std::vector<MenuFolder::Ptr>{});
  stackCalls.push_back(mainMenuFolder);
}

MenuFolder::Ptr Menu::Folder(std::string name, std::vector<MenuFolder::Ptr> children) {
  auto folder = std::make_shared<MenuFolder>(std::move(name), std::move(children));
  // A strong pointer here would make the folder own itself through its action and never be freed.
  folder->click = [this, weak = std::weak_ptr<MenuFolder>(folder)] {
    if (auto f = weak.lock()) Open(f);
  };
  return folder;
}

MenuFolder::Ptr Menu::Back() {
  return MenuFolder::Button("Back", [this] { GoBack(); });
}

void Menu::Show() { Current()->Show(pluginName_); }

void Menu::Reset() { stackCalls.push_back(mainMenuFolder); }

void Menu::Open(const MenuFolder::Ptr& folder) {
  if (folder) stackCalls.push_back(folder);
}

void Menu::GoBack() {
  if (stackCalls.size() > 1) stackCalls.pop_back();
}

}  // namespace framework
