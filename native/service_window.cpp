/*
 * Ties a window's back action and its modal count to its life, releasing both whether it finishes
 * itself or is destroyed first.
 */
#include "native/service_window.h"

#include "engine/core/node.h"
#include "engine/ui/modal_windows.h"

namespace native {

void ServiceWindow::OpenBackAction() {
  back_.Open([this] {
    if (!finished_) Back();
  });
  if (!modal_) engine::ModalWindows::Opened();
  modal_ = true;
}

void ServiceWindow::CloseModal() {
  if (modal_) engine::ModalWindows::Closed();
  modal_ = false;
}

void ServiceWindow::Finish(int result) {
  if (finished_) return;
  // Set first, so the OnDestroy that follows does not report a second result.
  finished_ = true;
  back_.Close();
  CloseModal();
  engine::Node::Destroy(&node());
  Finished(result);
}

void ServiceWindow::OnDestroy() {
  back_.Close();
  CloseModal();
  if (!finished_) {
    finished_ = true;
    Finished(kDismissed);
  }
}

}  // namespace native
