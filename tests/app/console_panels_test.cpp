// The console scene's panels as a person meets them: the panel buttons in their two groups, the
// effects panels with each deck's knobs, the add-track buttons, the help tour, the back key, and
// a pad panel open on screen with the real artwork.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/scenes/console_scene.h"
#include "console/added_file_notice.h"
#include "console/disk_control.h"
#include "console/main_control.h"
#include "console/other_button_control.h"
#include "console/pad.h"
#include "console/playlist.h"
#include "console/settings.h"
#include "console/sound_pack.h"
#include "console/ui_knob.h"
#include "console_start.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/input/input.h"
#include "engine/native/native_class.h"
#include "engine/store/settings_store.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "engine/ui/localize.h"
#include "engine/ui/panel.h"
#include "engine/ui/rect.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween_position.h"
#include "engine/ui/ui_canvas.h"
#include "media/audio_listener_recorder.h"
#include "media/ui_open_file_dialog_classic.h"
#include "native/event_service.h"
#include "shell/back_button.h"
#include "support/console_fixture.h"
#include "support/ui_world.h"

namespace {

using engine::Node;

Node& Get(const std::string& name) {
  Node* node = Node::Find(name);
  if (!node) throw std::runtime_error("no node " + name);
  return *node;
}

class ConsolePanelsTest : public ::testing::Test {
 protected:
  ConsolePanelsTest() {
    engine::SettingsStore::DeleteAll();
    shell::BackButton::Forget();
    testing_support::StartConsole(world);
    world.Step(2);
  }
  ~ConsolePanelsTest() override { shell::BackButton::Forget(); }

  static console::OtherButtonControl& Button(const std::string& name) {
    return *Get(name).GetComponent<console::OtherButtonControl>();
  }
  // The panel buttons that are open, each panel where its slide has taken it.
  std::vector<std::string> Open() {
    std::vector<std::string> open;
    for (const char* name : {"RightPlaylistBtn", "RightEffectsBtn", "LeftPlaylistBtn", "LeftEffectsBtn", "Pads1Btn",
                             "Pads2Btn", "Pads3Btn"}) {
      console::OtherButtonControl& button = Button(name);
      const auto* slide = button.obj1->GetComponent<engine::TweenPosition>();
      EXPECT_EQ(button.obj1->localPosition, button.state ? slide->to : slide->from) << name;
      if (button.state) open.push_back(name);
    }
    return open;
  }
  void Tap(const std::string& name) {
    world.Tap(Get(name));
    world.StepSeconds(0.5);
  }
  void Back() {
    engine::Input::InjectKeyDown(engine::kBackKey);
    engine::Input::InjectKeyUp(engine::kBackKey);  // down and up within one frame
    world.StepSeconds(0.75);                       // past the half second that blocks the key
  }

  testing_support::TempArtwork data;  // an empty data folder: no sound packs, no artwork
  // Eight frames a second keep the ten-second tour cheap to draw.
  testing_support::UiWorld world{testing_support::World::HeadlessOptions(1.0 / 8)};
};

using Names = std::vector<std::string>;

// On a 4:3 screen an open pad row lies below the decks' side panels, so one of each group may be
// open.
TEST_F(ConsolePanelsTest, AtMostOnePanelOfEachGroupIsOpen) {
  struct ResetCanvas {
    ~ResetCanvas() { engine::UiCanvas::Reset(); }
  } reset;
  engine::UiCanvas::SetWindowSize(1024, 768);
  world.StepSeconds(0.25);
  EXPECT_EQ(Open(), Names{});
  Tap("LeftPlaylistBtn");
  Tap("Pads2Btn");
  EXPECT_EQ(Open(), (Names{"LeftPlaylistBtn", "Pads2Btn"}));
  // The right effects slide in and the left playlist out; the pad row stays.
  Tap("RightEffectsBtn");
  EXPECT_EQ(Open(), (Names{"RightEffectsBtn", "Pads2Btn"}));
  for (const char* name : {"RightPlaylistBtn", "LeftEffectsBtn", "Pads3Btn", "Pads1Btn"}) Tap(name);
  EXPECT_EQ(Open(), (Names{"LeftEffectsBtn", "Pads1Btn"}));
  Tap("Pads1Btn");
  EXPECT_EQ(Open(), (Names{"LeftEffectsBtn"}));
  // A tap on the console outside every control closes what is open.
  world.TapAt(testing_support::UiWorld::CenterOf(Get("UI Root")) + engine::Vec2{0, 300});
  world.StepSeconds(0.5);
  EXPECT_EQ(Open(), Names{});
}

// At 16:9 and wider an open pad row lies across the decks' side panels: whichever opens closes
// the one it would cover, so no panel takes the touches meant for another (a drag on the Echo
// knob once played a pad).
TEST_F(ConsolePanelsTest, OnAWideScreenAPadRowAndASidePanelNeverShareTheScreen) {
  struct ResetCanvas {
    ~ResetCanvas() { engine::UiCanvas::Reset(); }
  } reset;
  for (const std::pair<int, int> shape : {std::pair{1280, 720}, std::pair{2560, 1080}}) {
    SCOPED_TRACE(std::to_string(shape.first) + " x " + std::to_string(shape.second));
    engine::UiCanvas::SetWindowSize(shape.first, shape.second);
    world.StepSeconds(0.25);
    Tap("RightEffectsBtn");
    Tap("Pads1Btn");
    EXPECT_EQ(Open(), Names{"Pads1Btn"});
    Tap("LeftPlaylistBtn");
    EXPECT_EQ(Open(), Names{"LeftPlaylistBtn"});
    Tap("Pads3Btn");
    EXPECT_EQ(Open(), Names{"Pads3Btn"});
    Tap("Pads3Btn");
    EXPECT_EQ(Open(), Names{});
  }
}

TEST_F(ConsolePanelsTest, EffectsPanelsHoldEachDecksSevenKnobs) {
  for (const std::string side : {"Left", "Right"}) {
    Node& panel = Get(side + "Effects");
    EXPECT_EQ(panel.parent(), &Get(side + "Deck"));
    for (const char* knob : {"PitchKnob", "HighKnob", "MidKnob", "LowKnob", "FlangerKnob", "EchoKnob", "DistorKnob"}) {
      SCOPED_TRACE(side + knob);
      Node* node = panel.FindDescendant(side + knob);
      ASSERT_NE(node, nullptr);
      EXPECT_NE(node->GetComponent<console::UIKnob>(), nullptr);
    }
  }
}

// The widgets of a node and all below it, in world space.
engine::Rect SubtreeRect(const Node& node) {
  engine::Rect area;
  if (const auto* widget = node.GetComponent<engine::Widget>()) area = widget->WorldRect();
  for (const auto& child : node.children()) {
    const engine::Rect below = SubtreeRect(*child);
    if (!below.Empty()) area = area.Empty() ? below : area.Union(below);
  }
  return area;
}

// Whatever the window's shape, also when it changes during the run: an open pad row leaves the
// crossfader and its caption free, closed playlists wait outside the screen, an open one stays.
TEST_F(ConsolePanelsTest, PanelsKeepTheirPlacesOnEveryWindowShape) {
  struct ResetCanvas {
    ~ResetCanvas() { engine::UiCanvas::Reset(); }
  } reset;
  const std::pair<int, int> shapes[] = {{1280, 720}, {2560, 1080}, {1024, 768}, {800, 600}, {1000, 1000}};
  for (const auto& [width, height] : shapes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    engine::UiCanvas::SetWindowSize(width, height);
    world.StepSeconds(0.25);
    const engine::Rect screen = engine::UiCanvas::RootRect();
    for (const char* playlist : {"LeftPlaylist", "RightPlaylist"})
      EXPECT_TRUE(Get(playlist).GetComponent<engine::Widget>()->WorldRect().Intersect(screen).Empty()) << playlist;

    Tap("Pads2Btn");
    const engine::Rect row = Get("Pads2").GetComponent<engine::Widget>()->WorldRect();
    const engine::Rect crossfader = SubtreeRect(Get("CrossFade")).Union(SubtreeRect(Get("CrossFadeText")));
    EXPECT_TRUE(row.Intersect(crossfader).Empty())
        << "row " << row.y << ".." << row.yMax() << ", crossfader " << crossfader.y << ".." << crossfader.yMax();
    EXPECT_GE(row.y, screen.y - 0.5f);
    EXPECT_LE(row.yMax(), screen.yMax() + 0.5f);
    Tap("Pads2Btn");
  }
  Tap("LeftPlaylistBtn");
  engine::UiCanvas::SetWindowSize(2560, 1080);
  world.StepSeconds(0.25);
  EXPECT_EQ(Open(), Names{"LeftPlaylistBtn"});
  EXPECT_FALSE(
      Get("LeftPlaylist").GetComponent<engine::Widget>()->WorldRect().Intersect(engine::UiCanvas::RootRect()).Empty());
}

TEST_F(ConsolePanelsTest, AddTrackButtonsOpenTheBrowserForTheirDeck) {
  auto* pack = Get("UI Root").GetComponent<console::SoundPack>();
  EXPECT_EQ(pack->RightAddTrackBtn, &Button("RightAddTrackBtn"));
  EXPECT_EQ(pack->LeftAddTrackBtn, &Button("LeftAddTrackBtn"));
  EXPECT_EQ(Button("LeftAddTrackBtn").obj1, &Get("LeftPlaylist"));
  Tap("LeftAddTrackBtn");
  EXPECT_EQ(pack->namePressedBtn, "LeftAddTrackBtn");
  EXPECT_NE(Node::Find("PopupOpenFile(Clone)"), nullptr);
}

TEST_F(ConsolePanelsTest, InfoButtonRunsTheTourFromClosedPanels) {
  Tap("Pads1Btn");
  Tap("InfoBtn");
  EXPECT_EQ(Open(), (Names{"Pads1Btn"})) << "the tour presents the first pad row";
  EXPECT_EQ(Get("TourLabel1").GetComponent<engine::Panel>()->alpha, 1);
  world.StepSeconds(4);
  EXPECT_EQ(Open(), (Names{"RightEffectsBtn"}));
  world.StepSeconds(6);
  EXPECT_EQ(Open(), Names{});
  EXPECT_EQ(Get("TourLabel3").GetComponent<engine::Panel>()->alpha, 0);
}

// The tour's last page comes with the page of our keyboard shortcuts, in the interface language,
// English where a language has no table.
TEST_F(ConsolePanelsTest, TheTourListsTheShortcutsBesideItsLastPage) {
  struct ResetLanguage {
    ~ResetLanguage() { engine::Localization::Reset(); }
  } resetLanguage;
  std::filesystem::create_directory_symlink(std::filesystem::path(TWINDECK_SOURCE_DIR) / "resources" / "Localization",
                                            std::filesystem::path(data.path()) / "Localization");
  engine::Localization::Reset();  // forget that the data folder had no tables
  auto shown = [](const char* name) { return Get(name).GetComponent<engine::Panel>()->alpha; };
  auto text = [] { return Get("TourText4").GetComponent<engine::Label>()->text; };
  for (const char* code : {"EN", "DE", "PL"}) {
    SCOPED_TRACE(code);
    engine::Localization::SetLanguage(code);
    Tap("InfoBtn");
    EXPECT_EQ(shown("TourLabel4"), 0) << "not with the first pages";
    world.StepSeconds(7.5);
    EXPECT_EQ(shown("TourLabel3"), 1);
    EXPECT_EQ(shown("TourLabel4"), 1);
    EXPECT_EQ(text(), engine::Localization::Find(code == std::string("PL") ? "EN" : code, "tour.keys").value_or("-"));
    world.StepSeconds(2.5);
    EXPECT_EQ(shown("TourLabel4"), 0) << "gone with the tour";
  }
  engine::Localization::SetLanguage("EN");
  world.Step();
  for (const char* keys :
       {"A / L sync", "1-5 / 6-0 loop", "Z X / N M jump", "C V / comma period jump", "Q W / O P nudge", "D / K tempo",
        "Ctrl+L music library", "Up and Down", "Page Up", "Shift+Left and Shift+Right load"})
    EXPECT_NE(text().find(keys), std::string::npos) << keys;
}

// The longest recording time the top bar shows, printed where its label sits, touches neither
// the record button, the info button nor the title.
TEST_F(ConsolePanelsTest, RecordingTimeFitsBetweenTheTitleAndTheTopButtons) {
  auto& label = *Get("RecTime").GetComponent<engine::Label>();
  label.text = "REC 59:59";
  const engine::Vec2 printed = label.PrintedSize();
  ASSERT_GT(printed.x, 0) << "no font";
  EXPECT_LE(printed.x, label.WorldRect().width) << "the text would be shrunk";
  const engine::Vec2 c = label.WorldRect().Center();
  const engine::Rect text{c.x - printed.x / 2, c.y - printed.y / 2, printed.x, printed.y};
  for (const char* name : {"RecBtn", "InfoBtn"}) {
    const auto* sprite = Get(name).GetComponent<engine::Sprite>();
    ASSERT_NE(sprite, nullptr) << name;
    EXPECT_TRUE(text.Intersect(sprite->WorldRect()).Empty()) << name;
  }
  const auto& title = *Get("Title").GetComponent<engine::Label>();
  const engine::Vec2 titleSize = title.PrintedSize();
  const engine::Vec2 tc = title.WorldRect().Center();
  EXPECT_LT(tc.x + titleSize.x / 2, text.x) << "the title";
}

// Samples the recorder had no room for are reported on screen, not only in the log.
TEST_F(ConsolePanelsTest, LostRecordingSamplesAreShownOnScreen) {
  auto& recorder = *Get("AudioListener").GetComponent<media::AudioListenerRecorder>();
  recorder.maxRecTime = 0;  // room for the margin only
  recorder.StartRecording();
  const std::vector<float> block(512, 0.1f);
  const size_t blocks = recorder.capacitySamples() / 512 + 2 * 44100 / 256;  // a second past the room
  for (size_t k = 0; k < blocks; ++k) recorder.Capture(block, 2);
  world.Step();
  const auto& result = *Get("SaveResult").GetComponent<engine::Label>();
  EXPECT_EQ(result.alpha, 1.0f);
  EXPECT_NE(result.text.find("misses 1"), std::string::npos) << result.text;
  // The message keeps clear of the mixer's controls (it once ran across the mute icons).
  const engine::Rect message = result.WorldRect();
  for (const char* control : {"OnVolumLeft", "OnVolumRight", "CrossFade", "CrossFadeText", "PresetBtn", "SynhBtn"})
    EXPECT_TRUE(SubtreeRect(Get(control)).Intersect(message).Empty()) << control;
  recorder.StopRecording();
}

TEST_F(ConsolePanelsTest, PrivacyButtonOfTheSettingsPanelOpensTheConsentWindow) {
  const std::string data = engine::Paths::DataPath();
  engine::Paths::SetDataPath(std::string(TWINDECK_SOURCE_DIR) + "/resources");  // the shipped policy texts
  engine::Localization::Reset();
  auto events = native::EventService::Register();
  world.Tap(Get("PrivacyBtn"));  // the panel is hidden: its buttons take no touch
  EXPECT_EQ(events->consent().window(), nullptr);
  world.Tap(Get("SettingsBtn"));
  world.Tap(Get("PrivacyBtn"));
  world.Step();
  EXPECT_NE(events->consent().window(), nullptr);
  engine::NativeClass::Unregister(native::EventService::kClassName);
  engine::Paths::SetDataPath(data);
  engine::Localization::Reset();
}

TEST_F(ConsolePanelsTest, BackKeyQuitsAtTheConsole) {
  EXPECT_FALSE(world.engine().QuitRequested());
  world.PressKey(engine::kBackKey);
  EXPECT_TRUE(world.engine().QuitRequested());
}

// The browser is modal: it draws and takes touches above every panel and pop-up, a tap beside
// it closes it (and reaches nothing under it), and the pick goes to the deck that opened it.
TEST_F(ConsolePanelsTest, TheBrowserIsModalAndKeepsItsDeck) {
  auto* pack = Get("UI Root").GetComponent<console::SoundPack>();
  auto* settings = Get("SettingsBtn").GetComponent<console::Settings>();
  Tap("Pads1Btn");
  Node& pad = *Get("Pads1").FindDescendant("Pad(Clone)");
  struct Under {
    std::string name;
    bool besideTheWindow;  // else the browser's window covers it
  };
  const Under unders[] = {{"Pad(Clone)", true},
                          {"LeftPlaylistBtn", true},
                          {"LeftAddTrackBtn", true},
                          {"SettingsBtn", false},
                          {"InfoBtn", false}};
  for (const Under& under : unders) {
    SCOPED_TRACE(under.name);
    Tap("RightAddTrackBtn");
    ASSERT_TRUE(console::SoundPack::BrowserOpen());
    world.Tap(under.name == "Pad(Clone)" ? pad : Get(under.name));
    world.StepSeconds(0.5);
    EXPECT_EQ(console::SoundPack::BrowserOpen(), !under.besideTheWindow) << "a tap beside it closes it";
    if (console::SoundPack::BrowserOpen()) Back();
    EXPECT_FALSE(pad.GetComponent<console::Pad>()->statePress);
    EXPECT_FALSE(settings->press);
    EXPECT_EQ(Get("TourBackdrop").GetComponent<engine::Sprite>()->alpha, 0);
    EXPECT_EQ(Open(), (Names{"Pads1Btn"}));
  }

  Tap("RightAddTrackBtn");
  Node* browser = Node::Find("PopupOpenFile(Clone)");
  ASSERT_NE(browser, nullptr);
  Button("LeftAddTrackBtn").OnClick();  // reached without a touch: still no second browser
  world.Step();
  int browsers = 0;
  for (const auto& child : Get("UI Root").children()) browsers += child->name == "PopupOpenFile(Clone)";
  EXPECT_EQ(browsers, 1);
  auto* dialog = browser->GetComponent<media::UIOpenFileDialogClassic>();
  dialog->filePath = "/music/intro.mp3";
  dialog->onFileSelected.Raise();
  world.StepSeconds(0.5);
  auto* right = Get("RightPlaylist").GetComponent<console::Playlist>();
  auto* left = Get("LeftPlaylist").GetComponent<console::Playlist>();
  EXPECT_EQ(console::MainControl::Entries(console::MainControl::GridOf(&right->node())).size(), 1u);
  EXPECT_TRUE(console::MainControl::Entries(console::MainControl::GridOf(&left->node())).empty());
  EXPECT_EQ(pack->pathLoadTrack, std::vector<std::string>{"/music/intro.mp3"});
}

// This console's data folder is empty: it says so on screen and in the log as it starts.
TEST_F(ConsolePanelsTest, ADataFolderWithoutSoundPacksSaysWhichAreMissing) {
  EXPECT_EQ(Get("Toast").GetComponent<engine::Panel>()->alpha, 1);
  EXPECT_EQ(Get("ToastText").GetComponent<engine::Label>()->text, "Sound packs missing: preset4-preset15, Oneshots");
  EXPECT_EQ(console::SoundPack::MissingPacks().size(), 13u);
  // The toast's box holds its whole text (a box narrower than the text looked like no box at all
  // where the text ran over an open playlist).
  const auto* text = Get("ToastText").GetComponent<engine::Label>();
  const engine::Rect box = Get("Toast").GetComponent<engine::Sprite>()->WorldRect();
  const engine::Vec2 printed = text->PrintedSize();
  const engine::Vec2 centre = text->WorldCenter();
  EXPECT_TRUE(box.Contains({centre.x - printed.x / 2, centre.y - printed.y / 2}));
  EXPECT_TRUE(box.Contains({centre.x + printed.x / 2, centre.y + printed.y / 2}));
}

TEST_F(ConsolePanelsTest, AFileThatCannotPlayIsToldOnScreenForAFewSeconds) {
  auto* pack = Get("UI Root").GetComponent<console::SoundPack>();
  auto* toast = Get("Toast").GetComponent<engine::Panel>();
  world.StepSeconds(6);  // past the message about the missing sound packs
  EXPECT_EQ(toast->alpha, 0);
  pack->fileFailed.Raise("noise.mp3 cannot be played");
  world.Step();
  EXPECT_EQ(toast->alpha, 1);
  EXPECT_EQ(Get("ToastText").GetComponent<engine::Label>()->text, "noise.mp3 cannot be played");
  world.StepSeconds(6);
  EXPECT_EQ(toast->alpha, 0);
}

// A picked file shows where it went: its deck's playlist opens scrolled to the new entry, which
// wears the "new" colour for a few seconds, and the toast names the file.
TEST_F(ConsolePanelsTest, APickedFileOpensItsPlaylistAtTheNewEntryAndIsNamed) {
  auto* pack = Get("UI Root").GetComponent<console::SoundPack>();
  auto* view = Get("LeftPlaylist").Child(0)->GetComponent<engine::ScrollView>();
  ASSERT_NE(view, nullptr);
  pack->namePressedBtn = "LeftAddTrackBtn";
  for (int i = 1; i <= 14; ++i) pack->AddLoadedFile(data.path() + "/missing/track " + std::to_string(i) + ".mp3");
  world.StepSeconds(0.5);
  EXPECT_EQ(Open(), Names{"LeftPlaylistBtn"});
  EXPECT_EQ(Get("ToastText").GetComponent<engine::Label>()->text,
            "Added track 14.mp3: tap it in the playlist to play it");
  const auto entries = console::MainControl::Entries(console::MainControl::GridOf(&Get("LeftPlaylist")));
  ASSERT_EQ(entries.size(), 14u);
  auto colour = [](console::TrackControl* entry) { return entry->GetComponent<engine::Widget>()->color; };
  EXPECT_EQ(colour(entries.back()), console::AddedFileNotice::kNewEntry);
  const engine::Rect shown = view->WorldViewRect();
  const engine::Rect last = entries.back()->GetComponent<engine::Widget>()->WorldRect();
  EXPECT_TRUE(shown.Contains(last.Center())) << "scrolled to the new entry";
  EXPECT_FALSE(shown.Contains(entries.front()->GetComponent<engine::Widget>()->WorldRect().Center()));

  world.StepSeconds(console::AddedFileNotice::kHighlightSeconds + 0.5);
  EXPECT_EQ(colour(entries.back()), console::MainControl::kNormal);
  EXPECT_EQ(Open(), Names{"LeftPlaylistBtn"}) << "the playlist stays open";
}

// The settings panel's small buttons stay clear of the captions of its big ones, and the
// follow-us column opens clear of the title; the privacy button speaks the interface language.
TEST_F(ConsolePanelsTest, SettingsPanelControlsNeverCoverEachOther) {
  Tap("SettingsBtn");
  const engine::Rect privacy = SubtreeRect(Get("PrivacyBtn"));
  for (const char* small : {"FollowUsBtn", "MicBtn"}) {
    const engine::Rect own = Get(small).GetComponent<engine::Widget>()->WorldRect();
    EXPECT_TRUE(own.Intersect(privacy).Empty()) << small;
    EXPECT_TRUE(own.Intersect(SubtreeRect(Get("ExitBtn"))).Empty()) << small;
  }
  Tap("FollowUsBtn");
  world.StepSeconds(1);
  const auto* title = Get("SettingsTitle").GetComponent<engine::Label>();
  const engine::Vec2 centre = title->WorldCenter();
  const engine::Vec2 ink = engine::FontCache::MeasureText(title->text, static_cast<float>(title->fontSize));
  const engine::Rect titleText{centre.x - ink.x / 2, centre.y - ink.y / 2, ink.x, ink.y};
  EXPECT_TRUE(SubtreeRect(Get("FollowUsColumn")).Intersect(titleText).Empty());

  // This console's data folder has no tables: the binding to the translated key is what shows.
  const auto* localized = Get("PrivacyText").GetComponent<engine::Localize>();
  ASSERT_NE(localized, nullptr);
  EXPECT_EQ(localized->key, "settings.privacy");
}

// Back closes what is on top before it quits, and a press released within the frame counts.
TEST_F(ConsolePanelsTest, BackKeyClosesSettingsAndTheTourBeforeItQuits) {
  auto* settings = Get("SettingsBtn").GetComponent<console::Settings>();
  Tap("SettingsBtn");
  ASSERT_TRUE(settings->press);
  Back();
  EXPECT_FALSE(settings->press);
  EXPECT_FALSE(world.engine().QuitRequested());

  Tap("InfoBtn");
  EXPECT_EQ(Open(), (Names{"Pads1Btn"}));
  Back();
  EXPECT_EQ(Open(), Names{}) << "the tour ends with its panel closed";
  EXPECT_EQ(Get("TourLabel1").GetComponent<engine::Panel>()->alpha, 0);
  EXPECT_EQ(Get("TourBackdrop").GetComponent<engine::Sprite>()->alpha, 0);
  EXPECT_FALSE(world.engine().QuitRequested());
  world.StepSeconds(10);
  EXPECT_EQ(Open(), Names{}) << "no step of the ended tour runs later";

  Back();
  EXPECT_TRUE(world.engine().QuitRequested());
}

TEST_F(ConsolePanelsTest, TourStartedTwiceLeavesNoPanelOpen) {
  Tap("InfoBtn");
  Tap("InfoBtn");
  world.StepSeconds(11);
  EXPECT_EQ(Open(), Names{});
  EXPECT_EQ(shell::BackButton::ActionCount(), 1u) << "only the quit action is left";
}

// The desktop keys: Space plays and pauses the deck touched last, Control or Command with O
// opens that deck's browser, Control with S saves a waiting recording, with = and - zooms. Each
// chord is typed within one frame, as a quick hand or xdotool types it.
TEST_F(ConsolePanelsTest, DesktopKeysActOnTheDeckTouchedLast) {
  auto chord = [this](engine::Key modifier, engine::Key key) {
    engine::Input::InjectKeyDown(modifier);
    engine::Input::InjectKeyDown(key);
    engine::Input::InjectKeyUp(key);
    engine::Input::InjectKeyUp(modifier);
    world.Step();
  };
  auto* right = Get("RightDisk").GetComponent<console::DiskControl>();
  auto* left = Get("LeftDisk").GetComponent<console::DiskControl>();
  world.PressKey(engine::Key::Space);
  EXPECT_TRUE(right->isPlaying) << "the right deck until one is touched";
  world.Tap(Get("LeftDisk"));
  world.PressKey(engine::Key::Space);
  EXPECT_TRUE(left->isPlaying);
  world.PressKey(engine::Key::Space);
  EXPECT_FALSE(left->isPlaying);
  EXPECT_TRUE(right->isPlaying);

  auto* pack = Get("UI Root").GetComponent<console::SoundPack>();
  for (const engine::Key modifier : {engine::Key::LeftControl, engine::Key::LeftCommand}) {
    chord(modifier, engine::Key::O);
    EXPECT_EQ(pack->namePressedBtn, "LeftAddTrackBtn");
    ASSERT_NE(Node::Find("PopupOpenFile(Clone)"), nullptr);
    world.PressKey(engine::Key::Space);
    EXPECT_FALSE(left->isPlaying) << "the open browser takes the keys";
    Back();
  }

  chord(engine::Key::RightControl, engine::Key::Equals);
  EXPECT_FLOAT_EQ(engine::UiCanvas::Zoom(), 1.1f);
  // Zoomed in, the arrow keys move the view over what the zoom crops (the top bar, say).
  world.PressKey(engine::Key::UpArrow);
  EXPECT_GT(engine::UiCanvas::Pan().y, 0);
  world.PressKey(engine::Key::LeftArrow);
  EXPECT_LT(engine::UiCanvas::Pan().x, 0);
  chord(engine::Key::LeftControl, engine::Key::Minus);
  chord(engine::Key::LeftControl, engine::Key::Minus);
  EXPECT_FLOAT_EQ(engine::UiCanvas::Zoom(), 0.9f);
  EXPECT_EQ(engine::UiCanvas::Pan(), (engine::Vec2{0, 0})) << "nothing cropped, nothing to pan";
  engine::UiCanvas::SetZoom(1);

  chord(engine::Key::LeftControl, engine::Key::Q);
  EXPECT_TRUE(world.engine().QuitRequested());
}

// With the console's own artwork and thirty named pad samples, a pad row open on screen; the
// picture is kept in the build folder for a look.
void LinkConsoleArtwork(const testing_support::TempArtwork& data) {
  namespace fs = std::filesystem;
  fs::create_directory_symlink(fs::path(TWINDECK_SOURCE_DIR) / "resources" / "Sprites",
                               fs::path(data.path()) / "Sprites");
}

TEST(ConsolePadsScreenshot, PadPanelOpenOverTheConsole) {
  namespace fs = std::filesystem;
  testing_support::TempArtwork data;
  LinkConsoleArtwork(data);
  fs::create_directories(fs::path(data.path()) / "Snd" / "Oneshots");
  const char* names[] = {"Kick", "Snare", "Clap", "Hat", "Rim", "Tom", "Crash", "Stab", "Vox", "Laser"};
  for (int i = 0; i < 30; ++i) {
    const std::string name = (i < 9 ? "0" : "") + std::to_string(i + 1) + " " + names[i % 10] + ".wav";
    std::ofstream(fs::path(data.path()) / "Snd" / "Oneshots" / name, std::ios::binary)
        << testing_support::ConsoleWorld::WavBytes(0.05);
  }
  engine::SettingsStore::DeleteAll();
  testing_support::UiWorld world;
  if (!world.ui().hasScreen()) GTEST_SKIP() << "no offscreen video driver";
  engine::AudioSystemOptions audio;
  audio.mode = engine::AudioDeviceMode::Manual;
  world.engine().AddSystem(std::make_unique<engine::AudioSystem>(audio));
  world.Load(app::BuildConsoleScene, "Console");
  world.Step(2);
  world.Tap(Get("Pads1Btn"));
  world.StepSeconds(0.6);

  Node& first = *Get("Pads1").Child(1);  // child 0 is the panel's frame
  ASSERT_NE(first.GetComponent<console::Pad>(), nullptr);
  EXPECT_EQ(first.GetComponentInChildren<engine::Label>()->text, "01 Kick");
  const engine::Vec2 at = testing_support::UiWorld::CenterOf(first) + engine::Vec2{0, 20};
  const engine::Rgba8 idle = world.PixelAt(at);
  world.PressAt(at);
  const engine::Rgba8 pressed = world.PixelAt(at);
  // Grey while idle, cyan while held.
  EXPECT_LT(idle.b - idle.r, 20);
  EXPECT_GT(pressed.b - pressed.r, 40) << "the pressed pad lights up";
  world.ReleaseAt(at);
  world.StepSeconds(0.3);
  EXPECT_TRUE(world.ui().SaveScreenshot(std::string(TWINDECK_BINARY_DIR) + "/console_pads_open.png"));
}

// The record itself stays still while its platter turns; the label and rim markers ride on the
// platter node and show its angle on screen.
TEST(ConsolePlatterScreenshot, MarkersShowThePlattersAngle) {
  testing_support::TempArtwork data;
  LinkConsoleArtwork(data);
  engine::SettingsStore::DeleteAll();
  testing_support::UiWorld world;
  if (!world.ui().hasScreen()) GTEST_SKIP() << "no offscreen video driver";
  world.Load(app::BuildConsoleScene, "Console");
  world.Step(2);
  struct Case {
    float degrees;
    engine::Vec2 direction;  // of the markers from the spindle (UI space, y up)
  };
  const Case cases[] = {{0, {0, 1}}, {90, {-1, 0}}, {-135, {0.7071f, -0.7071f}}};
  for (const char* side : {"Left", "Right"}) {
    Node& disk = Get(std::string(side) + "Disk");
    const engine::Vec2 centre = disk.WorldPosition();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(side) + " at " + std::to_string(c.degrees));
      disk.localRotation = c.degrees;
      world.Step(2);
      // Rim marker at 154 design pixels, label marker at 47.5; the same radii a quarter turn on.
      const engine::Vec2 across{-c.direction.y, c.direction.x};
      for (float radius : {154.4f, 47.5f}) {
        const engine::Rgba8 on = world.PixelAt(centre + c.direction * radius);
        const engine::Rgba8 off = world.PixelAt(centre + across * radius);
        EXPECT_GT(on.r + on.g + on.b, 450) << "marker at radius " << radius;
        EXPECT_LT(off.r + off.g + off.b, 300) << "no marker a quarter turn on, radius " << radius;
      }
    }
  }
}

}  // namespace
