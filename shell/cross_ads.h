#pragma once
// Cross-promotion: any component registers what a click on the native cross-promotion element
// does through CrossAds::AddAction. Behind it one CrossAdsManager, created on demand on its own
// node "CrossAds" in the active scene, turns cross-promotion on and forwards its clicks to the
// registered actions, in registration order. The manager ends with its scene; the next
// registration then makes a new one. Each action belongs to a component (or to the whole run) and
// is dropped with it. Main thread.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "shell/owned_actions.h"

namespace shell {

class CrossAdsManager : public engine::Component {
 public:
  static constexpr const char* kNodeName = "CrossAds";

  // Set with the scene: the key A simulates a click. The events plugin's debug mode turns it on
  // too, so a tester can try cross-promotion in the shipped program.
  bool Simulate = false;
  OwnedActions OnClick;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Runs every registered action; nothing when there are none.
  void CrossClick();

 private:
  engine::Subscription subscription_;
};

class CrossAds {
 public:
  // The live manager, or nullptr before the first registration and after its scene went.
  static CrossAdsManager* CurrentManager();
  // Creates the manager when there is none, then registers `action` for `owner`.
  static void AddAction(Action action, const engine::Component* owner);
};

}  // namespace shell
