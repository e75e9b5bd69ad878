#pragma once
// Who hears what: the scene object registered for each listener group ("banner", "interstitial",
// "rewardedVideo", "policy", ...), and the posting of native messages to it. A group without a
// listener drops its messages (logged). Main thread.
#include <map>
#include <string>

namespace native {

class Listeners {
 public:
  void Add(const std::string& group, const std::string& objectName);
  // Only the object that registered the group removes it.
  void Remove(const std::string& group, const std::string& objectName);
  // "" when nobody listens.
  std::string Target(const std::string& group) const;
  bool Has(const std::string& group) const { return !Target(group).empty(); }

  // Posts (method, text) to the group's listener; false when there is none.
  bool Post(const std::string& group, const std::string& method, const std::string& text) const;
  // An ad event: {"bannerType": group, "event": event}, plus "data" {"reward": n} when given.
  bool PostAdEvent(const std::string& group, const std::string& event) const;
  bool PostReward(const std::string& group, int reward) const;

 private:
  std::map<std::string, std::string> objects_;
};

}  // namespace native
