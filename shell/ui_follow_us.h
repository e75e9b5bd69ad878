#pragma once
// Turns the button on its node into a toggle for a pop-up column of link buttons (the
// publisher's web and social pages). Opening fades in a full-screen backdrop and scales the
// column in; a link closes the column, then opens its address in the system's browser; the
// backdrop, the toggle again or the back key close it. Every widget of the pop-up is built in
// code at Awake; the icons and the backdrop come from the atlas "FollowUs/FollowUsArt". The
// backdrop is drawn just below the toggle's depth and the links just above it.
// Main thread.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "shell/back_button.h"

namespace engine {
class Button;
class Node;
class TweenAlpha;
class TweenScale;
}  // namespace engine

namespace shell {

enum class ListSide { Top = 0, Bottom = 1 };

struct FollowUsLink {
  std::string address;  // https only; others are refused when the panel is built
  std::string icon;     // sprite name in the atlas
};

class UIFollowUs : public engine::Component {
 public:
  static constexpr const char* kAtlas = "FollowUs/FollowUsArt";
  static constexpr float kTweenSeconds = 0.3f;
  // The column's width / height; each link takes a fifth of its height.
  static constexpr float kAspect = 0.2f;

  // Set with the scene.
  ListSide popupSide = ListSide::Top;
  float popupWidth = 1;
  engine::Color colorTint = engine::Color::White();
  std::vector<FollowUsLink> links = DefaultLinks();

  // The publisher's pages, unless "FollowUs/links.json" in the data folder lists others: an
  // array of {"address": "https://...", "icon": "<sprite>"}.
  static std::vector<FollowUsLink> DefaultLinks();
  static std::vector<FollowUsLink> LinksFromData();

  void Awake() override;
  // Keeps the backdrop's hit area off while closed, and closes the column when a panel around
  // the toggle switched the toggle's hit area off (hid it).
  void Update() override;
  // Open when its node goes: its back action goes too.
  void OnDestroy() override;

  void Open();
  void Close();
  bool showing() const { return showing_; }

  // Built at Awake (tests look at them).
  engine::Node* backdrop() const { return backdrop_; }
  engine::Node* column() const { return column_; }
  const std::vector<engine::Node*>& linkButtons() const { return linkButtons_; }

 private:
  void Toggle();
  void Play(bool forward);

  bool showing_ = false;
  ActionId backAction_ = 0;
  engine::Button* toggle_ = nullptr;
  engine::Node* backdrop_ = nullptr;
  engine::Node* column_ = nullptr;
  std::vector<engine::Node*> linkButtons_;
  engine::TweenAlpha* columnAlpha_ = nullptr;
  engine::TweenScale* columnScale_ = nullptr;
  engine::TweenAlpha* backdropAlpha_ = nullptr;
};

}  // namespace shell
