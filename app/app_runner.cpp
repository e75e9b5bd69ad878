/*
 * Turns a command line into one run of the app and its exit status. ParseCommandLine fills
 * AppOptions, CheckDataFolder refuses a local folder without the configuration files, and RunApp
 * puts the paths in force, opens the log and the settings store, registers the plugins and runs
 * the engine inside a scope of its own. The order matters: path overrides come before the files
 * opened under them, plugins before the first scene, and on a normal end the engine is gone before
 * analytics and the store close.
 */
#include "app/app_runner.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "app/plugins/plugin_list.h"
#include "app/scenes/scene_table.h"
#include "app/stored_audio_output.h"
#include "console/deck_tempo.h"
#include "engine/audio/audio_system.h"
#include "engine/content/content_cache.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"
#include "engine/web/http_request.h"
#include "engine/web/web_system.h"
#include "framework/velto_logger_console.h"
#include "framework/velto_parse_json_config.h"
#include "native/analytics_service.h"
#include "native/event_service.h"

#ifndef TWINDECK_VERSION
#define TWINDECK_VERSION "0.0.0"
#endif

namespace app {

// CLI11 binds most options by reference and writes them straight into options, so an option left
// out keeps the struct's default. Size, fixedDt, frames, seconds and audioOutFormat go to locals
// first because they are converted or tested after parsing. Going on is -1, since 0 is already the
// status of a run that stops after printing its help.
int ParseCommandLine(int argc, char** argv, AppOptions& options) {
  CLI::App cli{"Twin Deck: a two-deck DJ console"};
  cli.set_version_flag("--version", std::string("twindeck ") + TWINDECK_VERSION);
  auto& e = options.engine;
  std::string size;
  bool fixedDt = false;
  long frames = 0;
  double seconds = 0;
  cli.add_option("--data", options.dataPath, "Read-only data folder (default: the build's data/)");
  cli.add_option("--persistent", options.persistentPath, "Folder for settings, log and recordings");
  cli.add_option("--cache", options.cachePath, "Content cache folder (default: $XDG_CACHE_HOME/twindeck)");
  cli.add_option("--stall-limit", options.stallSeconds,
                 "Seconds a download may go without progress before it ends with an error (default 30)")
      ->check(CLI::Range(1, 3600));
  cli.add_flag("--headless", e.headless, "No window and no sound card: offscreen video, null audio device");
  cli.add_flag("--fixed-dt", fixedDt, "Advance time by exactly one 1/60 s frame per frame (repeatable runs)");
  cli.add_option("--frames", frames, "Quit after this many frames")->check(CLI::PositiveNumber);
  cli.add_option("--seconds", seconds, "Quit after this many seconds of frame time")->check(CLI::PositiveNumber);
  cli.add_option("--size", size, "Window size WxH (default 1280x720)");
  cli.add_flag("--fullscreen", e.fullscreen, "Start in full screen");
  cli.add_option("--renderer", e.renderer,
                 "auto (default: SDL's software renderer where GL would rasterise on the CPU, else GL), software "
                 "or opengl")
      ->check(CLI::IsMember({"auto", "software", "opengl"}));
  cli.add_option("--audio-buffer", e.audioBufferFrames, "Audio buffer in frames (default 256)")
      ->check(CLI::Range(32, 8192));
  cli.add_option("--audio", e.audioBackend,
                 "Audio output: sdl (default), two-devices (the headphones on a second sound card), jack (a JACK "
                 "client with master_L/R and cue_L/R ports) or null; without it, the output mode of the settings "
                 "panel")
      ->check(CLI::IsMember({"sdl", "two-devices", "jack", "null"}));
  std::string audioOutFormat = "int32";
  cli.add_option("--audio-out", e.audioOutPath,
                 "Also write the master output to this WAV file (32-bit integer PCM, which every WAV reader takes)");
  cli.add_option("--audio-out-format", audioOutFormat,
                 "Samples of --audio-out: int32 (default: 32-bit integer PCM) or float (32-bit floats exactly as "
                 "rendered, beyond full scale too)")
      ->check(CLI::IsMember({"int32", "float"}));
  cli.add_option("--cue-out", e.cueOutPath,
                 "Also write the headphones' cue signal to this WAV file (same sample format as --audio-out)");
  cli.add_option("--script", e.scriptPath, "Play timed input actions from this file");
  cli.add_option("--screenshot", e.screenshotPath, "Save the last frame to this PNG at exit");
  cli.add_option("--scene", options.firstScene, "Start with this scene of the build list");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& err) {
    // CLI11 also throws for --help and --version. Its exit prints the text or the error and
    // returns 0 for those two, a nonzero code for a real error.
    return cli.exit(err);
  }
  if (fixedDt) e.fixedFrameSeconds = 1.0 / 60.0;
  e.audioOutFloat = audioOutFormat == "float";
  // Both are 0 when not given, and PositiveNumber refuses 0 or less, so the defaults in the engine
  // options stay untouched without these options.
  if (frames > 0) e.maxFrames = frames;
  if (seconds > 0) e.maxSeconds = seconds;
  if (!size.empty()) {
    std::smatch m;
    // The whole text must match: 1280x720 gives m[1] 1280 and m[2] 720, while 1280x720p or 9x720
    // stops with status 2. With at most five digits, 99999 is the largest number std::stoi meets,
    // so it cannot overflow an int.
    if (!std::regex_match(size, m, std::regex(R"((\d{2,5})x(\d{2,5}))"))) {
      std::fprintf(stderr, "--size wants WxH, for example 1280x720\n");
      return 2;
    }
    e.windowWidth = std::stoi(m[1]);
    e.windowHeight = std::stoi(m[2]);
  }
  return -1;
}

void InstallSystems(engine::Engine& engine) {
  engine.AddSystem(std::make_unique<engine::UiSystem>());
  engine.AddSystem(std::make_unique<engine::WebSystem>());
  engine.AddSystem(std::make_unique<engine::AudioSystem>());
}

// The data folder holds the project configuration every run starts from; without it the run
// would only show a black screen, so it stops at once with one clear message: 2 for a path that
// is no folder (bad usage), the configuration's reading-error status for a missing file. A data
// folder at an address is fetched: the configuration reader reports what fails there.
int CheckDataFolder(const std::string& path) {
  if (path.find("://") != std::string::npos) return 0;
  std::error_code ec;
  const std::filesystem::path folder(path);
  if (!std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "twindeck: the data folder %s is not a folder\n", path.c_str());
    return 2;
  }
  // The first missing file is named and ends the check. symlink_status looks at the link and not
  // at its target, so a link pointing nowhere counts as present and passes on to the reader.
  for (const char* name :
       {framework::VeltoParseJsonConfig::kBuildsFile, framework::VeltoParseJsonConfig::kProjectFile}) {
    // Only whether it is there: what stands there is the configuration reader's to judge.
    if (std::filesystem::exists(std::filesystem::symlink_status(folder / name, ec))) continue;
    std::fprintf(stderr, "twindeck: the data folder %s is not a Twin Deck data folder (it holds no %s)\n", path.c_str(),
                 name);
    return framework::VeltoParseJsonConfig::kConfigurationExitStatus;
  }
  return 0;
}

int RunApp(const AppOptions& options) {
  if (!options.dataPath.empty()) engine::Paths::SetDataPath(options.dataPath);
  // Reads the path back from Paths, so the default folder is checked just like a given one. The
  // log is not open at this point, so the message has to go to stderr.
  if (const int status = CheckDataFolder(engine::Paths::DataPath())) return status;
  if (!options.persistentPath.empty()) engine::Paths::SetPersistentDataPath(options.persistentPath);
  if (!options.cachePath.empty()) engine::ContentCache::SetRoot(options.cachePath);
  if (options.stallSeconds > 0) engine::HttpRequest::SetDefaultStallSeconds(options.stallSeconds);
  // Needs the persistent folder set above: opened earlier, the log would land in the default
  // folder even when --persistent names another.
  engine::Log::OpenFile(engine::Paths::PersistentDataPath());
  engine::Log::Info(std::string("Twin Deck ") + TWINDECK_VERSION + " starting; data " + engine::Paths::DataPath() +
                    ", persistent " + engine::Paths::PersistentDataPath());

  engine::SettingsStore::Open(engine::SettingsStore::DefaultPath());
  console::DeckTempo::SetCacheFolder(engine::Paths::PersistentDataPath());
  // Before any worker thread logs: the console's tap joins the log once, here.
  framework::VeltoLoggerConsole::InstallLogTap();
  RegisterPlugins();
  // Declared outside the engine's scope, so that on a normal end it is still running while the
  // engine and its scenes are destroyed.
  native::AnalyticsService analytics;
  analytics.Start();

  // Stays 2 unless the first scene loads and the engine runs, so a scene that fails to load ends
  // the run with 2.
  int status = 2;
  {
    // A copy, because options is const and the stored output choice is merged in before the engine
    // is built from it.
    engine::EngineOptions engineOptions = options.engine;
    ApplyStoredAudioOutput(engineOptions);
    engine::Engine engine(engineOptions);
    InstallSystems(engine);
    // A master output file that cannot be written is bad usage: nothing would land where asked.
    const auto* audio = engine.GetSystem<engine::AudioSystem>();
    // Both output files are checked before any scene loads, so a path that cannot be written stops
    // the run early. The pointer test covers an engine without an AudioSystem.
    if (audio && !audio->outputFileReady()) {
      std::fprintf(stderr, "--audio-out: cannot write %s\n", options.engine.audioOutPath.c_str());
      engine::SettingsStore::Close();
      return 2;
    }
    if (audio && !audio->cueFileReady()) {
      std::fprintf(stderr, "--cue-out: cannot write %s\n", options.engine.cueOutPath.c_str());
      engine::SettingsStore::Close();
      return 2;
    }
    // The desktop stand-in for the phone's events library, reached through the native-class seam.
    native::EventService::Register();
    // LoadScene(0) below picks by position in this list, so the list has to be set first.
    engine::SceneManager::SetBuildList(BuildSceneList());
    engine::SceneManager::sceneLoaded.SubscribeForever(
        [](const std::string& name, int) { engine::Log::Info("Scene '" + name + "' opened"); });
    const bool loaded = options.firstScene.empty() ? engine::SceneManager::LoadScene(0)
                                                   : engine::SceneManager::LoadScene(options.firstScene);
    if (loaded) status = engine.Run();
    // The output file is complete only once the audio has stopped: a file that misses samples
    // is a failed run.
    if (auto* audio = engine.GetSystem<engine::AudioSystem>()) {
      audio->Shutdown();
      // A write failure only replaces a success: if the run already ended with another status,
      // that one is kept.
      if (audio->outputFileFailed() && status == 0) {
        engine::Log::Error("--audio-out: " + audio->outputPath() + " could not be written completely");
        status = 2;
      }
      if (audio->cueFileFailed() && status == 0) {
        engine::Log::Error("--cue-out: " + audio->cuePath() + " could not be written completely");
        status = 2;
      }
    }
  }
  engine::NativeClass::Unregister(native::EventService::kClassName);
  // The stores close after the scenes are gone, so their last writes still land in the files.
  analytics.Stop();
  engine::SettingsStore::Close();
  engine::Log::Info("Twin Deck quits with status " + std::to_string(status));
  return status;
}

}  // namespace app
