#pragma once
// A deck's SYNC button: a tap gives this deck the other deck's effective tempo (through this
// deck's tempo fader) and puts its beats on the other's, by the nearest beat; a long press does
// the same and then holds the tempo to the other deck's until the next tap. With no tempo known
// on either deck it does nothing and says so through `message`. Main thread only.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/input/pointer_handler.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace console {

class DeckTempo;
class TempoFader;
struct SyncDeck;

class DeckSync : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr double kHoldSeconds = 0.6;

  engine::Node* disk = nullptr;
  engine::Node* otherDisk = nullptr;
  DeckTempo* tempo = nullptr;
  DeckTempo* otherTempo = nullptr;
  TempoFader* fader = nullptr;
  TempoFader* otherFader = nullptr;
  engine::Label* label = nullptr;  // "SYNC", "SYNC ON" while holding

  engine::Event<const std::string&> message;

  bool holding() const { return holding_; }
  // Tempo and phase once; false (with a message) when it could not.
  bool SyncOnce();

  void OnPress(bool pressed) override;
  void Update() override;

 private:
  SyncDeck Side(engine::Node* deck, DeckTempo* analysis, TempoFader* tempoFader) const;
  void SetHolding(bool holding);

  bool pressed_ = false;
  bool longPressDone_ = false;
  double pressedFor_ = 0.0;
  bool holding_ = false;
};

}  // namespace console
