// The music library's speed and memory, each against its goal (exit 1 on a miss):
//   - first index of 20,000 small tagged MP3 files (made once here with lame, in a temporary
//     folder) at most 1.5 x a bare TagLib loop reading the same files' tags in the same run (the
//     best of three rounds of each, taken in turns);
//   - a rescan with nothing changed within 0.5 s;
//   - search as you type at 100,000 tracks (the panel's count and first page for each keystroke,
//     with and without its tempo and not-played filters) within a frame (16 ms), reported at 1k,
//     10k and 100k to show it stays flat;
//   - resident memory the library adds at 100,000 tracks (the open index, a page of results and
//     the scanner's table of known files) at most 150 MB.
// bench_library_index [--files N] changes the folder's size for a quick look (goals still apply);
// LIBRARY_BENCH_DETAIL=1 prints each keystroke's figures at 100k tracks.
#include <stdlib.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "media/library/library_database.h"
#include "media/library/library_scanner.h"

namespace fs = std::filesystem;

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BigEndian(std::string& out, std::uint32_t value, bool syncsafe) {
  if (syncsafe)
    value =
        ((value & 0x0fe00000u) << 3) | ((value & 0x001fc000u) << 2) | ((value & 0x00003f80u) << 1) | (value & 0x7fu);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

std::string Id3(const std::vector<std::pair<const char*, std::string>>& frames) {
  std::string body;
  for (const auto& [id, text] : frames) {
    body += id;
    BigEndian(body, static_cast<std::uint32_t>(text.size() + 1), true);
    body += std::string("\0\0\3", 3) + text;
  }
  std::string tag("ID3\4\0\0", 6);
  BigEndian(tag, static_cast<std::uint32_t>(body.size()), true);
  return tag + body;
}

const char* const kWords[] = {"deep",   "dance", "disco", "dream",  "night",  "love",  "blue",  "moon",
                              "fire",   "river", "storm", "city",   "heart",  "light", "dark",  "gold",
                              "silver", "ocean", "star",  "wild",   "soul",   "funk",  "house", "techno",
                              "acid",   "bass",  "drum",  "rhythm", "groove", "dust"};
constexpr int kWordCount = sizeof kWords / sizeof *kWords;

std::string Title(int i) {
  return std::string(kWords[i % kWordCount]) + " " + kWords[(i / kWordCount) % kWordCount] + " " + std::to_string(i);
}

// One second of a tone, encoded once by lame; every file is this body under its own tag.
bool EncodeBody(const std::string& folder, std::string& body) {
  const std::string wav = folder + "/tone.wav", mp3 = folder + "/tone.mp3";
  {
    std::ofstream out(wav, std::ios::binary);
    const std::uint32_t rate = 8000, frames = rate;
    auto le = [&](std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    out << "RIFF";
    le(36 + frames * 2, 4);
    out << "WAVEfmt ";
    le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(rate * 2, 4), le(2, 2), le(16, 2);
    out << "data";
    le(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) le(static_cast<std::uint16_t>((i % 20) * 800), 2);
  }
  const std::string command = "lame --silent -m m -b 8 '" + wav + "' '" + mp3 + "'";
  if (std::system(command.c_str()) != 0) return false;
  std::ifstream in(mp3, std::ios::binary);
  body.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(wav), fs::remove(mp3);
  return !body.empty();
}

struct Goal {
  std::string what;
  double value, limit;
};

}  // namespace

int main(int argc, char** argv) {
  int files = 20000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--files") == 0) files = std::max(1, std::atoi(argv[i + 1]));
  engine::Log::SetEchoToStderr(false);

  std::string pattern = (fs::temp_directory_path() / "twindeck-library-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string folder = pattern, music = folder + "/music";
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{folder};

  std::string body;
  if (!EncodeBody(folder, body)) {
    std::fprintf(stderr, "bench_library_index: lame could not make the sample MP3\n");
    return 1;
  }
  std::vector<std::string> paths;
  for (int i = 0; i < files; ++i) {
    const std::string sub = music + "/artist" + std::to_string(i / 200);
    if (i % 200 == 0) fs::create_directories(sub);
    paths.push_back(sub + "/" + std::to_string(i) + ".mp3");
    std::ofstream out(paths.back(), std::ios::binary);
    out << Id3({{"TIT2", Title(i)},
                {"TPE1", "Artist " + std::to_string(i / 200)},
                {"TALB", "Album " + std::to_string(i / 20)},
                {"TCON", kWords[(i / 7) % kWordCount]},
                {"TBPM", std::to_string(80 + i % 90)}})
        << body;
  }
  std::printf("%d tagged MP3 files of %zu bytes each in a temporary folder\n", files, body.size() + 40);

  // The peer: TagLib's own loop over the same files, the page cache warmed by a first pass.
  const auto bareLoop = [&] {
    std::size_t characters = 0;
    for (const std::string& path : paths) {
      TagLib::FileRef ref(path.c_str(), true, TagLib::AudioProperties::Fast);
      if (ref.isNull()) continue;
      characters += ref.tag()->title().size() + ref.tag()->artist().size() + ref.tag()->album().size() +
                    ref.tag()->genre().size() +
                    static_cast<std::size_t>(ref.audioProperties()->lengthInMilliseconds() > 0);
    }
    return characters;
  };
  // Best of a few rounds each, taken in turns: a machine shared with other work slows single
  // runs by a factor that has nothing to do with either side.
  constexpr int kRounds = 3;
  bareLoop();
  double bare = 1e9, index = 1e9, start = 0;
  std::size_t read = 0;
  media::LibraryDatabase db;
  media::LibraryScanner scanner(db);
  media::ScanResult first;
  for (int round = 0; round < kRounds; ++round) {
    start = Now();
    read = bareLoop();
    bare = std::min(bare, Now() - start);
    db.Close();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(folder + "/library.db" + suffix);
    if (!db.Open(folder + "/library.db")) return 1;
    start = Now();
    first = scanner.Scan({music});
    index = std::min(index, Now() - start);
  }
  start = Now();
  const media::ScanResult again = scanner.Scan({music});
  const double rescan = Now() - start;
  std::printf("bare TagLib loop %.3f s (%zu characters), first index %.3f s (%lld added), ratio %.2f\n", bare, read,
              index, static_cast<long long>(first.added), index / bare);
  std::printf("rescan with nothing changed %.3f s (%lld unchanged)\n", rescan, static_cast<long long>(again.unchanged));
  db.Close();

  std::vector<Goal> goals{{"first index / bare TagLib loop", index / bare, 1.5}, {"rescan, s", rescan, 0.5}};
  if (first.added != files || again.unchanged != files) goals.push_back({"files indexed and then unchanged", 0, -1});

  // Search as you type over generated libraries of three sizes.
  const double before = ResidentMb();
  double worst100k = 0, memory = 0;
  for (const int size : {1000, 10000, 100000}) {
    media::LibraryDatabase big;
    const std::string path = folder + "/big" + std::to_string(size) + ".db";
    if (!big.Open(path)) return 1;
    {
      engine::SqlTransaction transaction(big.Sql());
      for (int i = 0; i < size; ++i) {
        media::LibraryTrack track;
        track.path = "/music/artist" + std::to_string(i / 200) + "/" + std::to_string(i) + ".mp3";
        track.title = Title(i);
        track.artist = "Artist " + std::to_string(i / 200);
        track.album = "Album " + std::to_string(i / 20);
        track.genre = kWords[(i / 7) % kWordCount];
        track.bpm = 80 + i % 90;
        track.addedAt = i;
        big.Upsert(track);
      }
      transaction.Commit();
    }
    big.Close();
    const double opened = ResidentMb();
    if (!big.Open(path)) return 1;
    double worst = 0;
    // The panel's filters as a DJ uses them: within 6 % of a deck at 120 BPM, and a set's worth of
    // tracks already played.
    media::LibraryFilter filter;
    filter.minBpm = 112.8, filter.maxBpm = 127.2, filter.notPlayed = true;
    for (int i = 0; i < 40; ++i)
      big.MarkPlayed("/music/artist" + std::to_string(i) + "/" + std::to_string(i * 200) + ".mp3");
    for (const bool filtered : {false, true})
      for (const char* typed : {"", "d", "de", "dee", "deep", "deep d", "deep da", "s", "si", "sil", "silv", "z"})
        for (const auto sort : {media::LibrarySort::Relevance, media::LibrarySort::Bpm, media::LibrarySort::Title}) {
          const media::LibraryFilter& used = filtered ? filter : media::LibraryFilter{};
          start = Now();
          const std::int64_t count = big.Count(typed, used);
          const double counted = Now() - start;
          const auto page = big.Find(typed, sort, false, 0, 11, used, count);
          worst = std::max(worst, Now() - start);
          if (std::getenv("LIBRARY_BENCH_DETAIL") && size == 100000)
            std::printf("  '%s'%s sort %d: count %.2f ms, page %.2f ms (%lld)\n", typed, filtered ? " filtered" : "",
                        static_cast<int>(sort), counted * 1e3, (Now() - start - counted) * 1e3,
                        static_cast<long long>(count));
          if (count > 0 && page.empty()) goals.push_back({"a search found its page", 0, -1});
        }
    std::printf("search as you type at %6d tracks: slowest keystroke %.2f ms\n", size, worst * 1e3);
    if (size == 100000) {
      worst100k = worst;
      const auto stamps = big.Stamps();  // what a scan of this library holds
      memory = ResidentMb() - std::min(before, opened);
      std::printf("resident memory the library adds at %d tracks: %.1f MB (%zu known files)\n", size, memory,
                  stamps.size());
    }
  }
  goals.push_back({"search keystroke at 100k tracks, ms", worst100k * 1e3, 16});
  goals.push_back({"memory at 100k tracks, MB", memory, 150});

  int missed = 0;
  for (const Goal& goal : goals) {
    const bool met = goal.value <= goal.limit;
    std::printf("%-40s %10.3f  goal <= %.3f  %s\n", goal.what.c_str(), goal.value, goal.limit, met ? "met" : "MISSED");
    missed += !met;
  }
  return missed ? 1 : 0;
}
