#pragma once
// The framework's network utilities. IsConnected: main thread.
#include <functional>

#include "engine/core/device.h"

namespace framework {

class VeltoNetwork {
 public:
  // True when the device reports the network reachable (a carrier data network or a local one).
  static bool IsConnected();
  // Test seam: where reachability comes from (empty: the device).
  static void SetReachabilityForTesting(std::function<engine::NetworkReachability()> source);
};

}  // namespace framework
