/*
 * Sets up a temporary data folder with generated songs, builds a two-deck console scene over it
 * and records the warnings logged meanwhile. The constructor prepares files, paths, settings and
 * log capture; Build must follow before the scene pointers are used, since they stay null until
 * then. The data path, settings store and log sink belong to the process, not to one world, so the
 * destructor puts them back or closes them, and two worlds should not be alive at once.
 */
#include "support/console_fixture.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/store/settings_store.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "engine/web/web_system.h"

namespace fs = std::filesystem;

namespace testing_support {
namespace {

// Writes the lowest byte first, as WAV headers need: 0x1234 in two bytes comes out as 34 12.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The log notification is raised on whichever thread logs, so it is subscribed once for the
// process and never changed again; the world being run takes its lines under a lock.
std::mutex g_logMutex;
// Null while no world is capturing; the subscriber then drops the line. Read and written only
// under g_logMutex.
std::vector<std::string>* g_logSink = nullptr;

// The static initialiser subscribes on the first call only; later calls just swap the sink, so
// lines are not recorded twice however many worlds a process runs.
void CaptureWarnings(std::vector<std::string>* sink) {
  static const bool subscribed = [] {
    engine::Log::messageReceived.SubscribeForever(
        [](const std::string& text, const std::string&, engine::LogLevel level) {
          std::lock_guard<std::mutex> lock(g_logMutex);
          if (g_logSink && level != engine::LogLevel::Info) g_logSink->push_back(text);
        });
    return true;
  }();
  (void)subscribed;
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_logSink = sink;
}

std::vector<std::string>& WarningStore() {
  static std::vector<std::string> lines;
  return lines;
}

engine::NodeTemplate EntryTemplate(const std::string& name) {
  return {name, [](engine::Node& entry) {
            entry.AddComponent<engine::Sprite>();
            entry.AddComponent<engine::BoxCollider>();
            entry.AddComponent<console::TrackControl>();
            engine::Node::Create("Label", &entry).AddComponent<engine::Label>();
          }};
}

// The disk is null for buttons that serve the whole console rather than one deck; those get their
// targets through the dopObj fields in Build.
console::ButtonsControl& AddButton(const std::string& name, engine::Node& parent, engine::Node* root,
                                   engine::Node* disk) {
  engine::Node& node = engine::Node::Create(name, &parent);
  node.AddComponent<engine::Sprite>().SetSize(40, 40);
  auto& button = node.AddComponent<console::ButtonsControl>();
  button.root = root;
  button.disk = disk;
  button.on = name + " on";
  button.off = name + " off";
  return button;
}

}  // namespace

std::string ConsoleDeck::ClipName() const { return voice && voice->clip() ? voice->clip()->name() : std::string(); }

std::string ConsoleWorld::WavBytes(double seconds, int rate) {
  const auto frames = static_cast<uint32_t>(seconds * rate);
  std::string out = "RIFF";
  // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36. With 0.25 s at
  // 8000 Hz there are 2000 frames, 4000 data bytes and a size field of 4036.
  PutLe(out, 36 + frames * 2, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, rate, 4);
  PutLe(out, rate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto sample = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440.0 * i / rate));
    // The unsigned cast keeps the two's complement bits, so -2 is stored as FE FF.
    PutLe(out, static_cast<uint16_t>(sample), 2);
  }
  return out;
}

ConsoleWorld::ConsoleWorld(ConsoleOptions o) : options(o) {
  engine().AddSystem(std::make_unique<engine::WebSystem>());
  std::string pattern = (fs::temp_directory_path() / "twindeck-console-XXXXXX").string();
  // mkdtemp replaces the X characters inside the string itself, which is why the pattern is a
  // mutable local and each world gets its own folder.
  if (const char* dir = mkdtemp(pattern.data())) folder_ = dir;
  // Saved before the override so that the destructor can restore it for whatever runs next in the
  // process.
  previousDataPath_ = engine::Paths::DataPath();
  engine::Paths::SetDataPath(folder_ + "/data");
  for (int preset = 1; preset <= 12; ++preset) {
    const fs::path dir = fs::path(folder_) / "data" / console::SoundPack::PresetFolder(preset);
    fs::create_directories(dir);
    // File names carry the loop's preset number, while the folder name comes from PresetFolder.
    // With default options preset 1 gets p1-song0 to p1-song5.
    for (int i = 0; i < options.presetSongs[preset - 1]; ++i)
      std::ofstream(dir / ("p" + std::to_string(preset) + "-song" + std::to_string(i) + ".wav"), std::ios::binary)
          << WavBytes(options.songSeconds);
  }
  const fs::path oneshots = fs::path(folder_) / "data" / "Snd" / "Oneshots";
  fs::create_directories(oneshots);
  for (int i = 0; i < options.padSamples; ++i)
    std::ofstream(oneshots / ("shot" + std::to_string(i) + ".wav"), std::ios::binary) << WavBytes(0.05);
  engine::SettingsStore::Open(folder_ + "/settings.db");
  // The store is static and outlives each world, so lines left by an earlier one are cleared
  // before capture begins.
  ClearWarnings();
  CaptureWarnings(&WarningStore());
}

// Order matters: capture stops first so teardown lines are not recorded, and scenes unload while
// the settings store and data folder still exist.
ConsoleWorld::~ConsoleWorld() {
  CaptureWarnings(nullptr);
  engine::SceneManager::UnloadAll();
  engine::SettingsStore::Close();
  engine::Paths::SetDataPath(previousDataPath_);
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

void ConsoleWorld::Build() {
  Load([this] {
    engine::Node& uiRoot = engine::Node::Create("UI Root");
    pack = &uiRoot.AddComponent<console::SoundPack>();
    main = &uiRoot.AddComponent<console::MainControl>();

    engine::Node::Create("MainBackground", &uiRoot).AddComponent<engine::Sprite>().SetSize(1280, 720);

    engine::Node& cross = engine::Node::Create("CrossFade", &uiRoot);
    cross.AddComponent<engine::Widget>().SetSize(300, 20);
    crossFade = &cross.AddComponent<engine::Slider>();
    crossFade->SetValueSilently(0.5f);

    BuildDeck(uiRoot, right, false);
    BuildDeck(uiRoot, left, true);
    // The decks refer to each other's platter, so the links wait until both have been built.
    right.control->anotherDisk = left.disk;
    left.control->anotherDisk = right.disk;

    pads = &engine::Node::Create("Pads", &uiRoot);
    for (int i = 0; i < options.padSamples; ++i) {
      engine::Node& pad = engine::Node::Create("Pad(Clone)", pads);
      pad.AddComponent<engine::AudioVoice>();
      pad.AddComponent<TestPad>().padNum = i;
    }

    // Here the extra objects are the two playlist panels and the pad row; the synh and automix
    // buttons take the platters instead, right before left.
    preset = &AddButton("PresetBtn", uiRoot, &uiRoot, nullptr);
    preset->dopObj1 = right.playlistPanel;
    preset->dopObj2 = left.playlistPanel;
    preset->dopObj3 = pads;
    synh = &AddButton("SynhBtn", uiRoot, &uiRoot, nullptr);
    synh->dopObj1 = right.disk;
    synh->dopObj2 = left.disk;
    automix = &AddButton("AutomixBtn", uiRoot, &uiRoot, nullptr);
    automix->dopObj1 = right.disk;
    automix->dopObj2 = left.disk;

    watch = &engine::Node::Create("Watch", &uiRoot).AddComponent<console::WatchControl>();
    watch->playL = left.play;
    watch->nextL = left.next;
    watch->prevL = left.prev;
    watch->playR = right.play;
    watch->nextR = right.next;
    watch->prevR = right.prev;
    watch->synh = synh;
    watch->crossFade = crossFade;

    pack->RightAddTrackBtn = right.playlist;
    pack->LeftAddTrackBtn = left.playlist;
  });
  Step(1);
}

// Creation order is part of the contract: it fixes the child indices of the platter, needle,
// transport and playlist under the panel, so new nodes belong after these.
void ConsoleWorld::BuildDeck(engine::Node& uiRoot, ConsoleDeck& deck, bool isLeft) {
  const std::string side = isLeft ? "Left" : "Right";
  deck.panel = &engine::Node::Create(side + "Deck", &uiRoot);

  deck.disk = &engine::Node::Create(side + "Disk", deck.panel);
  deck.voice = &deck.disk->AddComponent<engine::AudioVoice>();
  deck.control = &deck.disk->AddComponent<console::DiskControl>();
  deck.control->root = &uiRoot;
  // The two components encode the side differently: the right deck is -1 here but 0 in the
  // playlist's field of the same name.
  deck.control->leftOrRight = isLeft ? 1 : -1;
  deck.control->isLeft = isLeft ? 1 : 0;

  engine::Node& needle = engine::Node::Create(side + "Needle", deck.panel);
  deck.control->needle = &needle;

  engine::Node& transport = engine::Node::Create(side + "Transport", deck.panel);
  deck.play = &AddButton("PlayBtn", transport, &uiRoot, deck.disk);
  deck.stop = &AddButton("StopBtn", transport, &uiRoot, deck.disk);
  deck.prev = &AddButton("PrevBtn", transport, &uiRoot, deck.disk);
  deck.next = &AddButton("NextBtn", transport, &uiRoot, deck.disk);
  deck.loop = &AddButton("LoopBtn", transport, &uiRoot, deck.disk);
  deck.control->loopBtn = &deck.loop->node();

  deck.playlistPanel = &engine::Node::Create(side + "Playlist", deck.panel);
  deck.playlistPanel->AddComponent<engine::Sprite>();
  engine::Node& scroll = engine::Node::Create("Scroll", deck.playlistPanel);
  scroll.AddComponent<engine::ScrollView>();
  deck.grid = &engine::Node::Create("Grid", &scroll);
  deck.grid->AddComponent<engine::Grid>();
  deck.playlist = &deck.playlistPanel->AddComponent<console::Playlist>();
  deck.playlist->leftOrRight = isLeft ? 1 : 0;
  // Different node names let a test tell built-in entries from those added from device files.
  deck.playlist->builtInTemplate = EntryTemplate("Track");
  deck.playlist->addedFileTemplate = EntryTemplate("LoadedTrack");
}

std::vector<std::string> ConsoleWorld::Warnings() const {
  std::lock_guard<std::mutex> lock(g_logMutex);
  // The copy is made before the lock is released, so callers can walk it while other threads go on
  // logging.
  return WarningStore();
}

void ConsoleWorld::ClearWarnings() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  WarningStore().clear();
}

std::string ConsoleWorld::WriteFile(const std::string& name, const std::string& bytes) {
  // Sits beside the data folder but inside the temporary one, so the destructor removes it too.
  // The name may contain subfolders; they are created as needed.
  const fs::path path = fs::path(folder_) / "device" / name;
  fs::create_directories(path.parent_path());
  // The stream is a temporary and closes at the end of the statement, so the bytes are flushed
  // before the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

std::string ConsoleWorld::WriteWav(const std::string& name, double seconds) {
  return WriteFile(name, WavBytes(seconds));
}

}  // namespace testing_support
