/*
 * Gives components their enable state and passes timers and routines on to SceneRuntime with the
 * component itself as the key, by which they are cancelled again.
 */
#include "engine/core/component.h"

#include "engine/core/scene_runtime.h"
#include "engine/core/time.h"
#include "engine/native/native_messages.h"

namespace engine {

Component::Component() : createdFrame_(Time::frameCount) {}

// Timers, routines and message registrations refer to this component by address, so they must go
// before it does.
Component::~Component() {
  SceneRuntime::CancelTimers(this);
  SceneRuntime::StopRoutines(this);
  NativeMessages::Unregister(*this);
}

const std::string& Component::nodeName() const { return node_->name; }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && node_ && node_->activeInHierarchy(); }

// enabledCalled_ keeps OnEnable and OnDisable paired. It changes before the hook runs, so a hook
// that calls SetEnabled again finds the new state. Before Awake or on an inactive node only
// enabled_ changes.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!node_ || !awoken_ || !node_->activeInHierarchy()) return;
  if (enabled && !enabledCalled_) {
    enabledCalled_ = true;
    OnEnable();
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

void Component::Invoke(std::function<void()> call, double delaySeconds) {
  SceneRuntime::AddTimer(this, std::move(call), delaySeconds, -1);
}

void Component::InvokeRepeating(std::function<void()> call, double delaySeconds, double repeatSeconds) {
  SceneRuntime::AddTimer(this, std::move(call), delaySeconds, repeatSeconds);
}

void Component::CancelInvoke() { SceneRuntime::CancelTimers(this); }

bool Component::IsInvoking() const { return SceneRuntime::HasTimers(this); }

RoutineHandle Component::StartCoroutine(Routine routine) {
  // A handle of 0 means that nothing was started.
  if (!routine.valid() || destroyed_) return 0;
  return SceneRuntime::AddRoutine(this, routine.Release());
}

void Component::StopCoroutine(RoutineHandle handle) { SceneRuntime::StopRoutine(this, handle); }

void Component::StopAllCoroutines() { SceneRuntime::StopRoutines(this); }

}  // namespace engine
