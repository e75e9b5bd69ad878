#pragma once
// A platform service that takes part in the frame loop (window and input, audio device, GUI).
// The engine calls every registered system on the main thread, in registration order:
//   BeginFrame  - before the fixed steps: poll the OS, read input
//   BeginGui/EndGui - around the components' OnGUI pass
//   Render      - draw the frame
//   EndFrame    - after end-of-frame work: pace the frame, pump a null audio device
//   Shutdown    - once, before the engine tears the scenes down
namespace engine {

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}
  virtual void BeginGui() {}
  virtual void EndGui() {}
  virtual void Render() {}
  virtual void EndFrame() {}
  virtual void Shutdown() {}
};

}  // namespace engine
