#pragma once
// A handle to one output group of the audio mixer, by name. The console's deck groups are
// "Right" and "Left"; each exposes the seven deck parameters "Pitch", "Flange", "Echo",
// "Distor", "Low", "Mid" and "High" under those exact names (no deck suffix: every group's
// mixer names its own parameters; see deck_chain.h for what they do and their ranges).
// A default handle is "no group": voices routed there play straight into the master output.
// Main thread.
#include <string>
#include <string_view>

namespace engine {

class MixerGroup {
 public:
  MixerGroup() = default;
  explicit MixerGroup(std::string name) : name_(std::move(name)) {}

  // The group of this name, or an invalid handle when the mixer has none.
  static MixerGroup Find(std::string_view name);

  const std::string& name() const { return name_; }
  // The running mixer has this group.
  bool valid() const;
  // Sets an exposed parameter (clamped to its range); false for an unknown group or name.
  bool SetFloat(std::string_view parameter, float value) const;
  // Reads back the last value set (the default before any set); false when unknown.
  bool GetFloat(std::string_view parameter, float& value) const;
  // Index inside the running mixer, -1 when none.
  int index() const;

  bool operator==(const MixerGroup& other) const { return name_ == other.name_; }
  explicit operator bool() const { return valid(); }

 private:
  std::string name_;
};

}  // namespace engine
