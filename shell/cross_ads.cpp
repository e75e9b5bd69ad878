/*
 * Passes each cross click, from the CrossClicked event or the A key in simulation or debug mode,
 * to the actions registered in OnClick. AddAction reuses the current manager or creates one on
 * demand, so callers need no setup.
 */
#include "shell/cross_ads.h"

#include <memory>

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "events/ad.h"
#include "events/velto_events.h"

namespace shell {
namespace {

struct Current {
  CrossAdsManager* manager = nullptr;
  std::weak_ptr<const void> lifetime;
};

Current& S() {
  static Current current;
  return current;
}

}  // namespace

void CrossAdsManager::Start() {
  events::Ad::EnableCross(false);
  subscription_ = events::Ad::CrossClicked.Subscribe([this] { CrossClick(); });
}

void CrossAdsManager::Update() {
  if ((Simulate || events::VeltoEvents::ccDebugMode) && engine::Input::GetKeyDown(engine::Key::A)) CrossClick();
}

void CrossAdsManager::OnDestroy() {
  subscription_.Reset();
  // A manager that is no longer the current one must not clear its successor's record.
  if (S().manager == this) S() = {};
}

void CrossAdsManager::CrossClick() { OnClick.Run(); }

CrossAdsManager* CrossAds::CurrentManager() {
  Current& s = S();
  // The lifetime is tested before isDestroyed, which reads through the pointer.
  if (!s.manager || s.lifetime.expired() || s.manager->isDestroyed()) s = {};
  return s.manager;
}

void CrossAds::AddAction(Action action, const engine::Component* owner) {
  CrossAdsManager* manager = CurrentManager();
  if (!manager) {
    manager = &engine::Node::Create(CrossAdsManager::kNodeName).AddComponent<CrossAdsManager>();
    S() = {manager, manager->lifetime()};
  }
  manager->OnClick.Add(std::move(action), owner);
}

}  // namespace shell
