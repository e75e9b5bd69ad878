// twindeck-analyze: the console's track analysis from the command line. One JSON line per file:
// {"path", "bpm", "firstBeat" (seconds), "lufs"} — bpm and firstBeat null (with "reason") when the
// track has no steady beat, lufs null when it is silent — or {"path", "error"} when the file
// cannot be read or decoded. Shares the console's analysis cache. Exit status: 0 every file
// analysed, 1 some file failed, 2 usage error.
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/analysis/analysis_cache.h"
#include "engine/analysis/content_key.h"
#include "engine/analysis/track_analyzer.h"
#include "engine/audio/audio_decoder.h"
#include "engine/core/paths.h"
#include "tools/guarded_main.h"

namespace {

namespace fs = std::filesystem;

// Two hours of 16-bit stereo WAV at 48 kHz, with room to spare.
constexpr std::uintmax_t kMaxFileBytes = 2ull << 30;

// Loads the whole file into bytes, or returns false with the reason in error. After a failed read
// bytes may hold partial data, so use it only on true.
bool ReadAudioFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) {
  std::error_code ec;
  // status follows symbolic links, so a link to an audio file is accepted. Folders and pipes are
  // turned away before the file is opened; opening a pipe could block.
  const auto status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) {
    error = ec ? ec.message() : "not a regular file";
    return false;
  }
  // The size is checked before the buffer grows, so a file that is too large costs no memory. A
  // file of exactly 2147483648 bytes still passes.
  const auto size = fs::file_size(path, ec);
  if (ec || size > kMaxFileBytes) {
    error = ec ? ec.message() : "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  bytes.resize(size);
  // Asks for exactly the size found above, so a file that has shrunk since then fails here instead
  // of leaving zeros at the end. An empty file passes and is left to the decoder.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

// Nearest multiple of step, which must not be 0: Round(127.996, 0.01) takes 12799.6 to 12800 and
// gives 128.
double Round(double value, double step) { return std::round(value / step) * step; }

}  // namespace

namespace {

int Run(int argc, char** argv) {
  CLI::App app{
      "Analyses audio files as the Twin Deck console does: tempo, first beat and loudness, one JSON line each.\n"
      "Exit status: 0 every file analysed, 1 some file could not be read or decoded, 2 usage error."};
  std::vector<std::string> files;
  std::string persistent;
  bool noCache = false;
  double minBpm = 70.0, maxBpm = 180.0;
  app.add_option("FILE", files, "MP3, WAV, FLAC or Ogg Vorbis files")->required();
  app.add_option("--persistent", persistent, "Folder of the analysis cache (default: the console's persistent folder)");
  app.add_flag("--no-cache", noCache, "Analyse every file afresh and store nothing");
  app.add_option("--min-bpm", minBpm, "Slowest tempo reported (default 70)")->check(CLI::Range(20.0, 400.0));
  app.add_option("--max-bpm", maxBpm, "Fastest tempo reported (default 180)")->check(CLI::Range(20.0, 400.0));
  std::string onsetMethod = engine::AnalysisOptions{}.onsetMethod;
  app.add_option("--onset-method", onsetMethod, "aubio's onset descriptor, for measuring the others (default specflux)")
      ->check(CLI::IsMember({"specflux", "hfc", "complex", "energy", "phase", "specdiff", "kl", "mkl", "wphase"}));
  CLI11_PARSE(app, argc, argv);
  // Also catches a range given the wrong way round. With a minimum of 100, a maximum of 149 is
  // refused and 150 is accepted.
  if (maxBpm < 1.5 * minBpm) {
    std::cerr << "twindeck-analyze: --max-bpm must be at least 1.5 times --min-bpm\n";
    return 2;
  }

  engine::AnalysisCache cache;
  // The cache holds results of the default analysis only.
  const bool defaultRange = minBpm == 70.0 && maxBpm == 180.0 && onsetMethod == engine::AnalysisOptions{}.onsetMethod;
  // The cache key is made from the audio alone and says nothing of the options, so results of
  // another range or onset method would be mixed up with the default ones. Giving --min-bpm 70
  // explicitly still counts as the default, since it parses to the same number.
  if (!noCache && defaultRange) {
    const std::string folder = persistent.empty() ? engine::Paths::DefaultPersistentDataPath() : persistent;
    std::error_code ec;
    fs::create_directories(folder, ec);
    cache.Open((fs::path(folder) / engine::AnalysisCache::kFileName).string());
  }
  engine::AnalysisOptions options;
  options.range = {minBpm, maxBpm};
  options.onsetMethod = onsetMethod;
  const engine::TrackAnalyzer analyzer(options);

  // Once set to 1 it stays so; later files that succeed do not reset it.
  int status = 0;
  for (const std::string& path : files) {
    nlohmann::json line;
    line["path"] = path;
    std::vector<unsigned char> bytes;
    std::string error;
    engine::DecodedAudio decoded;
    // When reading fails, decoded keeps its empty clip and error keeps the reason, so both kinds
    // of failure end in the same branch below.
    if (ReadAudioFile(path, bytes, error)) {
      decoded = engine::DecodeAudio(bytes, engine::AudioTypeFromExtension(path), fs::path(path).stem().string());
      error = decoded.error;
    }
    bytes = {};
    // The clip decides, not the error text. A failed file gets its line and the loop goes on with
    // the next one.
    if (!decoded.clip) {
      line["error"] = error.empty() ? "cannot decode" : error;
      std::cout << line.dump() << std::endl;
      status = 1;
      continue;
    }
    // Made from the decoded audio, not from the path, so a renamed copy has the same key. The
    // price is that a file must be decoded even when its result is already cached.
    const std::string key = engine::ContentKey(*decoded.clip);
    auto analysis = cache.Find(key);
    // Only a miss runs the analyser. Its result is handed to the cache even when no tempo was
    // found.
    if (!analysis) {
      analysis = analyzer.Analyze(*decoded.clip);
      cache.Store(key, *analysis);
    }
    if (analysis->hasTempo()) {
      line["bpm"] = Round(analysis->bpm, 0.01);
      line["firstBeat"] = Round(analysis->grid.firstBeatSeconds(), 0.0001);
    } else {
      line["bpm"] = nullptr;
      line["firstBeat"] = nullptr;
      line["reason"] = analysis->error;
    }
    // Both branches are spelled out as json because the conditional operator needs one common
    // type.
    line["lufs"] = analysis->hasLoudness() ? nlohmann::json(Round(analysis->lufs, 0.01)) : nlohmann::json(nullptr);
    std::cout << line.dump() << std::endl;
    // endl has just flushed, so a closed output shows up here, and the remaining files are not
    // analysed for nobody.
    if (!std::cout) return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::GuardedMain("twindeck-analyze", 1, [&] { return Run(argc, argv); });
}
