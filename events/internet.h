#pragma once
// A connectivity probe run by the native side; each probe's result arrives as VeltoEvents'
// connectivity message. Main thread only.
#include <cstdint>
#include <string>

#include "engine/core/event.h"

namespace events {

class Internet {
 public:
  static engine::Event<> Succeeded;
  static engine::Event<> NotEstablished;

  static void CheckInternetAccess(const std::string& url);
  // timeInterval in seconds; below 1 it is raised to 1, so probes never run back to back.
  static void StartInternetChecking(const std::string& url, std::int32_t timeInterval);
  static void StopInternetChecking();

  static void OnSucceededEvent() { Succeeded.Raise(); }
  static void OnNotEstablishedEvent() { NotEstablished.Raise(); }

  static void ResetEvents();
};

}  // namespace events
