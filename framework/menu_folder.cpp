/*
 * Builds one button per child folder and draws them after a heading, running the action of a
 * pressed one. Names and actions are copied from the children in the constructor, so a child must
 * have its final `click` before its parent is made. Positions are recalculated on each Show and so
 * follow the window size.
 */
#include "framework/menu_folder.h"

#include <utility>

#include "engine/core/device.h"
#include "engine/gui/gui.h"

namespace framework {

MenuFolder::MenuFolder(std::string name, std::vector<Ptr> children, std::function<void()> click)
    : name(std::move(name)), click(std::move(click)), menuFolders(std::move(children)) {
  buttons.reserve(menuFolders.size());
  // Reads menuFolders, as `children` has been moved from. A null child still takes a cell, as a
  // blank button without an action.
  for (const Ptr& child : menuFolders)
    buttons.push_back({{}, child ? child->name : "", child ? child->click : nullptr});
  Layout(engine::Device::ScreenWidth(), engine::Device::ScreenHeight());
}

MenuFolder::Ptr MenuFolder::Button(std::string name, std::function<void()> click) {
  return std::make_shared<MenuFolder>(std::move(name), std::vector<Ptr>{}, std::move(click));
}

void MenuFolder::Layout(int screenWidth, int screenHeight) {
  const MenuLayout layout = MenuLayout::For(screenWidth, screenHeight);
  dx = layout.dx;
  dy = layout.dy;
  MenuRect = layout.MenuRect;
  for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i].rect = layout.Cell(static_cast<int>(i));
}

std::string MenuFolder::Heading(const std::string& pluginName) const {
  return "Custom Code Debug Menu\nPlugin: " + pluginName + "\nCurrent Position: " + name;
}

void MenuFolder::Show(const std::string& pluginName) {
  Layout(engine::Device::ScreenWidth(), engine::Device::ScreenHeight());
  engine::GuiStyle heading;
  heading.fontSize = MenuLayout::For(engine::Device::ScreenWidth(), engine::Device::ScreenHeight()).HeadingFontSize();
  heading.alignment = engine::GuiAlign::UpperLeft;
  engine::Gui::Box(MenuRect, Heading(pluginName), heading);
  // The action may open or close folders; the buttons of this folder stay valid meanwhile, and a
  // copy of the action keeps it alive while it runs.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // The button is drawn before its action is tested, so one without an action still appears.
    if (engine::Gui::Button(buttons[i].rect, buttons[i].text) && buttons[i].click) {
      const auto action = buttons[i].click;
      action();
    }
  }
}

}  // namespace framework
