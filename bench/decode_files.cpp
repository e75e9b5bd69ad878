// Audio decoding speed and memory, for bench/decode_mp3.sh:
//   bench_decode_files [--repeat R] FILE          median time of R reads + decodes of one file
//   bench_decode_files --workers N FILE...        median of 5 folder loads of the files on N workers
//   bench_decode_files --memory FILE              resident memory the decoded clip adds (exits 1 over
//                                                 1.15 x the 16-bit PCM size)
// Without files it decodes six synthesized 20 s WAV files on one worker and on two.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_decoder.h"
#include "engine/audio/clip_folder_load.h"
#include "engine/audio/sample_buffer.h"
#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace {

// Measures how long audio files take to read and decode, and how much resident memory a decoded
// clip adds. main collects the flags and paths, then runs the first mode that applies: generated
// files when no path was given, then memory, then a folder load, then repeated decodes of the
// first file. The folder modes hand all paths to ClipFolderLoad through FolderSeconds, while the
// other two read with ReadFile and pass a View of the bytes to DecodeAudio. Timings come from this
// monotonic clock and are reduced by Median.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Read into storage whose pages are already there, as the folder loader does.
engine::SampleBuffer<unsigned char> ReadFile(const std::string& path) {
  // Opening at the end makes tellg give the file size. A failed open gives -1, which the clamp
  // turns into an empty buffer instead of a huge unsigned size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  engine::SampleBuffer<unsigned char> bytes(size_t(std::max<std::streamoff>(0, in.tellg())));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

// The span only borrows the bytes, so the buffer must outlive it.
std::span<const unsigned char> View(const engine::SampleBuffer<unsigned char>& b) { return {b.data(), b.size()}; }

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  // The first two statm fields count pages, total then resident, hence the scaling by page size.
  statm >> pages >> resident;
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

std::vector<engine::ResourceEntry> Entries(const std::vector<std::string>& paths) {
  std::vector<engine::ResourceEntry> entries;
  for (const auto& p : paths) entries.push_back({fs::path(p).stem().string(), fs::path(p).filename().string(), p});
  return entries;
}

// Sorts its own copy, so the caller's order stays. The input must not be empty; an even count
// gives the upper middle value, so four runs give v[2].
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double FolderSeconds(const std::vector<std::string>& paths, int workers) {
  std::vector<double> runs;
  for (int r = 0; r < 5; ++r) {
    const double t0 = Now();
    engine::ClipFolderLoad load(Entries(paths), workers);
    const auto clips = load.Take();
    // The clock is read while the clips and the loader still exist, so freeing them is not timed.
    runs.push_back(Now() - t0);
    if (clips.size() != paths.size())
      std::fprintf(stderr, "decode_files: %zu of %zu files decoded\n", clips.size(), paths.size());
  }
  return Median(runs);
}

void WriteWav(const fs::path& path, double seconds, double hz) {
  // A frame is two channels of two bytes: 20 s gives 882,000 frames and 3,528,000 data bytes.
  const uint32_t frames = uint32_t(seconds * 44100), data = frames * 4;
  std::vector<unsigned char> b;
  // Writes the lowest byte first on any host, as WAV needs: 44100 (0xAC44) in four bytes becomes
  // 44 AC 00 00.
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back((v >> (8 * i)) & 0xFF);
  };
  auto text = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header adds 36.
  text("RIFF"), put(36 + data, 4), text("WAVE"), text("fmt "), put(16, 4), put(1, 2), put(2, 2), put(44100, 4);
  put(44100 * 4, 4), put(4, 2), put(16, 2), text("data"), put(data, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    // The step through int16_t matters: converting a negative double straight to an unsigned type
    // is undefined.
    const auto v = uint16_t(int16_t(12000 * std::sin(2 * std::numbers::pi * hz * i / 44100)));
    put(v, 2), put(v, 2);
  }
  // The temporary stream closes at the end of this statement, so the file is complete before
  // anything loads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetEchoToStderr(false);
  // Zero workers means the flag was absent; a given value is raised to at least 1.
  int repeat = 1, workers = 0;
  bool memory = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc)
      repeat = std::max(1, std::atoi(argv[++i]));
    else if (a == "--workers" && i + 1 < argc)
      workers = std::max(1, std::atoi(argv[++i]));
    else if (a == "--memory")
      memory = true;
    else
      files.push_back(a);
  }

  if (files.empty()) {
    const fs::path dir = fs::temp_directory_path() / ("twindeck-decode-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int i = 0; i < 6; ++i) {
      files.push_back((dir / ("f" + std::to_string(i) + ".wav")).string());
      WriteWav(files.back(), 20.0, 200.0 + 50 * i);
    }
    const double one = FolderSeconds(files, 1), two = FolderSeconds(files, 2);
    std::printf(
        "decode_files: six 20 s WAV files: %.3f s on one worker, %.3f s on two (%.2fx; WAV reading is bound by "
        "memory, see bench/decode_mp3.sh for MP3)\n",
        one, two, one / two);
    fs::remove_all(dir);
    return 0;
  }

  if (memory) {
    const auto bytes = ReadFile(files[0]);
    // Sampled after the read, so the encoded file's own pages are not counted as growth.
    const size_t before = ResidentBytes();
    engine::DecodedAudio d = engine::DecodeAudio(View(bytes), engine::AudioTypeFromExtension(files[0]), "memory");
    const size_t after = ResidentBytes();
    if (!d.clip) {
      std::fprintf(stderr, "%s: %s\n", files[0].c_str(), d.error.c_str());
      return 1;
    }
    const double pcm = double(d.clip->samples()) * d.clip->channels() * 2;
    std::printf(
        "memory: %.1f min decoded, 16-bit PCM %.1f MB, clip storage %.1f MB (%.3fx), resident growth %.1f MB (%.3fx; "
        "goal <= 1.15)\n",
        d.clip->length() / 60, pcm / 1e6, d.clip->sampleBytes() / 1e6, d.clip->sampleBytes() / pcm,
        double(after - before) / 1e6, double(after - before) / pcm);
    return double(after - before) / pcm <= 1.15 ? 0 : 1;
  }

  if (workers > 0) {
    std::printf("%.4f\n", FolderSeconds(files, workers));
    return 0;
  }

  std::vector<double> runs;
  for (int r = 0; r < repeat; ++r) {
    const double t0 = Now();
    const auto bytes = ReadFile(files[0]);
    engine::DecodedAudio d = engine::DecodeAudio(View(bytes), engine::AudioTypeFromExtension(files[0]), "bench");
    runs.push_back(Now() - t0);
    if (!d.clip) {
      std::fprintf(stderr, "%s: %s\n", files[0].c_str(), d.error.c_str());
      return 1;
    }
  }
  std::printf("%.4f\n", Median(runs));
  return 0;
}
