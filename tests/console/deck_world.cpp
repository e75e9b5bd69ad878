/*
 * Builds a small console for tests: a UI root with the sound pack, main control and crossfader,
 * and two decks wired to each other. The constructor sets up audio and a temporary settings store,
 * Build creates the nodes and fills the first preset with silent clips, and the remaining helpers
 * act on the result. Build must therefore run before PlaySong or Pitch.
 */
#include "deck_world.h"

#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio_system.h"
#include "engine/audio/mixer_params.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "engine/ui/circle_collider.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_root.h"

namespace console_tests {
namespace {

engine::EngineOptions WindowOptions(const DeckWorldOptions& o) {
  auto options = testing_support::World::HeadlessOptions();
  options.windowWidth = o.windowWidth;
  options.windowHeight = o.windowHeight;
  return options;
}

}  // namespace

// The base class is built from the parameter o, because the options member is not initialized
// until the base is complete.
DeckWorld::DeckWorld(DeckWorldOptions o) : UiWorld(WindowOptions(o)), options(o) {
  engine::AudioSystemOptions audio;
  audio.mode = engine::AudioDeviceMode::Manual;
  engine().AddSystem(std::make_unique<engine::AudioSystem>(audio));
  std::string pattern = (std::filesystem::temp_directory_path() / "twindeck-deck-XXXXXX").string();
  if (const char* dir = mkdtemp(pattern.data())) folder_ = dir;
  engine::SettingsStore::Open(folder_ + "/settings.db");
}

// The store is closed before its folder is deleted. Passing an error code keeps remove_all from
// throwing out of the destructor, and an empty folder_ means there is nothing to delete.
DeckWorld::~DeckWorld() {
  engine::SettingsStore::Close();
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

void DeckWorld::Build() {
  Load([this] {
    engine::Node& uiRoot = engine::Node::Create("UI Root");
    uiRoot.AddComponent<engine::UiRoot>();
    pack = &uiRoot.AddComponent<console::SoundPack>();
    main = &uiRoot.AddComponent<console::MainControl>();

    auto& background = engine::Node::Create("MainBackground", &uiRoot).AddComponent<engine::Sprite>();
    background.SetSize(options.backgroundWidth, options.backgroundHeight);
    background.depth = -10;

    engine::Node& cross = engine::Node::Create("CrossFade", &uiRoot);
    cross.localPosition = {0, -300};
    cross.AddComponent<engine::Widget>().SetSize(300, 20);
    crossFade = &cross.AddComponent<engine::Slider>();
    crossFade->SetValueSilently(0.5f);

    BuildDeck(uiRoot, right, false);
    BuildDeck(uiRoot, left, true);
    // The decks are linked only after both are built, since each control needs the other deck's
    // disk node.
    right.control->anotherDisk = left.disk;
    left.control->anotherDisk = right.disk;
  });
  // The library found no packaged songs: give it tiny silent ones.
  auto& slot = pack->presets[0];
  slot.clear();
  // A low rate keeps the clips small: a 10-second mono song takes 10000 samples.
  const int rate = 1000;
  for (int i = 0; i < options.songCount; ++i)
    slot.push_back(engine::SoundClip::Create("song" + std::to_string(i),
                                             static_cast<size_t>(options.songSeconds * rate), 1, rate));
  // songs points at the preset's own list, not a copy, so later changes to that list show through
  // it. nameTrack is rebuilt in the same order, so one index picks both a clip and its name.
  pack->songs = &slot;
  pack->nameTrack.clear();
  for (const auto& clip : slot) pack->nameTrack.push_back(clip->name());
}

// Creates one deck's nodes under its own panel and stores pointers to them in deck. Both decks
// share this code and differ in horizontal position, mixer group and side flags.
void DeckWorld::BuildDeck(engine::Node& uiRoot, DeckParts& deck, bool isLeft) {
  const std::string side = isLeft ? "Left" : "Right";
  // Platters centred on the scratch lines of a 1280-pixel screen (0.185 and 0.816 of its width).
  const float x = (isLeft ? 0.185f : 0.816f) * engine::UiCanvas::Size().x - engine::UiCanvas::Size().x / 2;
  engine::Node& panel = engine::Node::Create(side + "Deck", &uiRoot);

  deck.disk = &engine::Node::Create(side + "Disk", &panel);
  // With a canvas 1280 wide, x is 0.185 * 1280 - 640 = -403.2 for the left deck and 404.48 for the
  // right, measured from the centre.
  deck.disk->localPosition = {x, 0};
  deck.disk->AddComponent<engine::Sprite>().SetSize(300, 300);
  // Half the sprite's 300, so the touch area is the round platter without the square's corners.
  deck.disk->AddComponent<engine::CircleCollider>().radius = 150;
  deck.voice = &deck.disk->AddComponent<engine::AudioVoice>();

  deck.needle = &engine::Node::Create(side + "Needle", &panel);
  engine::Node& loopNode = engine::Node::Create("LoopBtn", &panel);
  loopNode.localPosition = {x, 250};
  loopNode.AddComponent<engine::Sprite>().SetSize(40, 40);
  deck.loop = &loopNode.AddComponent<console::ButtonsControl>();
  deck.loop->disk = deck.disk;

  deck.control = &deck.disk->AddComponent<console::DiskControl>();
  deck.control->root = &uiRoot;
  deck.control->loopBtn = &loopNode;
  deck.control->needle = deck.needle;
  deck.control->mixer = engine::MixerGroup(isLeft ? engine::MixerParams::kLeftGroup : engine::MixerParams::kRightGroup);
  // The side is stored in two codings: 1 or -1 here, 1 or 0 in isLeft. Both must agree.
  deck.control->leftOrRight = isLeft ? 1 : -1;
  deck.control->isLeft = isLeft ? 1 : 0;

  engine::Node& iconNode = engine::Node::Create("OnVolum" + side, &panel);
  iconNode.localPosition = {x, -250};
  deck.icon = &iconNode.AddComponent<engine::Sprite>();
  deck.icon->SetSize(40, 40);
  deck.iconButton = &iconNode.AddComponent<engine::Button>();

  engine::Node& volumeNode = engine::Node::Create(side + "Volume", &panel);
  volumeNode.localPosition = {x + 100, -250};
  volumeNode.AddComponent<engine::Widget>().SetSize(120, 20);
  deck.volume = &volumeNode.AddComponent<engine::Slider>();
  deck.volume->SetValueSilently(options.volumeSliderStart);
  deck.regul = &volumeNode.AddComponent<console::RegulValue>();
  deck.regul->NameDisk = isLeft ? console::Sel::Left : console::Sel::Right;
  // The volume control gets the same voice that sits on the disk node, so it acts on what PlaySong
  // starts.
  deck.regul->Vinils = deck.voice;
}

// Reads the pitch from the deck's own mixer group. The result is -1 if GetFloat leaves value
// unwritten.
float DeckWorld::Pitch(const DeckParts& deck) {
  float value = -1;
  deck.control->mixer.GetFloat("Pitch", value);
  return value;
}

// Starts the song at the given index, counted from 0 and not range-checked, from the given second.
// The clip is set before the time because the time is a position within that clip, and PlayDisk
// comes last so that it finds the voice and curSong ready.
void DeckWorld::PlaySong(DeckParts& deck, int position, double seconds) {
  deck.voice->SetClip((*pack->songs)[position]);
  deck.control->curSong = position;
  deck.voice->SetTime(seconds);
  main->PlayDisk(deck.disk, deck.voice);
}

// Flips y before converting, because the two coordinate systems count it from opposite window
// edges: in a window 720 high, 700 becomes 20.
engine::Vec2 DeckWorld::ScreenToUi(engine::Vec2 screen) {
  return engine::UiCanvas::WindowToUi({screen.x, engine::UiCanvas::WindowHeight() - screen.y});
}

}  // namespace console_tests
