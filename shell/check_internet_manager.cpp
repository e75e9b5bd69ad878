/*
 * Runs an action once a connectivity check succeeds, or holds it until the user dismisses the
 * no-connection alert. Callers go through the static slot that the enabled manager fills, which
 * starts Check as a coroutine; Check settles isConnected and then either runs currentAction or
 * opens the alert. Dismissing the alert asks for an interstitial and runs the action without
 * checking again.
 */
#include "shell/check_internet_manager.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/web/web_fetch.h"
#include "events/ad.h"
#include "framework/velto_network.h"

namespace shell {
namespace {

void ShowInterstitial() {
  events::Ad::Interstitial::Show();
  engine::Log::Info("VeltoEvents.Ad.Interstitial.ShowInterstitial CheckInternet");
}

}  // namespace

std::function<void(bool)> CheckInternetManager::CallInternetCheck;
std::function<void(CheckInternetManager::Action)> CheckInternetManager::CallInternetCheckAndPerformAction;

void CheckInternetManager::CheckAndPerform(Action action) {
  if (CallInternetCheckAndPerformAction) CallInternetCheckAndPerformAction(std::move(action));
}

void CheckInternetManager::Awake() {
  if (engine::SettingsStore::HasKey(kVerificationLinkKey))
    verificationLink = engine::SettingsStore::GetString(kVerificationLinkKey);
  if (InternetAlert && InternetAlert->childCount() > 0) {
    if (auto* button = InternetAlert->Child(0)->GetComponentInChildren<engine::Button>(true))
      subscriptions_.push_back(button->onClick.Subscribe([this] { ShowInternetOff(false); }));
  }
}

// Subscribed here rather than at creation, so a manager disabled and enabled again still answers.
void CheckInternetManager::OnEnable() {
  CallInternetCheckAndPerformAction = [this](Action action) { CheckInternetConnection(std::move(action)); };
}

void CheckInternetManager::OnDisable() {
  CallInternetCheck = nullptr;
  CallInternetCheckAndPerformAction = nullptr;
}

void CheckInternetManager::CheckInternetConnection(Action action) {
  // Only one check runs at a time: a new request replaces the waiting action and stops the earlier
  // check, so the earlier action is not run.
  currentAction = std::move(action);
  if (running_) StopCoroutine(running_);
  running_ = StartCoroutine(Check(false));
}

engine::Routine CheckInternetManager::Check(bool showAdWhenOnline) {
  if (verificationLink.empty()) {
    isConnected = framework::VeltoNetwork::IsConnected();
  } else if (!verificationLink.starts_with("http://") && !verificationLink.starts_with("https://")) {
    // A local file answers without any network.
    engine::Log::Warning("The connectivity check page is not an http or https address: " + verificationLink);
    isConnected = false;
  } else {
    engine::HttpRequest request;
    request.url = verificationLink;
    request.connectTimeoutMs = kTimeoutMs;
    request.timeoutMs = kTimeoutMs;
    request.maxBodyBytes = kMaxPageBytes;
    engine::WebFetch fetch(request);
    co_await fetch;
    isConnected = fetch.error().empty();
  }
  // Cleared before any action runs, because an action may start a new check, which would otherwise
  // try to stop this coroutine from within itself.
  running_ = 0;
  if (!isConnected) {
    ShowInternetOff(true);
    co_return;
  }
  if (showAdWhenOnline) ShowInterstitial();
  // Online: what waited for the check can go on at once.
  if (Action action = std::exchange(currentAction, nullptr)) action();
}

void CheckInternetManager::ShowInternetOff(bool active) {
  if (InternetAlert) InternetAlert->SetActive(active);
  if (active) return;
  ShowInterstitial();
  // Taken out before it is called, so an action that requests another check can store its own in
  // currentAction, and a second dismissal has nothing left to run.
  if (Action action = std::exchange(currentAction, nullptr)) action();
}

}  // namespace shell
