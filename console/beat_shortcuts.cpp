/*
 * Polls the keyboard once a frame and passes key presses to each deck's sync, looper, fader and
 * key lock. Update decides whether presses count at all, then runs Handle for both decks, even in
 * frames without a press, because releases must still get through. Each deck has its own key
 * table, and a control that is not linked is skipped.
 */
#include "console/beat_shortcuts.h"

#include "console/beat_looper.h"
#include "console/deck_key_lock.h"
#include "console/deck_sync.h"
#include "console/tempo_fader.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/input/key.h"

namespace console {
namespace {

using engine::Input;
using engine::Key;

struct DeckKeys {
  Key sync;
  Key loops[5];
  Key back4, forward4, back16, forward16;
  Key nudgeDown, nudgeUp, reset;
  Key keyLock;
};

// The values are matched to the fields by position: after the four jump keys come nudge down,
// nudge up and reset, then the key lock. Reordering DeckKeys would silently swap the keys in both
// tables.
constexpr DeckKeys kLeft{Key::A, {Key::Alpha1, Key::Alpha2, Key::Alpha3, Key::Alpha4, Key::Alpha5},
                         Key::Z, Key::X,
                         Key::C, Key::V,
                         Key::Q, Key::W,
                         Key::D, Key::S};
constexpr DeckKeys kRight{Key::L,     {Key::Alpha6, Key::Alpha7, Key::Alpha8, Key::Alpha9, Key::Alpha0},
                          Key::N,     Key::M,
                          Key::Comma, Key::Period,
                          Key::O,     Key::P,
                          Key::K,     Key::J};

bool ModifierHeld() {
  for (Key k : {Key::LeftControl, Key::RightControl, Key::LeftCommand, Key::RightCommand, Key::LeftAlt, Key::RightAlt})
    if (Input::GetKey(k)) return true;
  return false;
}

// Releases always count, so a held sync or nudge never sticks when a modifier comes in between.
void Handle(const BeatShortcuts::Deck& deck, const DeckKeys& keys, bool presses) {
  if (deck.sync) {
    if (presses && Input::GetKeyDown(keys.sync)) deck.sync->OnPress(true);
    if (Input::GetKeyUp(keys.sync)) deck.sync->OnPress(false);
  }
  // Letting go of either nudge key ends the bend, even if the other one is still held.
  if (deck.fader && (Input::GetKeyUp(keys.nudgeDown) || Input::GetKeyUp(keys.nudgeUp))) deck.fader->SetBend(0.0);
  if (!presses) return;
  if (deck.looper) {
    // The loop keys pair with BeatLooper::kLengths by index, so both need the same five entries in
    // the same order.
    for (int i = 0; i < 5; ++i)
      if (Input::GetKeyDown(keys.loops[i])) deck.looper->ToggleLoop(BeatLooper::kLengths[i]);
    if (Input::GetKeyDown(keys.back4)) deck.looper->Jump(-4);
    if (Input::GetKeyDown(keys.forward4)) deck.looper->Jump(4);
    if (Input::GetKeyDown(keys.back16)) deck.looper->Jump(-16);
    if (Input::GetKeyDown(keys.forward16)) deck.looper->Jump(16);
  }
  if (deck.fader) {
    if (Input::GetKeyDown(keys.nudgeDown)) deck.fader->SetBend(-0.04);
    if (Input::GetKeyDown(keys.nudgeUp)) deck.fader->SetBend(0.04);
    if (Input::GetKeyDown(keys.reset)) deck.fader->OnDoubleClick();
  }
  if (deck.keyLock && Input::GetKeyDown(keys.keyLock)) deck.keyLock->Toggle();
}

// Must list each key that Handle reacts to on a press: one left out here would do nothing unless
// another listed key went down in the same frame.
bool AnyDown(const DeckKeys& keys) {
  for (Key k : {keys.sync, keys.back4, keys.forward4, keys.back16, keys.forward16, keys.nudgeDown, keys.nudgeUp,
                keys.reset, keys.keyLock})
    if (Input::GetKeyDown(k)) return true;
  for (Key k : keys.loops)
    if (Input::GetKeyDown(k)) return true;
  return false;
}

}  // namespace

// The scene is searched for the file browser only in a frame where one of these keys went down.
void BeatShortcuts::Update() {
  const bool pressed = AnyDown(kLeft) || AnyDown(kRight);
  // The cheap tests come first, so the search by name runs only after a key went down without a
  // modifier.
  const bool presses = pressed && !ModifierHeld() && !engine::Node::Find("PopupOpenFile(Clone)") &&
                       !(libraryPanel && libraryPanel->activeInHierarchy());
  Handle(left, kLeft, presses);
  Handle(right, kRight, presses);
}

}  // namespace console
