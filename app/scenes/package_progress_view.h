#pragma once
// The bootstrap scene's loading bar for a content package: hidden until the downloader reports
// progress, then the bar, the speed ("2 MB/s") and the remaining time ("00:10") follow its
// events every frame until the next scene replaces the bootstrap scene. Main thread.
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Label;
class Node;
class ProgressBar;
}  // namespace engine

namespace app {

class PackageProgressView : public engine::Component {
 public:
  engine::Node* panel = nullptr;  // shown while the package arrives
  engine::ProgressBar* bar = nullptr;
  engine::Label* speed = nullptr;
  engine::Label* time = nullptr;

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Subscription progressHandle_, speedHandle_, timeHandle_;
};

// Builds the view (inactive) under `root`, the bootstrap scene's "UI Root".
PackageProgressView& BuildPackageProgress(engine::Node& root);

}  // namespace app
