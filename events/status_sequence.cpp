/*
 * Steps through a list of statuses on a timer and decides whether the start popup may show. Start
 * resets the shared VeltoEvents::state, then Next and Timer call each other until the list runs
 * out and End closes the sequence. A loaded interstitial only sets flags there, which the timer
 * and then Next act on. End drops the subscriptions, so Listen has to come again before a later
 * sequence can react to an interstitial.
 */
#include "events/status_sequence.h"

#include <random>
#include <stdexcept>

#include "engine/store/settings_store.h"
#include "events/events_log.h"
#include "events/native_bridge.h"
#include "events/today.h"
#include "events/velto_events.h"
#include "framework/velto_network.h"

namespace events {
namespace {

std::mt19937& Random() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}

VeltoEventsState& S() { return VeltoEvents::state; }

}  // namespace

void StatusSequence::Listen() {
  loaded_ = VeltoEvents::InterstitialLoadedEvent.Subscribe([this] { OnInterstitialLoaded(); });
  failed_ = VeltoEvents::InterstitialFailedEvent.Subscribe([] {});
}

void StatusSequence::Stop() {
  loaded_.Reset();
  failed_.Reset();
}

// The old timer is stopped first, or two timers would advance the same index. The index starts at
// -1 because Next increments before use.
void StatusSequence::Start(std::vector<std::string> list, bool isProcess) {
  // A new sequence replaces a running one, with a timer of its own.
  if (routine_) host_.StopCoroutine(routine_);
  routine_ = 0;
  auto& s = S();
  s.acum = 0;
  s.TokenCancel = false;
  s.statuses = std::move(list);
  s.isProcessStatus = isProcess;
  s.indexStatus = -1;
  s.adsLoaded = false;
  Next();
}

void StatusSequence::Next() {
  auto& s = S();
  const int count = static_cast<int>(s.statuses.size());
  if (s.adsLoaded) {
    if (s.isProcessStatus) {
      s.fastChange = true;
    } else {
      // The increment below makes this count + 1, which ends the sequence.
      s.indexStatus = count;
    }
  }
  ++s.indexStatus;
  // Also catches an empty list, before the division by count.
  if (s.indexStatus >= count) {
    End();
    return;
  }
  // For example, 40 seconds over 4 statuses give per = 10, a duration from 5 to 10 and a second
  // event argument of 7.5 / duration, so 1.5 at 5 seconds.
  const float per = static_cast<float>(s.ALL_TIME) / static_cast<float>(count);
  const float duration = s.fastChange ? static_cast<float>(std::uniform_int_distribution<int>(2, 3)(Random()))
                                      : std::uniform_real_distribution<float>(per * 0.5f, per)(Random());
  if (s.indexStatus != 0) VeltoEvents::ChangeStatus.Raise(s.statuses[s.indexStatus], per * 0.75f / duration);
  routine_ = host_.StartCoroutine(Timer(duration));
}

engine::Routine StatusSequence::Timer(float duration) {
  auto& s = S();
  // Time is counted in whole steps: a duration of 2.5 with steps of 1 waits three times. A cancel
  // is noticed after the current step.
  while (s.acum < duration && !s.TokenCancel) {
    s.acum += s.deltaInterval;
    co_await engine::Seconds(s.deltaInterval);
  }
  s.acum = 0;
  s.TokenCancel = false;
  // Cleared before Next, which stores the new timer's handle here.
  routine_ = 0;
  Next();
}

void StatusSequence::OnInterstitialLoaded() {
  EventsLog().Log("interstitialLoadedEvent");
  S().adsLoaded = true;
  S().TokenCancel = true;
}

void StatusSequence::End() {
  Stop();
  NativeBridge::RemoveInterstitialListener();
  VeltoEvents::EndShowStatus.Raise();
  auto& s = S();
  if (s.adsLoaded) {
    engine::SettingsStore::SetInt(VeltoEvents::kLastStartupDayKey, DayOfYear(Today()));
    engine::SettingsStore::Save();
    s.shown = true;
  }
  s.firstShow = true;
}

bool StatusSequence::IsShowStartPopup() {
  auto& s = S();
  if (!s.Instance) return false;
  try {
    // Tested before the listener is set, so a call after End does not register it again.
    if (s.firstShow) return false;
    s.ListenerReady = NativeBridge::SetInterstitialListener(s.currentObjectName);
    if (s.shown || !framework::VeltoNetwork::IsConnected() || !s.ListenerReady) return false;
    // The default -1 matches no day from 1 to 366, so with nothing stored the popup is allowed.
    if (engine::SettingsStore::GetInt(VeltoEvents::kLastStartupDayKey, -1) != DayOfYear(Today())) return true;
    s.shown = true;
    return false;
  } catch (const std::exception& error) {
    EventsLog().LogError(std::string("isShowStartPopup Error. Message: ") + error.what());
    return false;
  }
}

}  // namespace events
