#pragma once
// The launch scene before the console: a label counts down ("Application will be launched in 10",
// 9, ...), one tick every `timeLimit` seconds, holding at `retrySeconds` for `numberRepetitions`
// extra ticks; when the count reaches `finishTime` the next scene of the build list is loaded and
// an interstitial is asked for. A Skip button, when set, loads the next scene at once. At start
// it registers a cross-promotion click handler that logs "Click". Main thread.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace shell {

class LaunchScreenManager : public engine::Component {
 public:
  static constexpr const char* kInscriptionKey = "launch.inscription";
  static constexpr float startTime = 10.0f;
  static constexpr float finishTime = 1.0f;

  // Set with the scene; either may be absent.
  engine::Label* DescriptionText = nullptr;
  engine::Button* skipButton = nullptr;

  float currentTime = startTime;
  float retrySeconds = 10;
  int numberRepetitions = 1;
  int currentNumberRepetitions = 0;
  float timer = 0;         // seconds since the last tick
  float timeLimit = 1.2f;  // seconds per tick
  // In front of the number; the key kInscriptionKey gives it in the interface language.
  std::string inscription = "Application will be launched in ";

  void Start() override;
  void Update() override;

  // Loads the scene after this one now; the countdown stops.
  void NextScene();
  void ShowAds();

 private:
  std::vector<engine::Subscription> subscriptions_;
  bool finished_ = false;
};

}  // namespace shell
