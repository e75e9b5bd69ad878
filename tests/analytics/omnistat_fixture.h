#pragma once
// A world with the analytics bridge replaced by a recording member and every log line captured.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analytics/event_manager.h"
#include "analytics/native_bridge.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "framework/velto_parse_json_config.h"
#include "recording_bridge.h"
#include "support/temp_folder.h"
#include "support/velto_config_files.h"
#include "support/world.h"

namespace analytics_test {

// "k3" from ("k", 3).
inline std::string Numbered(const char* prefix, int n) {
  std::string text = prefix;
  text += std::to_string(n);
  return text;
}

class OmnistatFixture : public ::testing::Test {
 protected:
  OmnistatFixture() {
    ReadConfiguration();
    Omnistat::EventManager::ResetStaticState();
    Omnistat::NativeBridge::SetImplementation(std::make_unique<RecordingBridge>(calls));
    logHandle_ = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
  }
  ~OmnistatFixture() override {
    logHandle_.Reset();
    world_.reset();
    Omnistat::NativeBridge::SetImplementation(nullptr);
    Omnistat::EventManager::ResetStaticState();
    framework::VeltoParseJsonConfig::ResetState();
    engine::Paths::SetDataPath(engine::Paths::DefaultDataPath());
  }

  testing_support::World& world() {
    if (!world_) world_ = std::make_unique<testing_support::World>();
    return *world_;
  }

  // Loads a scene with an "Omnistat" node and steps one frame (start-up runs in the next).
  Omnistat::EventManager& LoadPlugin(const std::string& sceneName = "Console") {
    Omnistat::EventManager* manager = nullptr;
    world().Load([&] { manager = &engine::Node::Create("Omnistat").AddComponent<Omnistat::EventManager>(); },
                 sceneName);
    return *manager;
  }
  void StartPlugin() { world().Step(); }

  // A fresh world, bridge and static state, for tables that need a new plugin per case.
  void Restart() {
    world_.reset();
    ReadConfiguration();
    Omnistat::EventManager::ResetStaticState();
    Omnistat::NativeBridge::SetImplementation(std::make_unique<RecordingBridge>(calls));
    calls->clear();
    lines.clear();
  }

  std::vector<std::string> TakeCalls() {
    std::vector<std::string> out;
    out.swap(*calls);
    return out;
  }
  int CountLines(const std::string& text) const {
    int n = 0;
    for (const auto& line : lines) n += line == text;
    return n;
  }

  std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
  std::vector<std::string> lines;

 private:
  // The shipped configuration, read before any test scene loads, as the host has it read before it
  // creates the plugins.
  void ReadConfiguration() {
    framework::VeltoParseJsonConfig::ResetState();
    testing_support::CopyVeltoConfig(dataFolder_.path());
    engine::Paths::SetDataPath(dataFolder_.path());
    world().Load([] { framework::VeltoParseJsonConfig::EnsureInstance(); }, "Boot");
    world().StepUntil([] { return framework::VeltoParseJsonConfig::isInit; });
    ASSERT_TRUE(framework::VeltoParseJsonConfig::isInit);
  }

  testing_support::TempFolder dataFolder_;
  std::unique_ptr<testing_support::World> world_;
  engine::Subscription logHandle_;
};

}  // namespace analytics_test
