/*
 * Ends a window once, whether Finish or destruction comes first.
 */
#include "native/service_window.h"

#include "engine/core/node.h"

namespace native {

void ServiceWindow::OpenBackAction() {
  back_.Open([this] {
    if (!finished_) Back();
  });
}

void ServiceWindow::Finish(int result) {
  if (finished_) return;
  // Set before Destroy, so the OnDestroy that follows reports no second result.
  finished_ = true;
  back_.Close();
  engine::Node::Destroy(&node());
  Finished(result);
}

void ServiceWindow::OnDestroy() {
  back_.Close();
  if (!finished_) {
    finished_ = true;
    Finished(kDismissed);
  }
}

}  // namespace native
