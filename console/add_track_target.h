#pragma once
// An add-track button as the track library sees it: once a picked file is in the library's
// lists, the button of the deck it was picked for adds the playlist entry and advances the
// loaded-track counter. Main thread.
namespace console {

class AddTrackTarget {
 public:
  virtual ~AddTrackTarget() = default;
  virtual void AddObject() = 0;
};

}  // namespace console
