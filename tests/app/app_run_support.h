#pragma once
// Running the real program for end-to-end tests: tiny generated sound packs, a headless run with
// a script and the master output written to a WAV file, and a WAV reader for what it writes.
#include <cstdint>
#include <string>
#include <vector>

#include "app_test_files.h"

namespace app_tests {

// Makes tiny demo packs (one preset) in `data` with make-demo-packs, beside the shipped
// configuration files; its exit status. Its output
// goes to `log` and `err` when given.
int MakeTinyPacks(const std::string& data, const std::string& log = {}, const std::string& err = {});

// One run of twindeck with a small window and at most 20 seconds: headless with a fixed frame
// time, or in real time.
struct TwinDeckRun {
  std::string script;
  std::string audioOut;        // the master output as a WAV file
  std::string audioOutFormat;  // --audio-out-format; empty: the program's default
  // In real time as a person runs it: no --headless and no --fixed-dt (the environment then
  // chooses SDL's video and audio drivers).
  bool realTime = false;
  std::string data;        // the packs folder
  std::string persistent;  // settings, log
  std::string log, err;    // standard output and error
  // The program's environment on top of this one's: "NAME=value" sets, "NAME" removes.
  std::vector<std::string> env;
  // The first scene: the console itself, past the launch countdown; empty starts at the
  // bootstrap scene as a person's run does.
  std::string scene = "Console";
  std::string screenshot;             // the last frame as PNG, when set
  std::string size = "640x360";       // --size
  std::vector<std::string> args;      // more options
  double seconds = 20;                // frame time after which it quits
  std::vector<std::string> launcher;  // runs the program (setpriv …), empty: none
};
// The exit status, or -1 when the program could not run.
int RunTwinDeck(const TwinDeckRun& run);
// The same started in the background: its process id, or -1.
int StartTwinDeck(const TwinDeckRun& run);
// Waits for a started program: its exit status, or 128 + the signal that ended it, or -1.
int WaitTwinDeck(int pid);

// A WAV file's format and samples, read from its chunks.
struct Wav {
  std::string error;  // why it could not be read, else empty
  int format = 0;     // 1: integer PCM, 3: float
  int channels = 0;
  int rate = 0;
  int byteRate = 0;
  int blockAlign = 0;
  int bits = 0;
  uint32_t riffSize = 0;  // as written in the RIFF header
  uint32_t dataSize = 0;  // as written in the data chunk's header
  size_t dataOffset = 0;  // where the sample data starts in the file
  size_t fileSize = 0;
  std::vector<int16_t> pcm16;  // 16-bit PCM files only, interleaved
  std::vector<float> samples;  // interleaved; integer PCM scaled by 1/32768 (16-bit) or 1/2^31 (32-bit)
};
Wav ReadWav(const std::string& path);

}  // namespace app_tests
