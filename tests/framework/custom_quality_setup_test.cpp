/*
 * Checks how a memory size selects one of the configured quality tiers and how the setup component
 * then applies that tier's level and texture limit. The first test calls the selection directly on
 * a list. The fixture goes the whole way: it writes tiers into the project configuration, forces
 * the memory size through an environment variable, loads a scene with the component and steps a
 * few frames. Static flags, quality settings and the environment belong to the process, so they
 * are put back around each fixture test.
 */
#include "framework/custom_quality_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "config_test_support.h"
#include "engine/core/node.h"
#include "engine/core/quality_settings.h"
#include "framework/custom_resources_manager.h"
#include "framework/plugin_registry.h"
#include "framework/velto_parse_json_config.h"

namespace {

using engine::JsonValue;
using engine::QualitySettings;
using framework::CustomQualitySetup;
using Tier = framework::CustomQualitySetup::CustomQualitySetting;

// The comparison is strict: a tier whose `ram` equals the memory is passed over. Sorted, the
// limits are 1024, 2048 and 4096, so 1500 stops at 2048 (index 1), while 2048 itself goes on to
// 4096 (index 2).
TEST(CustomQualityTierTest, ChoosesTheFirstTierAboveTheMemory) {
  struct Case {
    int memory;
    int index;
  };
  // Given out of order: the choice sorts them first.
  const std::vector<Tier> tiers = {{4096, 2, 0}, {1024, 0, 2}, {2048, 1, 1}};
  // 6000 lies above all three limits and yields 3, one past the last tier. The caller has to bring
  // that into range before it indexes the list.
  for (const Case c : {Case{800, 0}, Case{1024, 1}, Case{1500, 1}, Case{2048, 2}, Case{4095, 2}, Case{6000, 3}}) {
    SCOPED_TRACE(c.memory);
    // The choice sorts the list it is given, so each case starts from a fresh unsorted copy; the
    // checks on front and back rely on that sorting in place.
    std::vector<Tier> sorted = tiers;
    std::string info;
    EXPECT_EQ(CustomQualitySetup::ChooseTier(sorted, c.memory, info), c.index);
    EXPECT_EQ(info, "RAM: " + std::to_string(c.memory) + " Level " + std::to_string(c.index));
    EXPECT_EQ(sorted.front().ram, 1024);
    EXPECT_EQ(sorted.back().ram, 4096);
  }
  // An empty list gives 0, which is no valid index into it either.
  std::vector<Tier> none;
  std::string info;
  EXPECT_EQ(CustomQualitySetup::ChooseTier(none, 500, info), 0);
}

// The setup in a world with a configuration whose tiers the test writes, at a forced memory size.
class CustomQualityRunTest : public ::testing::Test {
 protected:
  // Level 1 is the starting point, so that a change to 0 or 2 shows up, and so does a setup that
  // changes nothing.
  void SetUp() override {
    framework::VeltoParseJsonConfig::ResetState();
    CustomQualitySetup::used = false;
    CustomQualitySetup::customCodeEnable = false;
    CustomQualitySetup::ccCustomMode = false;
    QualitySettings::Reset();
    QualitySettings::SetQualityLevel(1, true);
  }
  // The scenes go before the static state is reset, because the setup outlives scene changes and
  // would otherwise still be there.
  void TearDown() override {
    unsetenv("TWINDECK_MEMORY_MB");
    engine::SceneManager::UnloadAll();
    framework::VeltoParseJsonConfig::ResetState();
    CustomQualitySetup::used = false;
    QualitySettings::Reset();
  }

  // Tiers (ram, level, limit) in the order given; runs a few frames at `memoryMB`.
  CustomQualitySetup* Run(const std::vector<std::array<int, 3>>& tiers, int memoryMB, bool hostCustomMode = false) {
    JsonValue project = framework_test::ShippedJson("velto_project.txt");
    JsonValue list = JsonValue::MakeArray();
    for (const auto& t : tiers)
      list.Push(JsonValue::MakeObject().Set("ram", t[0]).Set("quality_level", t[1]).Set("master_texture_limit", t[2]));
    (*project.MutableMembers())["project_info"].Set("quality_settings", list);
    // The file and the variable have to be in place before the scene creates the component that
    // depends on them.
    data_.Write("velto_project.txt", project);
    setenv("TWINDECK_MEMORY_MB", std::to_string(memoryMB).c_str(), 1);
    if (hostCustomMode) {
      CustomQualitySetup::customCodeEnable = true;
      CustomQualitySetup::ccCustomMode = true;
    }
    world_.Load([] { engine::Node::Create("CustomQualitySetup").AddComponent<CustomQualitySetup>(); });
    world_.Step(4);
    // The node owns the component; the pointer is good until the scenes are unloaded in TearDown.
    return engine::Node::Find("CustomQualitySetup")->GetComponent<CustomQualitySetup>();
  }

  // Declared before the world, so the folder is removed only after the world has been destroyed.
  framework_test::DataFolder data_;
  testing_support::World world_;
};

// 1500 MB selects the tier {2048, 1, 1}. Level 1 is also the starting level, so the texture limit
// and the text are what show that the tier was applied.
TEST_F(CustomQualityRunTest, SetsLevelAndTextureLimitOfTheChosenTier) {
  const CustomQualitySetup* setup = Run({{4096, 2, 0}, {1024, 0, 2}, {2048, 1, 1}}, 1500);
  ASSERT_TRUE(setup);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  EXPECT_EQ(QualitySettings::MasterTextureLimit(), 1);
  EXPECT_EQ(setup->testInfo, "RAM: 1500 Level 1");
}

// The text keeps the raw index 3, while the values come from the last tier, {4096, 9, 7}: level 9
// becomes 2 and limit 7 the maximum, which accounts for the two warnings.
TEST_F(CustomQualityRunTest, MoreMemoryThanEveryTierGetsTheLastAndOutOfRangeValuesAreClamped) {
  framework_test::LogLines log;
  const CustomQualitySetup* setup = Run({{1024, 0, 2}, {2048, 1, 1}, {4096, 9, 7}}, 6000);
  EXPECT_EQ(setup->testInfo, "RAM: 6000 Level 3");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(QualitySettings::MasterTextureLimit(), QualitySettings::kMaxTextureLimit);
  EXPECT_EQ(log.warnings.size(), 2u);
}

// 800 MB selects {1024, 0, 2}: the level drops to 0, but the tier's limit of 2 is not applied.
TEST_F(CustomQualityRunTest, CustomModeLeavesTheTextureLimit) {
  Run({{1024, 0, 2}, {2048, 1, 1}}, 800, true);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(QualitySettings::MasterTextureLimit(), 0);
}

TEST_F(CustomQualityRunTest, NoTiersChangeNothingAndASecondSetupRemovesItself) {
  const CustomQualitySetup* setup = Run({}, 800);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  EXPECT_EQ(setup->testInfo, "");
  // The first setup stays across scene changes; a second one in the next scene removes its node.
  world_.Load([] { engine::Node::Create("Second").AddComponent<CustomQualitySetup>(); });
  world_.Step(2);
  EXPECT_FALSE(engine::Node::Find("Second"));
  EXPECT_TRUE(engine::Node::Find("CustomQualitySetup"));
}

// Created by the plugin host in the frame it opens the console: the setup must outlive the
// bootstrap scene and still apply the shipped tiers.
TEST_F(CustomQualityRunTest, HostCreatedSetupAppliesTheShippedTiersAcrossTheSceneChange) {
  framework::CustomResourcesManager::ResetState();
  framework::PluginHooks hooks;
  hooks.create = [](engine::Node& node) { node.AddComponent<CustomQualitySetup>(); };
  // Only this flag is set; `ccCustomMode` stays false, so the texture limit is applied as well.
  hooks.markHostManaged = [] { CustomQualitySetup::customCodeEnable = true; };
  framework::PluginRegistry::Register(framework::PluginMarkers::kCustomQualitySetup, std::move(hooks));
  setenv("TWINDECK_MEMORY_MB", "800", 1);
  world_.LoadList(
      {{"SceneCustomCode",
        [] { engine::Node::Create("CustomResourcesManager").AddComponent<framework::CustomResourcesManager>(); }},
       {"Console", [] {}}});
  world_.Step(6);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Console");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(QualitySettings::MasterTextureLimit(), 1);
  ASSERT_TRUE(engine::Node::Find("CustomQualitySetup"));
  EXPECT_EQ(engine::Node::Find("CustomQualitySetup")->GetComponent<CustomQualitySetup>()->testInfo, "RAM: 800 Level 0");
  // The registry outlives the test, so the hooks are taken out again.
  framework::PluginRegistry::Unregister(framework::PluginMarkers::kCustomQualitySetup);
  framework::CustomResourcesManager::ResetState();
}

}  // namespace
