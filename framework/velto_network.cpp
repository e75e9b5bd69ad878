#include "framework/velto_network.h"

namespace framework {
namespace {

std::function<engine::NetworkReachability()>& ReachabilitySource() {
  static std::function<engine::NetworkReachability()> source;
  return source;
}

}  // namespace

bool VeltoNetwork::IsConnected() {
  const auto& source = ReachabilitySource();
  const engine::NetworkReachability reachability = source ? source() : engine::Device::InternetReachability();
  return reachability != engine::NetworkReachability::NotReachable;
}

void VeltoNetwork::SetReachabilityForTesting(std::function<engine::NetworkReachability()> source) {
  ReachabilitySource() = std::move(source);
}

}  // namespace framework
