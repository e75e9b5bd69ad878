#pragma once
// Shows the user where a file picked in the browser went: the deck's playlist slides open,
// scrolled to the new entry, which wears the "new" colour for kHighlightSeconds, and `message`
// carries a short text naming the file for the console's toast. The entry plays when it is
// tapped, as every entry does. On "UI Root" beside SoundPack. Main thread only.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace console {

class OtherButtonControl;

class AddedFileNotice : public engine::Component {
 public:
  static constexpr double kHighlightSeconds = 4;
  static constexpr engine::Color kNewEntry{0.45f, 1, 0.55f, 1};

  // The playlist buttons ("RightPlaylistBtn", "LeftPlaylistBtn"), set with the scene.
  OtherButtonControl* rightPlaylistBtn = nullptr;
  OtherButtonControl* leftPlaylistBtn = nullptr;
  // "Added <name>: tap it in the playlist to play it", in the interface language.
  engine::Event<const std::string&> message;

  void Start() override;
  // The file `name` was listed as the last entry of the left or the right deck's playlist.
  void Announce(const std::string& name, bool left);

 private:
  void EndHighlight(bool left, int32_t numTrack);

  engine::Subscription added_;
};

}  // namespace console
