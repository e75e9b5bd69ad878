#pragma once
// The consent side of the desktop services. The texts are in every localization table:
// "consent.baseText" (what is kept and sent, and how to withdraw) and "consent.registerText" (what
// registering shares); a table without both shows the English ones. The links are packaged in the
// data folder's "Policy/links.json" ({"privacy": "https://...", "eula": "https://...", "terms":
// "https://..."}; an address that is not https is ignored). The decisions live in the settings store:
//   "twindeck.consent.base", "twindeck.consent.register": 1 accepted, 2 declined, missing: none.
// Answers go to the "policy" listener as onPolicyHandler {"event": e, "type": "base" | "register"}:
// "ready" when the listener is added, "shown" when the window opens, "accepted" / "revoked" for
// a decision, and for a decision changed or removed by another process (the store is looked at
// every half second). Withdrawing the base consent (Decline, or its key changed or removed
// elsewhere) clears the register decision too; the analytics service then forgets its events.
// The window opens by itself once, when the listener is added and no base decision is stored.
// Main thread; Tick once a frame.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/event.h"

namespace engine {
class Node;
}

namespace native {

class ConsentWindow;
class Listeners;

class Consent {
 public:
  static constexpr const char* kBaseKey = "twindeck.consent.base";
  static constexpr const char* kRegisterKey = "twindeck.consent.register";
  static constexpr int kAccepted = 1;
  static constexpr int kDeclined = 2;
  static constexpr double kWatchSeconds = 0.5;
  static constexpr const char* kFolder = "Policy";
  static constexpr const char* kBaseTextKey = "consent.baseText";
  static constexpr const char* kRegisterTextKey = "consent.registerText";

  Consent(const Listeners& listeners, std::function<engine::Node*()> host);
  ~Consent();

  void ListenerAdded();
  // Both texts; Accept and Decline decide both policies.
  void ShowPolicy();
  // The register text only; the decision is the register policy's.
  void ShowRegisterPolicy();

  bool IsReady() const { return !baseText_.empty(); }
  const std::string& PrivacyUrl() const { return privacyUrl_; }
  const std::string& EulaUrl() const { return eulaUrl_; }
  const std::string& TosUrl() const { return tosUrl_; }
  const std::string& RegisterText() const { return registerText_; }

  // `now` in unscaled seconds.
  void Tick(double now);
  ConsentWindow* window() const { return window_; }
  void HostGone() { window_ = nullptr; }
  void Reload();

 private:
  void Open(bool registerOnly);
  // The window in the current language; `announce` sends "shown".
  void Show(bool registerOnly, bool announce);
  void Decide(bool registerOnly, bool accepted);
  void Send(const std::string& event, const std::string& type) const;
  std::string Text(bool registerOnly) const;
  void OpenLink(const std::string& url) const;

  const Listeners& listeners_;
  std::function<engine::Node*()> host_;
  std::string baseText_, registerText_, privacyUrl_, eulaUrl_, tosUrl_;
  ConsentWindow* window_ = nullptr;
  int seenBase_ = 0;
  int seenRegister_ = 0;
  double nextWatch_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool registerOnly_ = false;
  engine::Subscription languageHandle_;
};

}  // namespace native
