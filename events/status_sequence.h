#pragma once
// The start-up status sequence: the statuses of the plugin's state each show for a random share
// of ALL_TIME seconds (the first silently, the others announced with VeltoEvents::ChangeStatus);
// an interstitial loading meanwhile hurries the rest (a process) or ends it at once, and the end
// raises VeltoEvents::EndShowStatus and stops listening for interstitials. Also the once-a-day
// start-popup rule. The timer runs as a routine of the host component. Main thread only.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace events {

class StatusSequence {
 public:
  explicit StatusSequence(engine::Component& host) : host_(host) {}

  // Listens for the interstitial that ends the sequence early (once the plugin has started).
  void Listen();
  // Starts over with `list`; an empty list ends at once.
  void Start(std::vector<std::string> list, bool isProcess);
  // Stops listening (the plugin goes).
  void Stop();
  static bool IsShowStartPopup();

 private:
  void Next();
  engine::Routine Timer(float duration);
  void OnInterstitialLoaded();
  void End();

  engine::Component& host_;
  engine::RoutineHandle routine_ = 0;
  engine::Subscription loaded_;
  engine::Subscription failed_;
};

}  // namespace events
