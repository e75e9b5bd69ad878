/*
 * A static front to the mixer: group creation and listing go to the current AudioGraph, while
 * parameter access goes through a MixerGroup looked up on each call.
 */
#include "engine/audio/mixer_params.h"

#include "engine/audio/audio_graph.h"

namespace engine {

MixerGroup MixerParams::AddGroup(std::string name) {
  AudioGraph* graph = AudioGraph::Current();
  // The name is moved into the handle only after the graph has accepted it.
  if (!graph || name.empty() || graph->AddGroup(name) < 0) return MixerGroup();
  return MixerGroup(std::move(name));
}

std::vector<std::string> MixerParams::GroupNames() {
  std::vector<std::string> names;
  if (AudioGraph* graph = AudioGraph::Current())
    for (int i = 0; i < graph->groupCount(); ++i) names.push_back(graph->groupName(i));
  return names;
}

std::vector<std::string> MixerParams::ParameterNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kDeckParamCount; ++i) names.emplace_back(DeckChain::ParamName(DeckParam(i)));
  return names;
}

bool MixerParams::SetFloat(std::string_view group, std::string_view parameter, float value) {
  // An unknown group yields an empty handle, whose index is -1, so this returns false.
  return MixerGroup::Find(group).SetFloat(parameter, value);
}

bool MixerParams::GetFloat(std::string_view group, std::string_view parameter, float& value) {
  return MixerGroup::Find(group).GetFloat(parameter, value);
}

}  // namespace engine
