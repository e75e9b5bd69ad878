#pragma once
// The desktop stand-in for the phone's events library: the native class "com.qtx.events.Event"
// with the static methods the events bridge calls (house adverts, consent, sharing, connectivity
// probes), answering with native messages to the objects that registered as listeners, as the
// phone library would. An unknown method, or arguments of another number or type, is a
// NativeCallError. Calls come from the main thread (a call from another thread is refused with
// a NativeCallError); the windows live under a ServiceHost node created on first need.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/native/native_class.h"
#include "native/consent.h"
#include "native/house_ads.h"
#include "native/internet_probe.h"
#include "native/listeners.h"
#include "native/share_service.h"

namespace engine {
class Node;
}

namespace native {

class ServiceHost;

class EventService : public engine::NativeClassImpl, public std::enable_shared_from_this<EventService> {
 public:
  static constexpr const char* kClassName = "com.qtx.events.Event";

  // A new service registered under kClassName (replacing an earlier one).
  static std::shared_ptr<EventService> Register();

  EventService();
  ~EventService() override;

  engine::NativeResult CallStatic(const std::string& method, const std::vector<engine::NativeArg>& args) override;

  HouseAds& ads() { return ads_; }
  Consent& consent() { return consent_; }
  ShareService& sharing() { return sharing_; }
  InternetProbe& internet() { return internet_; }
  const Listeners& listeners() const { return listeners_; }
  // The host node, created when missing; nullptr while no scene is loaded.
  engine::Node* Host();

 private:
  using Method = std::function<engine::NativeResult(const std::vector<engine::NativeArg>&)>;
  void AddMethods();
  void Tick();
  void AddListener(const std::string& objectName, const std::string& group);

  std::thread::id mainThread_;
  std::map<std::string, Method> methods_;
  Listeners listeners_;
  HouseAds ads_;
  Consent consent_;
  ShareService sharing_;
  InternetProbe internet_;
  ServiceHost* host_ = nullptr;
};

}  // namespace native
