#pragma once
// The share side of the desktop services: the network's web share address (ShareAddress), an
// in-app confirmation, then the system's URL opener. The outcome goes to the "sharing" listener
// as onShareHandler {"network": n, "result": "complete" | "canceled" | "error", "errorText": t}:
// "complete" only when the opener exited with status 0, "canceled" when the user said no, "error"
// with the reason otherwise. One share at a time; a second request meanwhile is an error.
// Main thread; Tick once a frame.
#include <functional>
#include <memory>
#include <string>

#include "engine/native/native_class.h"

namespace engine {
class Node;
struct UrlOpening;
}  // namespace engine

namespace native {

class Listeners;
class ShareConfirm;

class ShareService {
 public:
  ShareService(const Listeners& listeners, std::function<engine::Node*()> host);
  ~ShareService();

  // A JSON array of the network names.
  static std::string NetworksJson();
  void Share(const std::string& network, const engine::NativeTextMap& parameters);
  void Tick();

  ShareConfirm* confirm() const { return confirm_; }
  bool busy() const { return confirm_ || opening_; }
  void HostGone() { confirm_ = nullptr; }

 private:
  void Chosen(bool share);
  void Answer(const std::string& network, const std::string& result, const std::string& errorText) const;

  const Listeners& listeners_;
  std::function<engine::Node*()> host_;
  ShareConfirm* confirm_ = nullptr;
  std::string network_;
  std::string address_;
  std::shared_ptr<const engine::UrlOpening> opening_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace native
