/*
 * Carries one share from request to answer over several frames. Share builds the address and opens
 * the confirmation, Chosen takes the user's decision and starts the opener, and Tick polls the
 * opener until it is done. The pending network and address are kept in members between these
 * steps, and busy() holds from the open dialog until the opener's result is collected. Outcomes
 * are posted through Answer.
 */
#include "native/share_service.h"

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/json/json_value.h"
#include "native/listeners.h"
#include "native/overlay_pieces.h"
#include "native/share_address.h"
#include "native/share_confirm.h"

namespace native {
namespace {

// Share calls this after ShareAddress::Build has refused unknown networks, so the last return
// stands for "email".
std::string DisplayName(const std::string& network) {
  if (network == "facebook") return "Facebook";
  if (network == "vk") return "VK";
  if (network == "twitter") return "Twitter";
  return "e-mail";
}

// "www.facebook.com" of "https://www.facebook.com/sharer/...", or what a mail address opens.
std::string SiteOf(const std::string& address) {
  if (address.rfind("mailto:", 0) == 0) return "your mail program";
  const auto start = address.find("://");
  if (start == std::string::npos) return address;
  const auto end = address.find_first_of("/?#", start + 3);
  return address.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

}  // namespace

ShareService::ShareService(const Listeners& listeners, std::function<engine::Node*()> host)
    : listeners_(listeners), host_(std::move(host)) {}

ShareService::~ShareService() {
  if (confirm_) engine::Node::Destroy(&confirm_->node());
}

std::string ShareService::NetworksJson() {
  engine::JsonValue list = engine::JsonValue::MakeArray();
  for (const auto& name : ShareAddress::Networks()) list.Push(name);
  return list.Serialize();
}

void ShareService::Answer(const std::string& network, const std::string& result, const std::string& errorText) const {
  engine::JsonValue message = engine::JsonValue::MakeObject();
  message.Set("network", network).Set("result", result).Set("errorText", errorText);
  listeners_.Post("sharing", "onShareHandler", message.Serialize());
}

void ShareService::Share(const std::string& network, const engine::NativeTextMap& parameters) {
  // Refused before anything is stored, because network_ and address_ still belong to the share in
  // progress.
  if (busy()) {
    Answer(network, "error", "Another share is in progress");
    return;
  }
  std::string error;
  const auto address = ShareAddress::Build(network, parameters, error);
  if (!address) {
    engine::Log::Warning("Share: " + error);
    Answer(network, "error", error);
    return;
  }
  engine::Node* host = host_ ? host_() : nullptr;
  if (!host) {
    Answer(network, "error", "No window to ask in");
    return;
  }
  // Kept in members because the choice and the opener's result arrive after this call has
  // returned.
  network_ = network;
  address_ = *address;
  auto& confirm = OpenWindow<ShareConfirm>(*host, "ShareConfirm", [&](ShareConfirm& c) {
    c.title = "Share on " + DisplayName(network) + "?";
    c.detail = "Opens " + SiteOf(address_) + " in your browser";
    // The dialog may outlive the service, since its node is owned by the scene. The weak pointer
    // expires with alive_, and a late choice is then dropped instead of reaching a destroyed
    // object.
    c.onChoice = [this, alive = std::weak_ptr<int>(alive_)](bool share) {
      if (!alive.expired()) Chosen(share);
    };
  });
  confirm_ = &confirm;
}

void ShareService::Chosen(bool share) {
  // The dialog is finishing and its node is going away, so the pointer is dropped before either
  // outcome; from here busy() depends on opening_ alone.
  confirm_ = nullptr;
  if (!share) {
    Answer(network_, "canceled", "");
    return;
  }
  opening_ = engine::Device::OpenURLWatched(address_);
  if (!opening_) Answer(network_, "error", "The browser could not be started");
}

void ShareService::Tick() {
  // Nothing is posted while the opener still runs, and opening_ keeps new shares out meanwhile.
  if (!opening_ || !opening_->done.load()) return;
  const int status = opening_->exitStatus.load();
  // Released after the status is read and before the answer goes out, so the service is free again
  // once the outcome is posted.
  opening_.reset();
  if (status == 0)
    Answer(network_, "complete", "");
  else
    Answer(network_, "error", "The browser could not open the share page (exit status " + std::to_string(status) + ")");
}

}  // namespace native
