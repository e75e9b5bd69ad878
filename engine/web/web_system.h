#pragma once
// Joins WebFetch to the frame loop: every BeginFrame advances all running fetches without
// waiting and publishes finished background decoding; Shutdown cancels what is still running.
#include <cstddef>

#include "engine/core/engine_system.h"

namespace engine {

class WebSystem : public EngineSystem {
 public:
  void BeginFrame() override;
  void Shutdown() override;
  static std::size_t RunningFetches();
  // Worker threads of fetches not yet taken back by a frame (cancelled ones' included).
  static std::size_t BusyWorkers();
};

}  // namespace engine
