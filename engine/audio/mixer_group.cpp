/*
 * Resolves a group by name against the current AudioGraph on every call, so a handle stores no
 * index that could go stale. SetFloat and GetFloat both go through index() and leave everything
 * unchanged when the group or parameter is unknown.
 */
#include "engine/audio/mixer_group.h"

#include "engine/audio/audio_graph.h"

namespace engine {

MixerGroup MixerGroup::Find(std::string_view name) {
  AudioGraph* graph = AudioGraph::Current();
  if (!graph || graph->FindGroup(name) < 0) return MixerGroup();
  return MixerGroup(std::string(name));
}

bool MixerGroup::valid() const { return index() >= 0; }

int MixerGroup::index() const {
  AudioGraph* graph = AudioGraph::Current();
  return graph && !name_.empty() ? graph->FindGroup(name_) : -1;
}

bool MixerGroup::SetFloat(std::string_view parameter, float value) const {
  const int i = index();
  const auto param = DeckChain::ParamFromName(parameter);
  if (i < 0 || !param) return false;
  // A non-negative index means index() found a current graph, so Current() needs no second check.
  AudioGraph::Current()->group(i).SetTarget(*param, value);
  return true;
}

bool MixerGroup::GetFloat(std::string_view parameter, float& value) const {
  const int i = index();
  const auto param = DeckChain::ParamFromName(parameter);
  if (i < 0 || !param) return false;
  value = AudioGraph::Current()->group(i).target(*param);
  return true;
}

}  // namespace engine
