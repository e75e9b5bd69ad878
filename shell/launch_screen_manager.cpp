#include "shell/launch_screen_manager.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "engine/ui/modal_windows.h"
#include "events/ad.h"
#include "shell/cross_ads.h"

namespace shell {

void LaunchScreenManager::Start() {
  CrossAds::AddAction([] { engine::Log::Info("Click"); }, this);
  if (skipButton) subscriptions_.push_back(skipButton->onClick.Subscribe([this] { NextScene(); }));
}

void LaunchScreenManager::Update() {
  if (finished_) return;
  // The countdown holds while a window covers it and its Skip button (the first start's consent).
  if (!engine::ModalWindows::AnyOpen()) timer += static_cast<float>(engine::Time::deltaTime);
  if (timer >= timeLimit && currentTime > finishTime) {
    // The rest of a long frame is dropped: one tick at most per frame.
    timer = 0;
    if (currentTime == retrySeconds && currentNumberRepetitions < numberRepetitions) {
      ++currentNumberRepetitions;
    } else {
      currentNumberRepetitions = 0;
      currentTime -= 1;
    }
    if (currentTime == finishTime) {
      finished_ = true;
      engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneIndex() + 1);
      ShowAds();
    }
  }
  if (DescriptionText) {
    DescriptionText->text =
        engine::Localization::Get(kInscriptionKey, inscription) + std::to_string(static_cast<int>(currentTime));
  }
}

void LaunchScreenManager::NextScene() {
  if (finished_) return;
  finished_ = true;
  engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneIndex() + 1);
}

void LaunchScreenManager::ShowAds() {
  engine::Log::Info("ShowMandatoryInterstitial");
  events::Interstitial::Show();
}

}  // namespace shell
