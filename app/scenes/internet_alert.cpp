#include "app/scenes/internet_alert.h"

#include "app/scenes/scene_pieces.h"
#include "engine/ui/anchor.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "shell/check_internet_manager.h"

namespace app {
namespace {

using engine::Node;

// Above the console, its pop-ups and the pause overlay.
constexpr int kDepthAlert = 45;

// Checks once the scene has started, when a check page is configured.
class StartupInternetCheck : public engine::Component {
 public:
  shell::CheckInternetManager* manager = nullptr;
  void Start() override {
    if (manager && !manager->verificationLink.empty()) shell::CheckInternetManager::CheckAndPerform(nullptr);
  }
};

}  // namespace

void BuildInternetAlert(Node& root) {
  Node& alert = Group(root, "InternetAlert");
  Node& box = Group(alert, "InternetAlertBox");  // the first child: it carries the button
  Node& ok = Group(box, "InternetOkBtn", {0, -60});
  AddSprite(ok, "BtnDialog", {200, 56}, kDepthAlert + 2);
  ok.AddComponent<engine::Button>().pressedSprite = "BtnDialogOn";
  ok.AddComponent<engine::BoxCollider>();
  Text(ok, "InternetOkText", Tr{"internet.ok", "OK"}, {}, 20, kTextBright, 180, kDepthAlert + 3);
  Node& shade = Group(alert, "InternetShade");
  AddSprite(shade, "PauseShade", {1280, 720}, kDepthAlert);
  shade.AddComponent<engine::Anchor>().Stretch();
  shade.AddComponent<engine::BoxCollider>();  // the console beneath takes no touches meanwhile
  Node& panel = Group(alert, "InternetPanel");
  AddSprite(panel, "SaveDialog", {560, 240}, kDepthAlert + 1);
  Text(alert, "InternetTitle", Tr{"internet.title", "No internet connection"}, {0, 50}, 30, kTextBright, 520,
       kDepthAlert + 2);
  Text(alert, "InternetMessage", Tr{"internet.message", "Check your connection and try again."}, {0, 5}, 18,
       kTextBright, 520, kDepthAlert + 2);
  alert.SetActive(false);

  auto& manager = Group(root, "CheckInternetManager").AddComponent<shell::CheckInternetManager>();
  manager.InternetAlert = &alert;
  root.AddComponent<StartupInternetCheck>().manager = &manager;
}

}  // namespace app
