/*
 * Shows the policy texts, stores the user's decision and reports it to the "policy" listener.
 * Reload fills the texts and links, Show opens the window, and its answer goes through Decide into
 * the settings store. Tick polls the same keys and compares them with seenBase_ and seenRegister_,
 * so a change from outside is reported once and a decision made here is not reported again.
 */
#include "native/consent.h"

#include <tuple>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/json/json_value.h"
#include "engine/store/settings_store.h"
#include "engine/ui/localization.h"
#include "native/consent_window.h"
#include "native/listeners.h"
#include "native/overlay_pieces.h"

namespace native {
namespace {

constexpr const char* kBase = "base";
constexpr const char* kRegister = "register";

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string HttpsOnly(const engine::JsonValue& value, const char* name) {
  std::string url = value.AsString();
  if (url.rfind("https://", 0) == 0 && url.size() > 8) return url;
  // A missing entry is passed over in silence; one that is present but unusable is logged.
  if (!url.empty() || !value.IsNull())
    engine::Log::Warning(std::string("Policy links: the ") + name + " address is not https; ignored");
  return {};
}

std::string TableText(const std::string& language, const char* key) {
  return Trimmed(engine::Localization::Find(language, key).value_or(""));
}

int Decision(const char* key) {
  if (!engine::SettingsStore::HasKey(key)) return 0;
  const int value = engine::SettingsStore::GetInt(key);
  // A value other than the two known ones counts as no decision, so the user is asked again.
  return value == Consent::kAccepted || value == Consent::kDeclined ? value : 0;
}

}  // namespace

Consent::Consent(const Listeners& listeners, std::function<engine::Node*()> host)
    : listeners_(listeners), host_(std::move(host)) {
  Reload();
  // The language is chosen after the window may have opened (the first start asks at once).
  languageHandle_ = engine::Localization::languageChanged.Subscribe([this](const std::string&) {
    if (!window_ || window_->finished()) return;
    ConsentWindow* old = window_;
    // Cleared before the new window opens, since Show stores its own pointer here.
    window_ = nullptr;
    old->Retire();
    // Reopens the same kind of window. It is not announced, because the listener was told when it
    // first opened.
    Show(registerOnly_, false);
  });
}

Consent::~Consent() {
  // Unsubscribed first, so a language change cannot reopen a window during destruction.
  languageHandle_.Reset();
  if (window_) engine::Node::Destroy(&window_->node());
}

void Consent::Reload() {
  baseText_ = TableText(engine::Localization::kEnglish, kBaseTextKey);
  registerText_ = TableText(engine::Localization::kEnglish, kRegisterTextKey);
  engine::JsonValue links;
  if (auto text = engine::Resources::LoadText(std::string(kFolder) + "/links.json");
      text && engine::JsonValue::Parse(*text, links)) {
    privacyUrl_ = HttpsOnly(links["privacy"], "privacy");
    eulaUrl_ = HttpsOnly(links["eula"], "EULA");
    tosUrl_ = HttpsOnly(links["terms"], "terms");
  } else {
    // After a reload that fails, links from an earlier one must not linger.
    privacyUrl_.clear();
    eulaUrl_.clear();
    tosUrl_.clear();
  }
  if (baseText_.empty())
    engine::Log::Warning(std::string("Consent: the English localization table has no ") + kBaseTextKey);
  // Taking the stored decisions as already seen keeps the first Tick from reporting them as
  // changes.
  seenBase_ = Decision(kBaseKey);
  // No base decision means none at all: a registration left by a withdrawn consent goes too.
  if (seenBase_ == 0 && engine::SettingsStore::HasKey(kRegisterKey)) engine::SettingsStore::DeleteKey(kRegisterKey);
  // Read after the deletion above, so a registration removed here counts as seen and Tick sends no
  // "revoked" for it.
  seenRegister_ = Decision(kRegisterKey);
}

// The interface language's full texts, else the English ones: a window never shows less than
// Accept grants.
std::string Consent::Text(bool registerOnly) const {
  std::string base = baseText_, reg = registerText_;
  const std::string& language = engine::Localization::language();
  if (language != engine::Localization::kEnglish) {
    const std::string b = TableText(language, kBaseTextKey), r = TableText(language, kRegisterTextKey);
    // The translation is used whole or not at all: if English has a register text and this
    // language only a base text, both stay English, even for the register window.
    if (!b.empty() && (reg.empty() || !r.empty())) {
      base = b;
      if (!reg.empty()) reg = r;
    }
  }
  if (registerOnly) return reg;
  return reg.empty() ? base : base + "\n\n" + reg;
}

void Consent::Send(const std::string& event, const std::string& type) const {
  engine::JsonValue message = engine::JsonValue::MakeObject();
  message.Set("event", event).Set("type", type);
  listeners_.Post("policy", "onPolicyHandler", message.Serialize());
}

void Consent::ListenerAdded() {
  if (!IsReady()) {
    Send("error", kBase);
    return;
  }
  Send("ready", kBase);
  // A stored refusal is a decision too, so someone who declined is not asked again by this path.
  if (Decision(kBaseKey) == 0) ShowPolicy();
}

void Consent::ShowPolicy() { Open(false); }

void Consent::ShowRegisterPolicy() { Open(true); }

void Consent::Open(bool registerOnly) {
  // One window at a time: a request made while one is open is ignored, not queued.
  if (window_ || !IsReady()) return;
  Show(registerOnly, true);
}

void Consent::Show(bool registerOnly, bool announce) {
  engine::Node* host = host_ ? host_() : nullptr;
  if (!host) return;
  // The callbacks hold a plain `this`. The token expires with this object, so a window that
  // outlives it finds out before touching a member.
  const auto alive = std::weak_ptr<int>(alive_);
  auto& window = OpenWindow<ConsentWindow>(*host, "ConsentWindow", [&](ConsentWindow& w) {
    w.title = registerOnly ? engine::Localization::Get("consent.registerTitle", "Registration")
                           : engine::Localization::Get("consent.title", "Privacy and terms");
    w.text = Text(registerOnly);
    w.onDecision = [this, alive, registerOnly](bool accepted) {
      if (alive.expired()) return;
      // Cleared before the decision is sent, so that from then on Open accepts a new window.
      window_ = nullptr;
      Decide(registerOnly, accepted);
    };
    w.onDismissed = [this, alive] {
      if (!alive.expired()) window_ = nullptr;
    };
    w.onLink = [this, alive](ConsentWindow::Link link) {
      if (alive.expired()) return;
      OpenLink(link == ConsentWindow::Link::Privacy ? privacyUrl_
               : link == ConsentWindow::Link::Eula  ? eulaUrl_
                                                    : tosUrl_);
    };
  });
  window_ = &window;
  registerOnly_ = registerOnly;
  // Sent only once the window exists; without a host the listener hears nothing.
  if (announce) Send("shown", registerOnly ? kRegister : kBase);
}

void Consent::OpenLink(const std::string& url) const {
  if (url.empty()) {
    engine::Log::Warning("Consent: that page has no https address");
    return;
  }
  engine::Device::OpenURL(url);
}

void Consent::Decide(bool registerOnly, bool accepted) {
  const int value = accepted ? kAccepted : kDeclined;
  const char* event = accepted ? "accepted" : "revoked";
  if (!registerOnly) {
    engine::SettingsStore::SetInt(kBaseKey, value);
    // Updated together with the store, or the next Tick would take the user's own answer for an
    // outside change and send it twice.
    seenBase_ = value;
    Send(event, kBase);
  }
  // The combined window decides the registration only when there was a register text to show.
  // Declining then stores 2 under both keys and sends "revoked" twice, base first.
  if (registerOnly || !registerText_.empty()) {
    engine::SettingsStore::SetInt(kRegisterKey, value);
    seenRegister_ = value;
    Send(event, kRegister);
  }
}

void Consent::Tick(double now) {
  // Normally nextWatch_ is at most kWatchSeconds ahead. If it stands at 100.5 and the clock
  // restarts at 0, the check would otherwise rest for 100 seconds; instead it happens at once.
  if (now + kWatchSeconds < nextWatch_) nextWatch_ = now;  // the frame clock started again
  if (now < nextWatch_) return;
  nextWatch_ = now + kWatchSeconds;
  // Pointers to the seen values let the loop update the members themselves. The base policy comes
  // first, so that its withdrawal is carried over to the registration within the same Tick.
  for (auto [key, seen, type] :
       {std::tuple{kBaseKey, &seenBase_, kBase}, std::tuple{kRegisterKey, &seenRegister_, kRegister}}) {
    const int current = Decision(key);
    if (current == *seen) continue;
    // Worked out before the seen value is overwritten; only a step away from accepted counts, so
    // going from none to declined leaves the register key alone.
    const bool withdrawn = key == kBaseKey && *seen == kAccepted;
    *seen = current;
    // Anything but accepted is reported as "revoked", whether the key went from 1 to 2 or was
    // removed.
    Send(current == kAccepted ? "accepted" : "revoked", type);
    // Withdrawing the base consent withdraws the registration too (reported by the next turn).
    if (withdrawn) engine::SettingsStore::DeleteKey(kRegisterKey);
  }
}

}  // namespace native
