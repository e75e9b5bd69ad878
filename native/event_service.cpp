/*
 * Exposes the ad, consent, sharing and internet services as one class of named static methods.
 * CallStatic looks the name up in methods_, filled once by AddMethods, and the entry checks its
 * arguments before passing them on. Host creates a node that outlives scene loads, whose updates
 * drive Tick and which the services receive as their host. When that node is destroyed, host_ is
 * cleared and the services are told, and a later call builds a new one.
 */
#include "native/event_service.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/native/native_messages.h"
#include "engine/ui/ui_root.h"
#include "native/service_host.h"

namespace native {
namespace {

using engine::NativeArg;
using engine::NativeCallError;
using engine::NativeResult;
using Args = std::vector<NativeArg>;

// The case numbers follow the order of the alternatives in NativeArg, so a change of that order
// must be made here too.
const char* TypeName(const NativeArg& arg) {
  switch (arg.index()) {
    case 0:
      return "text";
    case 1:
      return "int";
    case 2:
      return "bool";
    case 3:
      return "float";
    default:
      return "map";
  }
}

// Must run before Arg, which indexes args without a bounds check.
void ExpectCount(const std::string& method, const Args& args, std::size_t count) {
  if (args.size() != count)
    throw NativeCallError(std::string(EventService::kClassName) + "." + method + " takes " + std::to_string(count) +
                          " arguments, not " + std::to_string(args.size()));
}

// Gives a reference into args, valid only as long as the caller's vector. No conversion takes
// place: an int where a float is wanted throws. The message counts from 1, so index 0 is reported
// as argument 1.
template <typename T>
const T& Arg(const std::string& method, const Args& args, std::size_t index) {
  const T* value = std::get_if<T>(&args[index]);
  if (!value)
    throw NativeCallError(std::string(EventService::kClassName) + "." + method + ": argument " +
                          std::to_string(index + 1) + " is of the wrong type (" + TypeName(args[index]) + ")");
  return *value;
}

}  // namespace

std::shared_ptr<EventService> EventService::Register() {
  // The service must be owned by a shared_ptr, since Host takes weak_from_this for its callbacks.
  auto service = std::make_shared<EventService>();
  engine::NativeClass::Register(kClassName, service);
  return service;
}

// Host must not run during construction: no shared_ptr owns the object yet, so weak_from_this
// would be empty and Tick would never be reached.
EventService::EventService()
    : mainThread_(std::this_thread::get_id()),
      ads_(listeners_, [this] { return Host(); }),
      consent_(listeners_, [this] { return Host(); }),
      sharing_(listeners_, [this] { return Host(); }),
      internet_(
          [this](bool online) { listeners_.Post("internet", "onInternetConnection", online ? "true" : "false"); }) {
  AddMethods();
}

EventService::~EventService() {
  if (host_) {
    // Both callbacks are taken off before the node goes, so its end does not call back into a
    // service that is being destroyed.
    host_->onUpdate = nullptr;
    host_->onDestroyed = nullptr;
    engine::Node::Destroy(&host_->node());
  }
}

engine::Node* EventService::Host() {
  if (host_) return &host_->node();
  // Without an active scene no node is made; callers must accept null, and the next call tries
  // again.
  if (!engine::SceneManager::ActiveScene()) return nullptr;
  engine::Node& node = engine::Node::Create(ServiceHost::kNodeName);
  engine::Node::DontDestroyOnLoad(&node);
  node.AddComponent<engine::UiRoot>();
  auto& host = node.AddComponent<ServiceHost>();
  // The weak pointer lets the service end before the node; a successful lock also keeps it alive
  // until Tick returns.
  host.onUpdate = [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->Tick();
  };
  // Clearing host_ lets Host build a new node, and HostGone makes the services let go of the old
  // one; Consent, for one, forgets its window.
  host.onDestroyed = [weak = weak_from_this()] {
    if (auto self = weak.lock()) {
      self->host_ = nullptr;
      self->ads_.HostGone();
      self->consent_.HostGone();
      self->sharing_.HostGone();
    }
  };
  host_ = &host;
  return &node;
}

void EventService::Tick() {
  const double now = engine::Time::unscaledTime;
  internet_.Tick(now);
  consent_.Tick(now);
  sharing_.Tick();
  ads_.Tick();
}

NativeResult EventService::CallStatic(const std::string& method, const Args& args) {
  // Checked before anything else, as the lookup and the node creation below take no lock.
  if (std::this_thread::get_id() != mainThread_)
    throw NativeCallError(std::string(kClassName) + "." + method + " must be called on the main thread");
  auto it = methods_.find(method);
  if (it == methods_.end()) throw NativeCallError(std::string(kClassName) + " has no static method " + method);
  // The result is not needed: the call makes sure the node exists where it can, so Tick runs even
  // if no method has opened a window.
  Host();
  return it->second(args);
}

void EventService::AddListener(const std::string& objectName, const std::string& group) {
  // The listener is stored before the services hear of it, so the "ready" or "error" that Consent
  // sends at once can reach it.
  listeners_.Add(group, objectName);
  if (group == "policy")
    consent_.ListenerAdded();
  else
    ads_.ListenerAdded(group);
}

void EventService::AddMethods() {
  // Methods without arguments and without a result.
  const auto plain = [this](const std::string& name, std::function<void()> body) {
    // The entry owns its name and body, since both parameters are gone when plain returns.
    methods_[name] = [name, body = std::move(body)](const Args& args) -> NativeResult {
      ExpectCount(name, args, 0);
      body();
      return {};
    };
  };
  // Methods without arguments with a result.
  const auto query = [this](const std::string& name, std::function<NativeResult()> body) {
    methods_[name] = [name, body = std::move(body)](const Args& args) -> NativeResult {
      ExpectCount(name, args, 0);
      return body();
    };
  };

  // Scene events: a new scene is the moment for an automatic interstitial; pause, resume and
  // leaving the app never show one.
  plain("newScene", [this] { ads_.ShowInterstitial(); });
  // These empty entries are needed: without them CallStatic would throw for the three names.
  plain("pauseScene", [] {});
  plain("resumeScene", [] {});
  plain("applicationInactive", [] {});

  for (const char* name : {"addAdListener", "removeAdListener"}) {
    const bool add = std::string(name) == "addAdListener";
    methods_[name] = [this, name = std::string(name), add](const Args& args) -> NativeResult {
      ExpectCount(name, args, 2);
      // Callers pass the object first and then the group; Add and Remove on listeners_ take them
      // the other way round.
      const auto& object = Arg<std::string>(name, args, 0);
      const auto& group = Arg<std::string>(name, args, 1);
      if (add)
        AddListener(object, group);
      else
        listeners_.Remove(group, object);
      return true;
    };
  }
  methods_["enableCross"] = [this](const Args& args) -> NativeResult {
    ExpectCount("enableCross", args, 2);
    ads_.EnableCross(Arg<std::string>("enableCross", args, 0), Arg<std::string>("enableCross", args, 1));
    return {};
  };
  for (const char* name : {"disableAd", "enableAd"}) {
    const bool disable = std::string(name) == "disableAd";
    methods_[name] = [this, name = std::string(name), disable](const Args& args) -> NativeResult {
      ExpectCount(name, args, 2);
      // Both arguments are read before the state changes, so a call with a wrong type throws
      // without having switched anything.
      const auto& object = Arg<std::string>(name, args, 0);
      const auto& answer = Arg<std::string>(name, args, 1);
      ads_.SetAdDisabled(disable);
      // Every request is answered, so the caller never waits for the rest of the run.
      engine::NativeMessages::Post(object, answer, "success");
      return {};
    };
  }
  query("isAdDisabled", [this] { return NativeResult{ads_.IsAdDisabled()}; });
  methods_["setBannerVisible"] = [this](const Args& args) -> NativeResult {
    ExpectCount("setBannerVisible", args, 1);
    ads_.SetBannerVisible(Arg<bool>("setBannerVisible", args, 0));
    return {};
  };
  methods_["setInterstitialListener"] = [this](const Args& args) -> NativeResult {
    ExpectCount("setInterstitialListener", args, 1);
    return ads_.SetInterstitialListener(Arg<std::string>("setInterstitialListener", args, 0));
  };
  plain("removeInterstitialListener", [this] { ads_.RemoveInterstitialListener(); });
  query("isInterstitialReady", [this] { return NativeResult{ads_.IsInterstitialReady()}; });
  plain("showInterstitial", [this] { ads_.ShowInterstitial(); });
  methods_["setInterstitialDelay"] = [this](const Args& args) -> NativeResult {
    ExpectCount("setInterstitialDelay", args, 1);
    return ads_.SetInterstitialDelay(Arg<std::int32_t>("setInterstitialDelay", args, 0));
  };
  // The inner braces make a type that might not fit in 32 bits a compile error instead of a silent
  // cut.
  query("getCurrentInterstitialDelay", [this] { return NativeResult{std::int32_t{ads_.InterstitialDelay()}}; });
  query("timeAfterInterstitial", [this] { return NativeResult{std::int32_t{ads_.TimeAfterInterstitial()}}; });
  plain("showRewardedVideo", [this] { ads_.ShowRewarded(); });
  query("isRewardedVideoReady", [this] { return NativeResult{ads_.IsRewardedReady()}; });
  // House promotions are never commercial.
  query("isCommercialInterstitialReady", [] { return NativeResult{false}; });
  query("getBannerWidth", [this] { return NativeResult{std::int32_t{ads_.BannerWidth()}}; });
  query("getBannerHeight", [this] { return NativeResult{std::int32_t{ads_.BannerHeight()}}; });

  query("isPolicyReady", [this] { return NativeResult{consent_.IsReady()}; });
  plain("showPolicyContent", [this] { consent_.ShowPolicy(); });
  plain("showRegisterPolicyContent", [this] { consent_.ShowRegisterPolicy(); });
  query("getPrivacyUrl", [this] { return NativeResult{consent_.PrivacyUrl()}; });
  query("getEulaUrl", [this] { return NativeResult{consent_.EulaUrl()}; });
  query("getTosUrl", [this] { return NativeResult{consent_.TosUrl()}; });
  query("getRegisterText", [this] { return NativeResult{consent_.RegisterText()}; });

  query("getSocialNetworks", [] { return NativeResult{ShareService::NetworksJson()}; });
  methods_["share"] = [this](const Args& args) -> NativeResult {
    ExpectCount("share", args, 2);
    sharing_.Share(Arg<std::string>("share", args, 0), Arg<engine::NativeTextMap>("share", args, 1));
    return {};
  };

  methods_["checkInternetAccess"] = [this](const Args& args) -> NativeResult {
    ExpectCount("checkInternetAccess", args, 1);
    internet_.Check(Arg<std::string>("checkInternetAccess", args, 0));
    return {};
  };
  // Takes a text and then an int; both are checked before Start is called, so a bad call leaves a
  // running check as it was.
  methods_["startInternetChecking"] = [this](const Args& args) -> NativeResult {
    ExpectCount("startInternetChecking", args, 2);
    internet_.Start(Arg<std::string>("startInternetChecking", args, 0),
                    Arg<std::int32_t>("startInternetChecking", args, 1));
    return {};
  };
  plain("stopInternetChecking", [this] { internet_.Stop(); });
}

}  // namespace native
