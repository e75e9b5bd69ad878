#pragma once
// The audio mixer's named groups and their exposed float parameters, as the console drives them:
//   MixerParams::SetFloat("Right", "Echo", 0.5f);
//   disk.mixer.SetFloat("Pitch", 2 * knobValue);      // `mixer` a MixerGroup
// Groups: "Right" and "Left" (one per deck; the name is the deck's `Sel` name) always exist;
// AddGroup adds more, up to eight. Each group carries the deck chain of deck_chain.h.
// Everything routed to no group goes straight to the master output. Main thread.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/mixer_group.h"

namespace engine {

class MixerParams {
 public:
  static constexpr const char* kRightGroup = "Right";
  static constexpr const char* kLeftGroup = "Left";

  static MixerGroup FindGroup(std::string_view name) { return MixerGroup::Find(name); }
  // Creates the group if needed; an invalid handle when the mixer is full or not running.
  static MixerGroup AddGroup(std::string name);
  static std::vector<std::string> GroupNames();
  // The exposed parameter names of every group, in knob order.
  static std::vector<std::string> ParameterNames();

  static bool SetFloat(std::string_view group, std::string_view parameter, float value);
  static bool GetFloat(std::string_view group, std::string_view parameter, float& value);
};

}  // namespace engine
