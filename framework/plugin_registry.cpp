/*
 * Keeps the plugins' hooks in one process-wide vector that is searched linearly by marker; a
 * marker occurs at most once because Register overwrites a match instead of appending.
 */
#include "framework/plugin_registry.h"

#include <algorithm>
#include <utility>

namespace framework {
namespace {

struct Registered {
  std::string marker;
  PluginHooks hooks;
};

// Built on the first call, so registering works even during static initialisation of another
// source file.
std::vector<Registered>& Entries() {
  static std::vector<Registered> entries;
  return entries;
}

}  // namespace

void PluginRegistry::Register(std::string_view marker, PluginHooks hooks) {
  auto& entries = Entries();
  for (auto& e : entries) {
    if (e.marker == marker) {
      // Assigned in place, so a replaced plugin keeps its position in Markers.
      e.hooks = std::move(hooks);
      return;
    }
  }
  entries.push_back({std::string(marker), std::move(hooks)});
}

void PluginRegistry::Unregister(std::string_view marker) {
  std::erase_if(Entries(), [&](const Registered& e) { return e.marker == marker; });
}

void PluginRegistry::Clear() { Entries().clear(); }

const PluginHooks* PluginRegistry::Find(std::string_view marker) {
  for (const auto& e : Entries())
    if (e.marker == marker) return &e.hooks;
  return nullptr;
}

std::vector<std::string> PluginRegistry::Markers() {
  std::vector<std::string> out;
  for (const auto& e : Entries()) out.push_back(e.marker);
  return out;
}

}  // namespace framework
