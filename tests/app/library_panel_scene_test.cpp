// The music library on the real console scene, in process: the keys that load the selected row
// to a deck, a row dragged onto a deck, and a deck's analysis of a library file written back to
// the library, so the BPM column and the tempo filter use it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/console_scene.h"
#include "console/sound_pack.h"
#include "engine/audio/audio_system.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/input/input.h"
#include "engine/store/settings_store.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_canvas.h"
#include "engine/web/web_system.h"
#include "media/library/library_panel.h"
#include "shell/back_button.h"
#include "support/beat_signal.h"
#include "support/env_scope.h"
#include "support/tagged_wav.h"
#include "support/temp_folder.h"
#include "support/ui_world.h"

namespace {

namespace fs = std::filesystem;
using engine::Input;
using engine::Key;
using engine::Node;

// `seconds` of a steady beat at `bpm`, 16-bit stereo, with no tempo tag.
void WriteBeatWav(const std::string& path, double bpm) {
  // The rate passed here has to match the 22050 written into the header below. The buffer holds
  // two interleaved channels, hence samples() * 2.
  const auto clip = testing_support::BeatClip({bpm, 8.0, 0.3, 22050});
  std::vector<float> samples(clip->samples() * 2);
  clip->GetData(samples.data(), clip->samples(), 0);
  std::vector<char> out{'R', 'I', 'F', 'F'};
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk and
  // 8 for the data chunk's header make 36, plus the samples.
  testing_support::AppendLittleEndian(out, 36 + bytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // A 16-byte format chunk: PCM (1), two channels, the rate, then bytes per second. A frame is 2
  // channels of 2 bytes, so 4 bytes and 22050 * 4 a second.
  testing_support::AppendLittleEndian(out, 16, 4);
  testing_support::AppendLittleEndian(out, 1, 2);
  testing_support::AppendLittleEndian(out, 2, 2);
  testing_support::AppendLittleEndian(out, 22050, 4);
  testing_support::AppendLittleEndian(out, 22050 * 4, 4);
  testing_support::AppendLittleEndian(out, 4, 2);
  testing_support::AppendLittleEndian(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  testing_support::AppendLittleEndian(out, bytes, 4);
  // Clamping first keeps a sample beyond full scale from wrapping round in 16 bits: 1.2 becomes
  // 32767. The cast to unsigned keeps the bit pattern, so -1 is written as FF FF.
  for (const float s : samples)
    testing_support::AppendLittleEndian(
        out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))), 2);
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // function returns.
  std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

// Opens the console over seven small tracks in a temporary home, with the library panel open and
// sorted by title, so that the tests can address rows by index.
class LibraryPanelSceneTest : public ::testing::Test {
 protected:
  LibraryPanelSceneTest() {
    // The home, the persistent folder and the tracks must all be in place before the scene loads,
    // since the console indexes the music folder found through them.
    testing_support::EnvScope::Set("HOME", home.path());
    fs::create_directories(music);
    fs::create_directories(persistent);
    engine::Paths::SetPersistentDataPath(persistent);
    testing_support::WriteTaggedWav(music + "/a.wav", {"Alpha", "One", "", "", "120"});
    testing_support::WriteTaggedWav(music + "/b.wav", {"Bravo", "Two", "", "", "100"});
    WriteBeatWav(music + "/c.wav", 124);  // its title is its name, "c"
    // Titles typed through an input method, after "c" by title.
    testing_support::WriteTaggedWav(music + "/d.wav", {"Café del Mar"});
    testing_support::WriteTaggedWav(music + "/e.wav", {"Straße"});
    testing_support::WriteTaggedWav(music + "/f.wav", {"Жара"});
    testing_support::WriteTaggedWav(music + "/g.wav", {"日本の歌"});
    engine::SettingsStore::DeleteAll();
    shell::BackButton::Forget();
    engine::AudioSystemOptions audio;
    audio.mode = engine::AudioDeviceMode::Manual;
    world.engine().AddSystem(std::make_unique<engine::AudioSystem>(audio));
    world.engine().AddSystem(std::make_unique<engine::WebSystem>());  // a deck's load fetches its file
    world.Load(app::BuildConsoleScene, "Console");
    world.Step(2);
    library = Node::Find("Library")->GetComponent<media::LibraryPanel>();
    pack = Node::Find("UI Root")->GetComponent<console::SoundPack>();
    // Seven is the count of files a.wav to g.wav, so a new track changes it. EXPECT is used
    // because gtest's ASSERT macros cannot return from a constructor.
    EXPECT_TRUE(world.StepUntil([this] { return library->matches() == 7; })) << "indexed";
    world.Tap(*Node::Find("LibraryBtn"));
    world.Step();
    library->SortBy(0);  // by title: Alpha, Bravo, c
  }
  ~LibraryPanelSceneTest() override {
    // These are process-wide, so they would reach the next test; the persistent path would also
    // point into a folder that goes with this fixture.
    shell::BackButton::Forget();
    engine::Paths::SetPersistentDataPath(engine::Paths::DefaultPersistentDataPath());
  }
  // The modifier goes down first and comes up last, so the frame stepped in between sees both keys
  // held. The second step takes in the releases.
  void PressChord(Key modifier, Key key) {
    Input::InjectKeyDown(modifier);
    Input::InjectKeyDown(key);
    world.Step();
    Input::InjectKeyUp(key);
    Input::InjectKeyUp(modifier);
    world.Step();
  }
  // The files added to the decks' playlists, in order.
  std::vector<std::string> Added() const { return pack->pathLoadTrack; }

  // Members are destroyed in reverse order, so this one outlives the world and the temporary
  // folders.
  testing_support::EnvScope env{"HOME", "XDG_CONFIG_HOME", "XDG_MUSIC_DIR"};
  testing_support::TempFolder home;
  // Both paths are built from home, which therefore has to be declared above them.
  std::string music = home / "Music", persistent = home / "persistent";
  testing_support::TempArtwork data;
  testing_support::UiWorld world;
  // Both point at components of the loaded scene and are not owned here.
  media::LibraryPanel* library = nullptr;
  console::SoundPack* pack = nullptr;
};

TEST_F(LibraryPanelSceneTest, ShiftArrowsLoadTheSelectedRowToADeck) {
  PressChord(Key::LeftShift, Key::RightArrow);
  EXPECT_TRUE(Added().empty()) << "nothing selected yet";
  // Row 1 is Bravo in title order, which is b.wav.
  world.Tap(*library->rows[1].node);
  world.Step();
  PressChord(Key::LeftShift, Key::RightArrow);
  ASSERT_EQ(Added(), std::vector<std::string>{music + "/b.wav"});
  EXPECT_EQ(pack->namePressedBtn, "RightAddTrackBtn");
  // Moves the selection one row down, from Bravo to c, so the next chord loads a different file.
  // That chord also uses the other Shift key.
  Input::InjectKeyDown(Key::DownArrow);
  world.Step();
  Input::InjectKeyUp(Key::DownArrow);
  PressChord(Key::RightShift, Key::LeftArrow);
  EXPECT_EQ(Added(), (std::vector<std::string>{music + "/b.wav", music + "/c.wav"}));
  EXPECT_EQ(pack->namePressedBtn, "LeftAddTrackBtn");
  // A bare arrow only moves the selection.
  Input::InjectKeyDown(Key::LeftArrow);
  world.Step();
  Input::InjectKeyUp(Key::LeftArrow);
  world.Step();
  EXPECT_EQ(Added().size(), 2u);
}

TEST_F(LibraryPanelSceneTest, ARowDraggedOntoADeckLoadsThere) {
  const Node& row = *library->rows[0].node;  // Alpha
  const engine::Vec2 from = testing_support::UiWorld::CenterOf(row);
  // Over the mixer between the decks nothing loads, and the panel is whole again.
  world.DragFrom(from, {0, -150});
  world.Step();
  EXPECT_TRUE(Added().empty());
  EXPECT_FALSE(library->dragging());
  EXPECT_FLOAT_EQ(library->fade->alpha, 1.0f);

  // The second argument is an offset, so subtracting from.x makes the drop land at x = 120, over
  // the left deck, wherever the row's centre is.
  world.DragFrom(from, {-from.x + 120, -60});
  world.Step();
  ASSERT_EQ(Added(), std::vector<std::string>{music + "/a.wav"});
  EXPECT_EQ(pack->namePressedBtn, "LeftAddTrackBtn");
  const float right = engine::UiCanvas::Size().x - 100;
  // Reuses row 0's centre x for row 1, which relies on the rows being stacked in one column; the
  // drop then lands 100 short of the right edge.
  world.DragFrom(testing_support::UiWorld::CenterOf(*library->rows[1].node), {right - from.x, 30});
  world.Step();
  EXPECT_EQ(Added(), (std::vector<std::string>{music + "/a.wav", music + "/b.wav"}));
  EXPECT_EQ(pack->namePressedBtn, "RightAddTrackBtn");
  EXPECT_TRUE(library->IsOpen());
}

TEST_F(LibraryPanelSceneTest, ADecksAnalysisIsStoredWithTheTrack) {
  Node* rightDisk = Node::Find("RightDisk");
  pack->AddTrack(music + "/c.wav", rightDisk);
  // A second connection to the database file, so the test sees what was really stored and not just
  // what the panel holds in memory.
  media::LibraryDatabase reader;
  ASSERT_TRUE(reader.Open(persistent + "/library.db"));
  double stored = 0;
  ASSERT_TRUE(world.StepUntil([&] {
    const auto track = reader.FindPath(music + "/c.wav");
    // A tempo counts only once it is marked as analysed; until then 0 keeps StepUntil going.
    stored = track && track->bpmAnalysed ? track->bpm : 0;
    return stored > 0;
  })) << "the deck's analysis reaches the library";
  EXPECT_NEAR(stored, 124.0, 0.5);
  EXPECT_GT(reader.FindPath(music + "/c.wav")->firstBeatSeconds, 0.2);
  // Sorted by tempo the analysed track now comes last; and a deck at 124 BPM finds it.
  library->SortBy(2);
  // Calling back() on an empty list is undefined, so the test has to stop here if nothing is
  // listed.
  ASSERT_FALSE(library->visible().empty());
  EXPECT_EQ(library->visible().back().title, "c");
  // The right deck's tempo, 124, is the one to match: 116.6 ... 131.4 BPM.
  library->SetTempoFilter(true);
  world.Step();
  std::vector<std::string> titles;
  for (const auto& track : library->visible()) titles.push_back(track.title);
  // Alpha at 120 and c at 124 fall inside the range, in tempo order; Bravo at 100 and the four
  // tracks without a tempo drop out.
  EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "c"}));
}

TEST_F(LibraryPanelSceneTest, TheSearchTakesAnyCharacterAnInputMethodCommits) {
  EXPECT_TRUE(Input::TextInputOn()) << "the search line has the focus while the panel is open";
  // Text goes through SDL's own event queue, as an input method's would, and the step lets the
  // engine read it.
  const auto type = [this](const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed, so copying one byte less than the array holds leaves a terminator
    // even for text that is too long.
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    // SDL_PushEvent returns 1 when the event is queued, 0 when it is filtered out. A failed ASSERT
    // leaves only this lambda, not the test.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    world.Step();
  };
  const auto titles = [this] {
    std::vector<std::string> found;
    for (const auto& track : library->visible()) found.push_back(track.title);
    return found;
  };
  const auto backspace = [this] {
    Input::InjectKeyDown(Key::Backspace);
    world.Step();
    Input::InjectKeyUp(Key::Backspace);
    world.Step();
  };
  struct Case {
    // Each string is sent as one event, so a multi-byte character is never split between two.
    std::vector<const char*> typed;
    const char* search;
    const char* title;
  };
  for (const Case& c : std::vector<Case>{
           {{"c", "a", "f", "\xC3\xA9"}, "café", "Café del Mar"},
           {{"s", "t", "r", "a", "\xC3\x9F"}, "straß", "Straße"},
           {{"\xD0\xB6", "\xD0\xB0"}, "жа", "Жара"},            // Cyrillic, folded to lower case
           {{"\xE6\x97\xA5\xE6\x9C\xAC"}, "日本", "日本の歌"},  // one commit of an input method
       }) {
    SCOPED_TRACE(c.search);
    library->SetSearch("");
    for (const char* text : c.typed) type(text);
    EXPECT_EQ(library->search(), c.search);
    EXPECT_EQ(titles(), std::vector<std::string>{c.title});
  }
  // Works on the search left by the last case. Each of its characters takes three bytes in UTF-8,
  // so removing a single byte would leave broken text.
  backspace();
  EXPECT_EQ(library->search(), "日") << "Backspace takes one whole character";
  world.Tap(*Node::Find("LibraryCloseBtn"));
  world.Step();
  EXPECT_FALSE(Input::TextInputOn());
  type("x");
  EXPECT_EQ(library->search(), "日") << "closed, the panel types nothing";
}

}  // namespace
