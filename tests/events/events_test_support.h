#pragma once
// Shared pieces of the events tests: the log lines written meanwhile, and a world with a
// recording "com.qtx.events.Event" behind this build's bridge member.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/json/json_value.h"
#include "engine/native/native_class.h"
#include "engine/native/native_messages.h"
#include "engine/store/settings_store.h"
#include "events/linux_bridge.h"
#include "events/native_bridge.h"
#include "events/today.h"
#include "events/velto_events.h"
#include "framework/velto_network.h"
#include "framework/velto_parse_json_config.h"
#include "support/recording_native_class.h"
#include "support/velto_config_files.h"
#include "support/world.h"

namespace events_tests {

struct LogLine {
  engine::LogLevel level;
  std::string text;
};

class LogCapture {
 public:
  LogCapture() {
    engine::Log::SetEchoToStderr(false);
    handle_ = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel level) {
          lines.push_back({level, text});
        });
  }
  ~LogCapture() { handle_.Reset(); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
  }
  int Count(engine::LogLevel level) const {
    int n = 0;
    for (const auto& l : lines) n += l.level == level;
    return n;
  }
  bool Has(const std::string& text) const {
    for (const auto& l : lines)
      if (l.text == text) return true;
    return false;
  }
  void Clear() { lines.clear(); }

  std::vector<LogLine> lines;

 private:
  engine::Subscription handle_;
};

// A data folder with the shipped configuration, the project file edited by `editProject` (by
// default without "auto_interstitial_scenes").
class ConfigFolder {
 public:
  using Edit = std::function<void(engine::JsonValue& project)>;
  static void WithoutSceneList(engine::JsonValue& project) { project.Remove("auto_interstitial_scenes"); }

  explicit ConfigFolder(const Edit& editProject = WithoutSceneList) : previous_(engine::Paths::DataPath()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "twindeck-events-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    testing_support::CopyVeltoConfig(path_);
    engine::JsonValue project;
    engine::JsonValue::Parse(testing_support::ShippedVeltoFile("velto_project.txt"), project);
    if (editProject) editProject(project);
    std::ofstream(path_ + "/velto_project.txt") << project.Serialize();
    engine::Paths::SetDataPath(path_);
  }
  ~ConfigFolder() {
    engine::Paths::SetDataPath(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::string previous_;
  std::string path_;
};

// Every static of the plugin back to its start, a recording native class, a fresh Linux bridge,
// the configuration in a data folder of its own.
class EventsStatics {
 public:
  explicit EventsStatics(const ConfigFolder::Edit& editProject = ConfigFolder::WithoutSceneList) : config(editProject) {
    Reset();
    native = std::make_shared<testing_support::RecordingNativeClass>();
    engine::NativeClass::Register(events::AndroidBridge::kClassName, native);
    events::NativeBridge::SetImplementation(std::make_unique<events::LinuxBridge>());
  }
  ~EventsStatics() {
    engine::NativeClass::Unregister(events::AndroidBridge::kClassName);
    Reset();
  }

  // Method names of the calls recorded since the last ClearCalls.
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (const auto& c : native->Calls()) out.push_back(c.method);
    return out;
  }

  ConfigFolder config;
  std::shared_ptr<testing_support::RecordingNativeClass> native;

 private:
  static void Reset() {
    framework::VeltoParseJsonConfig::ResetState();
    events::VeltoEvents::ResetStatics();
    events::NativeBridge::SetImplementation(nullptr);
    events::SetTodayForTesting(std::nullopt);
    framework::VeltoNetwork::SetReachabilityForTests(nullptr);
    engine::NativeMessages::Clear();
    engine::SettingsStore::DeleteAll();
  }
};

}  // namespace events_tests
