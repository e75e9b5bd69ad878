// A 2-hour WAV on a deck: streamed from disk, the program's resident memory grows by a small
// fraction of the file's decoded size while it plays from the start and after a seek near its
// end. Prints the growth, the decoded size and how long the far seek took to refill the ring;
// fails when the growth is 10 % of the decoded size or more, or a read underran.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/clip_stream.h"

namespace {

constexpr int kRate = 44100;
constexpr size_t kFrames = size_t(kRate) * 7200;
constexpr size_t kBlock = 256;

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void Put(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 0xff));
}

bool WriteLongWav(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t data = uint32_t(kFrames * 4);
  out.write("RIFF", 4), Put(out, 36 + data, 4), out.write("WAVEfmt ", 8), Put(out, 16, 4), Put(out, 1, 2);
  Put(out, 2, 2), Put(out, kRate, 4), Put(out, kRate * 4, 4), Put(out, 4, 2), Put(out, 16, 2);
  out.write("data", 4), Put(out, data, 4);
  std::vector<int16_t> block(size_t(kRate) * 2);
  for (size_t i = 0; i < block.size(); ++i) block[i] = int16_t((i * 37) % 20000 - 10000);
  for (size_t f = 0; f < kFrames; f += size_t(kRate))
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * sizeof(int16_t)));
  return bool(out);
}

// Plays `seconds` from `from` the way the audio thread reads, waiting for the ring where it must.
bool Play(engine::ClipStream& stream, size_t from, double seconds) {
  std::vector<float> left(kBlock), right(kBlock);
  for (size_t at = from; at < from + size_t(seconds * kRate); at += kBlock) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stream.Holds(at, kBlock))
      if (std::chrono::steady_clock::now() > deadline) return false;
    stream.ReadStereo(at, kBlock, left.data(), right.data());
  }
  return true;
}

}  // namespace

int main() {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("twindeck-stream-" + std::to_string(::getpid()) + ".wav")).string();
  if (!WriteLongWav(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  const long before = ResidentKb();
  std::string error;
  auto stream = engine::ClipStream::Open(path, engine::AudioType::Wav, error);
  int status = 1;
  if (!stream) {
    std::fprintf(stderr, "cannot stream: %s\n", error.c_str());
  } else {
    const bool played = Play(*stream, 0, 30);
    const size_t far = kFrames - size_t(kRate) * 600;
    const auto seekStart = std::chrono::steady_clock::now();
    stream->Prefetch(far);
    const bool refilled = Play(*stream, far, 0.01);
    const double seekMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - seekStart).count();
    const bool playedFar = refilled && Play(*stream, far, 30);
    const double growthMb = double(ResidentKb() - before) / 1024.0;
    // What a whole decode holds: 16-bit samples stay 16-bit.
    const double decodedMb = double(kFrames) * 2 * sizeof(int16_t) / 1048576.0;
    std::printf(
        "2-hour WAV streamed: resident growth %.1f MB, decoded size %.0f MB (%.2f %%), far seek refilled in "
        "%.2f ms, %llu underruns\n",
        growthMb, decodedMb, 100.0 * growthMb / decodedMb, seekMs,
        static_cast<unsigned long long>(stream->underruns()));
    status = played && playedFar && stream->underruns() == 0 && growthMb < 0.1 * decodedMb ? 0 : 1;
    if (status) std::fprintf(stderr, "MISS: streaming a 2-hour WAV\n");
  }
  std::filesystem::remove(path);
  return status;
}
