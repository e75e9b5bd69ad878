/*
 * Keeps a process-wide map from class name to implementation, guarded by one mutex, and forwards
 * calls to the implementation found. A handle shares ownership of its implementation, so it keeps
 * working after the class is unregistered or replaced. The lock covers only the map, not the call,
 * so an implementation can be entered by several threads at once and may itself use the registry.
 */
#include "engine/native/native_class.h"

#include <map>
#include <mutex>

namespace engine {
namespace {

std::mutex registryMutex;
std::map<std::string, std::shared_ptr<NativeClassImpl>>& Registry() {
  static std::map<std::string, std::shared_ptr<NativeClassImpl>> registry;
  return registry;
}

}  // namespace

std::shared_ptr<NativeClass> NativeClass::Find(const std::string& className) {
  std::lock_guard lock(registryMutex);
  auto it = Registry().find(className);
  // A name registered with a null implementation counts as not found.
  if (it == Registry().end() || !it->second) return nullptr;
  return std::make_shared<NativeClass>(className, it->second);
}

void NativeClass::Register(const std::string& className, std::shared_ptr<NativeClassImpl> impl) {
  std::lock_guard lock(registryMutex);
  Registry()[className] = std::move(impl);
}

void NativeClass::Unregister(const std::string& className) {
  std::lock_guard lock(registryMutex);
  Registry().erase(className);
}

void NativeClass::UnregisterAll() {
  std::lock_guard lock(registryMutex);
  Registry().clear();
}

NativeClass::NativeClass(std::string name, std::shared_ptr<NativeClassImpl> impl)
    : name_(std::move(name)), impl_(std::move(impl)) {}

NativeResult NativeClass::Invoke(const std::string& method, const std::vector<NativeArg>& args) const {
  if (!impl_) throw NativeCallError("native class " + name_ + " is not available");
  return impl_->CallStatic(method, args);
}

}  // namespace engine
