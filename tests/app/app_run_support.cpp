/*
 * Builds the command line for a run of the real program, starts it, and reads back the WAV file it
 * wrote. RunTwinDeck and StartTwinDeck share one command builder, so a waiting run and a
 * background run get the same options. ReadWav walks the file's chunks until the sample data and
 * converts the samples to floats; on a failure it sets the error text and keeps the header fields
 * read so far.
 */
#include "app_run_support.h"

#include <algorithm>
#include <cstring>

#include "support/velto_config_files.h"

namespace app_tests {
namespace {

// Reads a little-endian number from its highest byte down: 10 27 00 00 in hex gives 0x2710, or
// 10000. The cast to uint8_t keeps bytes from 0x80 up from being sign-extended. The caller checks
// that four bytes are there.
uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(b[at + i]);
  return v;
}
uint16_t Get16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)); }

}  // namespace

int MakeTinyPacks(const std::string& data, const std::string& log, const std::string& err) {
  testing_support::CopyVeltoConfig(data);
  return RunProgram({BuiltProgram("make-demo-packs"), "--tiny", "--packs", "1", "--jobs", "2", data}, log, err);
}

namespace {

std::vector<std::string> TwinDeckCommand(const TwinDeckRun& run) {
  // env(1) sets up the program's environment, so this process's own is never touched.
  std::vector<std::string> argv = run.launcher;
  // The full path matters, because the program is spawned without a search of PATH.
  argv.push_back("/usr/bin/env");
  // Two passes, because env(1) takes its -u options before the first NAME=value.
  for (const std::string& e : run.env) {
    if (e.find('=') == std::string::npos) {
      argv.push_back("-u");
      argv.push_back(e);
    }
  }
  for (const std::string& e : run.env)
    if (e.find('=') != std::string::npos) argv.push_back(e);
  std::vector<std::string> app{BuiltProgram("twindeck"),
                               "--size",
                               run.size,
                               "--seconds",
                               std::to_string(run.seconds),
                               "--script",
                               run.script,
                               "--audio-out",
                               run.audioOut,
                               "--data",
                               run.data,
                               "--persistent",
                               run.persistent};
  // Goes in right after the program's name, ahead of the other options.
  if (!run.realTime) app.insert(app.begin() + 1, {"--headless", "--fixed-dt"});
  if (!run.audioOutFormat.empty()) app.insert(app.end(), {"--audio-out-format", run.audioOutFormat});
  app.insert(app.end(), run.args.begin(), run.args.end());
  argv.insert(argv.end(), app.begin(), app.end());
  if (!run.scene.empty()) argv.insert(argv.end(), {"--scene", run.scene});
  if (!run.screenshot.empty()) argv.insert(argv.end(), {"--screenshot", run.screenshot});
  return argv;
}

}  // namespace

int RunTwinDeck(const TwinDeckRun& run) { return RunProgram(TwinDeckCommand(run), run.log, run.err); }

int StartTwinDeck(const TwinDeckRun& run) { return StartProgram(TwinDeckCommand(run), run.log, run.err); }

int WaitTwinDeck(int pid) { return WaitProgram(pid); }

Wav ReadWav(const std::string& path) {
  Wav wav;
  const std::string b = ReadFile(path);
  wav.fileSize = b.size();
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    wav.error = "not a RIFF/WAVE file";
    return wav;
  }
  wav.riffSize = Get32(b, 4);
  bool haveFormat = false;
  // A chunk is a four-byte id, a four-byte size and the body; the loop needs all eight header
  // bytes to go on.
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = Get32(b, at + 4);
    const size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + size <= b.size()) {
      wav.format = Get16(b, body);
      wav.channels = Get16(b, body + 2);
      wav.rate = int(Get32(b, body + 4));
      wav.byteRate = int(Get32(b, body + 8));
      wav.blockAlign = Get16(b, body + 12);
      wav.bits = Get16(b, body + 14);
      // WAVE_FORMAT_EXTENSIBLE: the real format code opens the sub-format GUID.
      if (wav.format == 0xFFFE && size >= 26) wav.format = Get16(b, body + 24);
      haveFormat = true;
    } else if (id == "data") {
      wav.dataSize = size;
      wav.dataOffset = body;
      break;
    }
    // Chunks are padded to even length: a body of 5 bytes at 20 puts the next chunk at 26.
    at = body + size + (size & 1);
  }
  // Offset 0 can mean "not found", since a real body starts at 20 or later.
  if (!haveFormat || wav.dataOffset == 0) {
    wav.error = "no fmt or data chunk";
    return wav;
  }
  // The header may promise more than the file holds: with 1000 written but 600 bytes left, 600 are
  // used.
  const size_t bytes = std::min<size_t>(wav.dataSize, b.size() - wav.dataOffset);
  const char* data = b.data() + wav.dataOffset;
  if (wav.format == 1 && wav.bits == 16) {
    wav.pcm16.resize(bytes / 2);
    std::memcpy(wav.pcm16.data(), data, wav.pcm16.size() * 2);  // little-endian hosts only
    wav.samples.reserve(wav.pcm16.size());
    // Maps -32768 to -1.0 and 32767 to just below 1.0.
    for (int16_t s : wav.pcm16) wav.samples.push_back(float(s) / 32768.0f);
  } else if (wav.format == 1 && wav.bits == 32) {
    std::vector<int32_t> words(bytes / 4);
    std::memcpy(words.data(), data, words.size() * 4);
    wav.samples.reserve(words.size());
    // Divides as double, because a float cannot hold every 32-bit integer exactly.
    for (int32_t s : words) wav.samples.push_back(float(double(s) / 2147483648.0));
  } else if (wav.format == 3 && wav.bits == 32) {
    wav.samples.resize(bytes / 4);
    std::memcpy(wav.samples.data(), data, wav.samples.size() * 4);
  } else {
    wav.error = "unsupported sample format " + std::to_string(wav.format) + "/" + std::to_string(wav.bits);
  }
  return wav;
}

}  // namespace app_tests
