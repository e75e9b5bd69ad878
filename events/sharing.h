#pragma once
// The platform's share function. The outcome arrives as VeltoEvents' share message. Main thread only.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "events/i_native_bridge.h"

namespace events {

class Sharing {
 public:
  static engine::Event<> Completed;
  static engine::Event<> Canceled;
  static engine::Event<const std::string&> Error;  // the error text in its JSON form, quotes kept

  static std::vector<std::string> GetSocialNetworks();
  static void Share(const std::string& networkName, const ShareParameters& parameters);

  static void OnCompletedEvent() { Completed.Raise(); }
  static void OnCaneledEvent() { Canceled.Raise(); }
  static void OnErrorEvent(const std::string& text) { Error.Raise(text); }

  static void ResetEvents();
};

}  // namespace events
