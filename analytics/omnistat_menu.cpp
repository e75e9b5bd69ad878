/*
 * Builds the tree of debug buttons that fire EventManager calls with fixed test values. The
 * folders are made from the leaves up inside the builder callback, then gathered under "Inner
 * Events" and "Main", so a folder has to exist before the list that names it. The tree holds no
 * event state: a press goes to the static event methods, or to the live component for the test
 * generator.
 */
#include "analytics/omnistat_menu.h"

#include "analytics/event_manager.h"

namespace Omnistat {

std::unique_ptr<framework::Menu> BuildOmnistatMenu() {
  using framework::MenuFolder;
  using M = EventManager;
  // Makes a fresh EventData for each press. The buttons copy this lambda, so they do not depend on
  // this function's locals once it has returned. Neither key is one of the reserved ones that
  // raise ReservedKeyError.
  const auto testData = [] { return EventData{{"key1", "value1"}, {"key2", "value2"}}; };
  // The builder captures by reference, so it has to run before this function returns; what the
  // buttons keep must be captured by value.
  return std::make_unique<framework::Menu>("Omnistat", [&](framework::Menu& m) {
    auto generate = m.Folder("Generate Events", {m.Back(),
                                                 MenuFolder::Button("Generate Events\nStart",
                                                                    [] {
                                                                      // The generator belongs to the component, unlike the
                                                                      // static event calls below. Instance is null before
                                                                      // start-up and after the node is destroyed, and a
                                                                      // press at such a time does nothing.
                                                                      if (M::Instance)
                                                                        M::Instance->GenerateEventsStart();
                                                                    }),
                                                 MenuFolder::Button("Generate Events\nStop", [] {
                                                   if (M::Instance) M::Instance->GenerateEventsStop();
                                                 })});
    // The two timed buttons share the name "TestTimedEvent" because the name is all that
    // EndTimedEvent receives to tell which event to end. Change both together.
    auto custom =
        m.Folder("Custom Events",
                 {m.Back(), MenuFolder::Button("Log Event", [testData] { M::LogEvent("LogEvent", testData()); }),
                  MenuFolder::Button("Log Timed Event", [testData] { M::LogTimedEvent("TestTimedEvent", testData()); }),
                  MenuFolder::Button("End Timed Event", [] { M::EndTimedEvent("TestTimedEvent"); })});
    auto regular = m.Folder("Regular Events",
                            {m.Back(), MenuFolder::Button("Start Scene", [] { M::StartScene(404, "TestScene"); }),
                             MenuFolder::Button("Button Click", [] { M::ButtonClick("TestClick"); }),
                             MenuFolder::Button("Game Over", [] { M::GameOver("TestMode"); })});
    auto level = m.Folder("Level Events",
                          {m.Back(), MenuFolder::Button("Start Level", [] { M::StartLevel("TestLevel", "TestMode"); }),
                           MenuFolder::Button("Level Win", [] { M::LevelWin("TestLevel", "TestMode"); }),
                           MenuFolder::Button("Level Lose", [] { M::LevelLose("TestLevel", "TestMode"); })});
    auto loot = m.Folder(
        "Loot Events",
        {m.Back(), MenuFolder::Button("Loot Consume", [] { M::LootConsume("TestLoot", 666, "waste_of_money"); }),
         MenuFolder::Button("Loot Append", [] { M::LootAppend("TestLoot", 777); })});
    auto inapp = m.Folder(
        "InApp Events",
        {m.Back(), MenuFolder::Button("InApp Shop\nBtn Click", [] { M::InappShopButtonClick(); }),
         MenuFolder::Button("InApp Shop\nItem Click", [] { M::InappItemButtonClick("TestNameInApp", "TestInappID"); }),
         MenuFolder::Button("InApp Purchase\nCompleted", [] { M::InappPurchaseCompleted("TestInappID"); }),
         MenuFolder::Button("InApp Purchase\nFailed", [] { M::InappPurchaseFailed("TestInappID"); }),
         MenuFolder::Button("InApp Purchase\nCancelled", [] { M::InappPurchaseCancelled("TestInappID"); }),
         MenuFolder::Button("InApp Purchase\nRefunded", [] { M::InappPurchaseRefunded("TestInappID"); }),
         MenuFolder::Button("InApp Purchase\nRestored", [] { M::InappPurchaseRestored(true); })});
    auto inner = m.Folder("Inner Events", {m.Back(), regular, level, loot, inapp});
    return std::make_shared<MenuFolder>(
        "Main",
        std::vector<MenuFolder::Ptr>{MenuFolder::Button("Set Custom\nData",
                                                        [] {
                                                          // Values are given as text, numbers included: level
                                                          // 11 goes in as "11". The three keys stay below
                                                          // EventManager::kMaxDataKeys, which is 8.
                                                          M::SetCustomData(EventData{{"player_name", "username"},
                                                                                     {"player_level", "11"},
                                                                                     {"own_gold", "1000"}});
                                                        }),
                                     generate, custom, inner});
  });
}

}  // namespace Omnistat
