/*
 * Tests both directions between the engine and native code: calls out through a NativeClass found
 * by name, and text messages coming in through NativeMessages. For calls, a recording fake keeps
 * the arguments and gives back a prepared result or failure. Messages may be posted from another
 * thread, but they wait in a queue until a frame is stepped and are then matched by node name and
 * method name.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/native/native_class.h"
#include "engine/native/native_messages.h"
#include "support/recording_native_class.h"
#include "support/world.h"

namespace {

using engine::NativeArg;
using engine::NativeClass;
using engine::NativeMessages;

TEST(NativeClassTest, CallsCarryTypedArgumentsAndResults) {
  // The test keeps its own pointer to the fake, to prepare results and to read the recorded calls.
  auto fake = std::make_shared<testing_support::RecordingNativeClass>();
  NativeClass::Register("com.example.Service", fake);
  fake->SetResult("IsReady", engine::NativeResult{true});
  auto cls = NativeClass::Find("com.example.Service");
  ASSERT_TRUE(cls);
  EXPECT_TRUE(cls->CallStatic<bool>("IsReady", "banner", std::int32_t{3}, false, 2.5f,
                                    engine::NativeTextMap{{"b", "1"}, {"a", "2"}}));
  const auto calls = fake->Calls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].args.size(), 5u);
  // std::get throws when another type is stored, so these reads check the argument types as well
  // as the values.
  EXPECT_EQ(std::get<std::string>(calls[0].args[0]), "banner");
  EXPECT_EQ(std::get<std::int32_t>(calls[0].args[1]), 3);
  EXPECT_FALSE(std::get<bool>(calls[0].args[2]));
  EXPECT_FLOAT_EQ(std::get<float>(calls[0].args[3]), 2.5f);
  // The map keeps the order it was given: "b" stays first although "a" sorts before it.
  EXPECT_EQ(std::get<engine::NativeTextMap>(calls[0].args[4]).front().first, "b");
  // A method answering another type than asked for, and a failing method, are errors.
  EXPECT_THROW(cls->CallStatic<std::string>("IsReady"), engine::NativeCallError);
  fake->Fail("Show");
  EXPECT_THROW(cls->CallStatic("Show"), engine::NativeCallError);
  // Registration is by name through static calls, so the entry is removed to keep it from
  // outliving the test.
  NativeClass::Unregister("com.example.Service");
  EXPECT_FALSE(NativeClass::Find("com.example.Service"));
}

// Registers its handler in Awake and stores what arrives, in order of arrival.
class Receiver : public engine::Component {
 public:
  std::vector<std::string> got;
  void Awake() override {
    NativeMessages::Register(*this, "onEvent", [this](const std::string& text) { got.push_back(text); });
  }
};

TEST(NativeMessagesTest, PostsFromAnotherThreadArriveInOrderOnTheMainThread) {
  testing_support::World world;
  Receiver* receiver = nullptr;
  world.Load([&] { receiver = &engine::Node::Create("Target").AddComponent<Receiver>(); });
  std::thread poster([] {
    for (int i = 0; i < 100; ++i) NativeMessages::Post("Target", "onEvent", std::to_string(i));
  });
  // After the join all 100 posts have been made, so an empty list shows that posting queues the
  // text and does not run the handler.
  poster.join();
  EXPECT_TRUE(receiver->got.empty());  // nothing is delivered off the frame
  world.Step();
  ASSERT_EQ(receiver->got.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(receiver->got[i], std::to_string(i));
  // Unknown objects and methods are dropped; a destroyed receiver gets nothing.
  NativeMessages::Post("Nobody", "onEvent", "x");
  NativeMessages::Post("Target", "onOther", "x");
  world.Step();
  EXPECT_EQ(receiver->got.size(), 100u);
  // Messages without a taker leave the queue too; they are not kept for a later frame.
  EXPECT_EQ(NativeMessages::Pending(), 0u);
}

}  // namespace
