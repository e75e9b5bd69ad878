#pragma once
// The debug overlay's counters: while `shown` says so (the app's debug mode), a box at the window's
// bottom left lists each counter added, one line each ("MIDI messages not mapped: 3"), drawn in
// the GUI pass. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace console {

class DebugCounters : public engine::Component {
 public:
  std::function<bool()> shown;

  void Add(std::string name, std::function<uint64_t()> value);
  // The lines the box shows.
  std::string Text() const;

  void OnGUI() override;

 private:
  struct Counter {
    std::string name;
    std::function<uint64_t()> value;
  };
  std::vector<Counter> counters_;
};

}  // namespace console
