#pragma once
// Decides whether the device is online by fetching a small check page, shows the no-connection
// alert when the fetch fails, and when the user dismisses the alert asks for an interstitial and
// runs the action that was waiting for the check. Other components reach it through the shared
// slot CallInternetCheckAndPerformAction. Main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"

namespace engine {
class Node;
}

namespace shell {

class CheckInternetManager : public engine::Component {
 public:
  using Action = std::function<void()>;
  static constexpr const char* kVerificationLinkKey = "twindeck.internet.verificationLink";
  // Connect and total time-out of one check: a black-holed host shows the alert after this.
  static constexpr long kTimeoutMs = 10000;
  // Only the answer's status counts: a page longer than this fails the check.
  static constexpr std::uint64_t kMaxPageBytes = 16 * 1024;

  // Set with the scene: the alert, whose first child carries the button that dismisses it.
  engine::Node* InternetAlert = nullptr;
  // The check page; the settings store's value when that is set. Empty: the device's own
  // reachability decides (no page is fetched). Only an http or https page can show the device
  // online.
  std::string verificationLink;
  bool isConnected = true;
  Action currentAction;

  // The shared slots; empty while no manager is enabled.
  static std::function<void(bool)> CallInternetCheck;
  static std::function<void(Action)> CallInternetCheckAndPerformAction;
  // Checks for `action` through the slot; does nothing while the slot is empty.
  static void CheckAndPerform(Action action);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void CheckInternetConnection(Action action);
  void ShowInternetOff(bool active);

 private:
  std::vector<engine::Subscription> subscriptions_;
  engine::Routine Check(bool showAdWhenOnline);
  engine::RoutineHandle running_ = 0;
};

}  // namespace shell
