#pragma once
// The decks' beat controls, added to a built console: per deck a tempo fader ("LeftTempo",
// "RightTempo") with its nudge buttons ("LeftNudgeDownBtn", "LeftNudgeUpBtn", …), a SYNC button
// ("LeftSyncBtn", "RightSyncBtn") and a KEY button ("LeftKeyLockBtn", "RightKeyLockBtn", with the
// lock mark "LeftKeyLockMark" beside the deck's BPM) under the deck's transport; under them the beat loops
// ("LeftLoop1Btn" … "LeftLoop16Btn", "LeftLoopHalveBtn", "LeftLoopDoubleBtn") and beat jumps
// ("LeftJumpBack4Btn", "LeftJumpFwd4Btn", "LeftJumpBack16Btn", "LeftJumpFwd16Btn") with their
// BeatLooper on the deck's panel; and the tempo fader's range switch
// ("TempoRangeBtn") in the settings panel. Needs the decks' DeckTempo components (on "LeftDeck"
// and "RightDeck"). Main thread, inside the scene builder.

namespace engine {
class Node;
}

namespace app {

void BuildConsoleBeat(engine::Node& root, engine::Node& settingsPanel);

}  // namespace app
