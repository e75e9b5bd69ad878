#pragma once
// The file browser as the track library uses it: the handlers to run when a file is picked
// (run while the browser still exists) and the picked file's full path. Main thread.
#include <string>

#include "engine/core/event.h"

namespace console {

class FileDialog {
 public:
  virtual ~FileDialog() = default;
  virtual engine::Event<>& FileSelected() = 0;
  virtual std::string SelectedPath() const = 0;
};

}  // namespace console
