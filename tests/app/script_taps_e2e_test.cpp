// Scripted taps on the real console act as a finger would: a pad or a playlist entry on a closed
// panel cannot be touched, so the run stops naming it; opened first, both are reached.
#include <gtest/gtest.h>

#include <string>

#include "app_run_support.h"
#include "app_test_files.h"

namespace {

struct Outcome {
  int status;
  std::string log;
};

Outcome RunScript(const std::string& script) {
  app_tests::TempFolder folder;
  // Packs of its own: the playlists need entries, and not every build makes the demo packs.
  const std::string data = folder / "data";
  if (app_tests::MakeTinyPacks(data, folder / "packs.log", folder / "packs.err") != 0)
    return {-1, app_tests::ReadFile(folder / "packs.err")};
  app_tests::WriteFile(folder / "script.txt", script);
  const int status = app_tests::RunProgram(
      {app_tests::BuiltProgram("twindeck"), "--headless", "--fixed-dt", "--seconds", "5", "--size", "640x360",
       "--scene", "Console", "--script", folder / "script.txt", "--data", data, "--persistent", folder / "persistent"},
      folder / "out.txt", folder / "err.txt");
  return {status, app_tests::ReadFile(folder / "persistent/twindeck.log")};
}

TEST(ScriptTapsEndToEnd, WhatAClosedPanelHidesCannotBeTapped) {
  for (const char* hidden : {"Pad(Clone)#1", "PlaylistEntry(Clone)#1"}) {
    SCOPED_TRACE(hidden);
    const Outcome run = RunScript(std::string("at 0.5 tap ") + hidden + "\nat 1 quit\n");
    EXPECT_EQ(run.status, 2);
    const std::string name = std::string(hidden).substr(0, std::string(hidden).find('#'));
    EXPECT_NE(run.log.find("Script line 1: the node named '" + name + "' is not on screen"), std::string::npos)
        << run.log;
  }
  const Outcome opened = RunScript(
      "at 0.3 tap Pads1Btn\nat 1.0 tap Pad(Clone)#1\nat 1.5 tap LeftPlaylistBtn\nat 2.2 tap PlaylistEntry(Clone)#1\n"
      "at 2.5 quit\n");
  EXPECT_EQ(opened.status, 0) << opened.log;
  EXPECT_EQ(opened.log.find("Script line"), std::string::npos) << opened.log;
}

}  // namespace
