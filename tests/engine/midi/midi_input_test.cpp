// Controllers through JACK MIDI on a dummy server of the test's own: found when plugged in,
// their messages delivered, forgotten when unplugged.
#include "engine/midi/midi_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "../audio/jack_test_server.h"
#include "fake_midi_controller.h"

using namespace engine;
using testing_support::FakeController;

namespace {

bool Within(double seconds, auto done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(MidiInputTest, FindsAControllerPluggedInDeliversItsNotesAndForgetsItUnplugged) {
  testing_support::JackTestServer server;
  ASSERT_TRUE(server.Start(44100, 128));
  MidiInput input(MidiApi::Jack);
  input.Poll();
  EXPECT_TRUE(input.available());
  EXPECT_TRUE(input.openPorts().empty());

  FakeController controller;
  ASSERT_TRUE(controller.Open());
  input.Poll();
  ASSERT_EQ(input.openPorts(), std::vector<std::string>{"pad-controller:out"});
  std::vector<MidiMessage> got;
  ASSERT_TRUE(Within(5, [&] {
    controller.Send(0x91, 36, 100);
    input.Drain(got);
    return !got.empty();
  }));
  EXPECT_EQ(got[0].status, 0x91);
  EXPECT_EQ(got[0].data1, 36);
  EXPECT_EQ(got[0].data2, 100);
  // Sent again until it arrives: the new connection may still be settling in the server.
  EXPECT_TRUE(Within(5, [&] {
    input.SendNote(1, 40, 127);
    return controller.led() == (0x91u << 16 | 40u << 8 | 127u);
  })) << "LED feedback";

  controller.Close();
  input.Poll();
  EXPECT_TRUE(input.openPorts().empty());
  input.SendNote(0, 36, 127);  // nothing to send to: no crash
  ASSERT_TRUE(controller.Open());
  input.Poll();
  EXPECT_EQ(input.openPorts().size(), 1u) << "plugged in again";
}

// The app's way: the worker scans, the main thread takes in what it found without waiting for it.
TEST(MidiInputTest, ABackgroundScanHandsItsPortsToTheMainThread) {
  testing_support::JackTestServer server;
  ASSERT_TRUE(server.Start(44100, 128));
  MidiInput input(MidiApi::Jack);
  EXPECT_FALSE(input.ApplyFinishedScan()) << "nothing asked for yet";
  FakeController controller;
  ASSERT_TRUE(controller.Open());
  auto scanned = [&] {
    input.ScanInBackground();
    return Within(10, [&] { return input.ApplyFinishedScan(); });
  };
  ASSERT_TRUE(scanned());
  EXPECT_TRUE(input.available());
  ASSERT_EQ(input.openPorts(), std::vector<std::string>{"pad-controller:out"});
  std::vector<MidiMessage> got;
  ASSERT_TRUE(Within(5, [&] {
    controller.Send(0x91, 38, 100);
    input.Drain(got);
    return !got.empty();
  })) << "the port the worker opened delivers on the main thread";
  EXPECT_EQ(got[0].data1, 38);

  controller.Close();
  ASSERT_TRUE(scanned());
  EXPECT_TRUE(input.openPorts().empty());
  ASSERT_TRUE(controller.Open());
  input.ScanInBackground();
  input.ScanInBackground();  // one under way: not asked twice
}

// A server that stops with a controller open: the controller is forgotten without a crash, and
// found again once a server runs again.
TEST(MidiInputTest, AServerThatStopsTakesItsControllersAndOneThatStartsGivesThemBack) {
  testing_support::JackTestServer server;
  ASSERT_TRUE(server.Start(44100, 128));
  MidiInput input(MidiApi::Jack);
  auto controller = std::make_unique<FakeController>();
  ASSERT_TRUE(controller->Open());
  auto scanned = [&] {
    input.ScanInBackground();
    return Within(10, [&] { return input.ApplyFinishedScan(); });
  };
  ASSERT_TRUE(scanned());
  ASSERT_EQ(input.openPorts().size(), 1u);
  server.Stop();
  controller->Forget();  // the test's own client of the stopped server
  ASSERT_TRUE(scanned());
  EXPECT_FALSE(input.available());
  EXPECT_TRUE(input.openPorts().empty());
  ASSERT_TRUE(scanned()) << "the ports of the stopped server stay unclosed";

  ASSERT_TRUE(server.Start(44100, 128));
  controller = std::make_unique<FakeController>();
  ASSERT_TRUE(controller->Open());
  ASSERT_TRUE(scanned());
  EXPECT_TRUE(input.available());
  EXPECT_EQ(input.openPorts(), std::vector<std::string>{"pad-controller:out"});
}

}  // namespace
