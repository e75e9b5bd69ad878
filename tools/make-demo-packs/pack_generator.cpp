/*
 * Turns the options into a list of output files and renders them on several threads. Run builds
 * the job list, returns early when the stamp and the files are in place, and otherwise lets
 * Prepare clean the folders before workers take jobs from a shared counter. RunJob renders one
 * track or pad, encodes it until its decoded peak fits, and writes it atomically. The stamp is
 * removed first and written last, so its presence means that a whole run succeeded.
 */
#include "pack_generator.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "mp3_writer.h"
#include "oneshot_maker.h"
#include "pack_catalog.h"
#include "rng.h"
#include "song_arranger.h"

namespace demo_packs {
namespace fs = std::filesystem;

namespace {

constexpr float kTinySeconds = 4.0f;
constexpr float kMaxPeakDb = -1.1f;  // decoded peaks stay below -1 dBFS, with a little margin

// A file that cannot be opened yields an empty string, which never equals the stamp text and so
// leads to a rebuild.
std::string ReadSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PackGenerator::PackGenerator(GeneratorOptions options) : options_(std::move(options)) {
  // Jobs indexes the catalog up to this count, so it must not exceed the catalog size. Zero or
  // less leaves just the pad samples.
  options_.packs = std::clamp(options_.packs, 0, static_cast<int>(PackCatalog::Packs().size()));
}

// The same list drives the up-to-date check, the clean-up and the workers. Long tracks come before
// the short pads, which helps the threads finish close together.
std::vector<PackGenerator::Job> PackGenerator::Jobs() const {
  std::vector<Job> jobs;
  const auto& packs = PackCatalog::Packs();
  for (int p = 0; p < options_.packs; ++p)
    for (int t = 0; t < static_cast<int>(packs[p].titles.size()); ++t)
      jobs.push_back({options_.outDir / packs[p].folder / (PackCatalog::TrackStem(packs[p], t) + ".mp3"), p, t});
  for (int i = 0; i < OneshotMaker::Count(); ++i)
    jobs.push_back({options_.outDir / PackCatalog::kOneshotFolder / (OneshotMaker::Name(i) + ".mp3"), -1, i});
  return jobs;
}

// Any setting that changes the output belongs in this text, for example "make-demo-packs 1 full
// packs=12". The thread count is left out because it does not affect the files.
std::string PackGenerator::StampText() const {
  return std::string("make-demo-packs ") + kVersion + (options_.tiny ? " tiny" : " full") +
         " packs=" + std::to_string(options_.packs) + "\n";
}

fs::path PackGenerator::StampPath() const { return options_.outDir / "Snd" / ".demo-packs-stamp"; }

bool PackGenerator::UpToDate(const std::vector<Job>& jobs) const {
  std::error_code ec;
  // Stamp and files are both needed: one deleted MP3 causes a full run. The files are tested for
  // existence, not for content.
  if (!fs::exists(StampPath(), ec) || ReadSmallFile(StampPath()) != StampText()) return false;
  return std::all_of(jobs.begin(), jobs.end(), [](const Job& j) {
    std::error_code e;
    return fs::is_regular_file(j.path, e);
  });
}

// Creates the folders, drops the old stamp, and removes what an earlier version or an interrupted
// run left behind: temporary files, and MP3 files in our folders that this version does not write.
bool PackGenerator::Prepare(const std::vector<Job>& jobs) const {
  std::error_code ec;
  // Dropped before any file changes, so an interrupted run cannot pass for a complete one next
  // time.
  fs::remove(StampPath(), ec);
  std::set<fs::path> wanted, folders;
  for (const Job& j : jobs) {
    wanted.insert(j.path);
    folders.insert(j.path.parent_path());
  }
  // Just the folders of the current jobs are visited; with a smaller pack count, the folders of
  // the omitted packs stay untouched.
  for (const fs::path& folder : folders) {
    fs::create_directories(folder, ec);
    if (ec) {
      std::fprintf(stderr, "make-demo-packs: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
      return false;
    }
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".mp3" && !wanted.count(entry.path()))
        fs::remove(entry.path(), ec);
  }
  // RunJob and Run pass this folder as the place for temporary files, so leftovers are looked for
  // here and not in the subfolders.
  for (const auto& entry : fs::directory_iterator(options_.outDir / "Snd", ec)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.size() > 4 && name[0] == '.' && name.ends_with(".tmp"))
      fs::remove(entry.path(), ec);
  }
  return true;
}

// Runs on several threads at once, so it works on local buffers and reads shared data without
// changing it.
bool PackGenerator::RunJob(const Job& job, double& seconds, std::string& error) const {
  StereoBuffer audio;
  if (job.pack >= 0) {
    const PackInfo& pack = PackCatalog::Packs()[job.pack];
    TrackSpec plan;
    plan.genre = pack.genre;
    plan.bpm = pack.bpm;
    plan.rootPitchClass = PackCatalog::TrackKey(pack, job.index);
    // The seed depends on pack and track alone, so a track comes out the same whichever thread
    // renders it and in whatever order.
    plan.seed = SeedOf(0x7D3C0DEull, static_cast<uint64_t>(job.pack) + 1, static_cast<uint64_t>(job.index) + 1);
    // Most tracks run a little over a minute; the arranger rounds to whole phrases.
    plan.targetSeconds = static_cast<float>(62.0 + 12.0 * Rng(plan.seed).Uniform());
    plan.tinySeconds = options_.tiny ? kTinySeconds : 0.0f;
    audio = SongArranger(plan).Render();
  } else {
    audio = OneshotMaker::Render(job.index);
  }
  seconds = static_cast<double>(audio.Frames()) / kSampleRate;
  // Encoding adds small overshoots to the peaks; measure what a player will output and, where it
  // goes above the limit, encode again a little quieter.
  std::vector<unsigned char> mp3;
  // At most four encodes. Gains add up because audio is scaled in place, and each retry encodes
  // from that audio, not from the decoded MP3.
  for (int attempt = 0;; ++attempt) {
    if (!Mp3Writer::Encode(audio, mp3, error)) return false;
    float peakDb = 0.0f;
    if (!Mp3Writer::DecodedPeakDb(mp3, peakDb)) {
      error = "the encoded stream does not decode";
      return false;
    }
    if (peakDb <= kMaxPeakDb) break;
    if (attempt == 3) {
      error = "peak stays above " + std::to_string(kMaxPeakDb) + " dBFS";
      return false;
    }
    // Aims 0.2 dB below the limit: a decoded peak of -0.5 dBFS needs -0.8 dB to reach -1.3, a
    // factor of about 0.912.
    const float gain = std::pow(10.0f, (kMaxPeakDb - 0.2f - peakDb) / 20.0f);
    for (size_t i = 0; i < audio.Frames(); ++i) {
      audio.left[i] *= gain;
      audio.right[i] *= gain;
    }
  }
  return Mp3Writer::WriteAtomically(job.path, mp3, options_.outDir / "Snd", error);
}

int PackGenerator::ThreadCount() const {
  if (options_.jobs > 0) return options_.jobs;
  // The affinity mask counts the cores this process may use, which can be fewer than the machine
  // has. The fallback may report 0, hence the minimum of 1.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int PackGenerator::Run() {
  const auto start = std::chrono::steady_clock::now();
  const std::vector<Job> jobs = Jobs();
  if (UpToDate(jobs)) {
    // Refresh the stamp's time so build tools see the output as newer than the generator.
    std::error_code ec;
    fs::last_write_time(StampPath(), fs::file_time_type::clock::now(), ec);
    std::printf("make-demo-packs: %s is up to date\n", (options_.outDir / "Snd").c_str());
    return 0;
  }
  if (!Prepare(jobs)) return 1;

  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex reportMutex;
  double audioSeconds = 0.0;
  auto worker = [&] {
    // The atomic increment hands each index to one worker; a worker stops when its index is past
    // the end.
    for (size_t i = next++; i < jobs.size(); i = next++) {
      double seconds = 0.0;
      std::string error;
      bool ok = false;
      // An exception that leaves a thread function would terminate the program, so it becomes an
      // ordinary job failure here.
      try {
        ok = RunJob(jobs[i], seconds, error);
      } catch (const std::exception& e) {
        error = e.what();
      }
      // Taken after the slow work, the lock covers the running total and keeps error lines whole.
      // After a failure the remaining jobs still run, so one run reports all their errors.
      std::lock_guard<std::mutex> lock(reportMutex);
      if (ok) {
        audioSeconds += seconds;
      } else {
        failed = true;
        std::fprintf(stderr, "make-demo-packs: %s: %s\n", jobs[i].path.c_str(), error.c_str());
      }
    }
  };
  const int threads = std::min<int>(ThreadCount(), static_cast<int>(jobs.size()));
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  // All workers must be done before failed and audioSeconds are read without the lock.
  for (std::thread& t : pool) t.join();
  if (failed) return 1;

  std::string error;
  const std::string stamp = StampText();
  if (!Mp3Writer::WriteAtomically(StampPath(), std::vector<unsigned char>(stamp.begin(), stamp.end()),
                                  options_.outDir / "Snd", error)) {
    std::fprintf(stderr, "make-demo-packs: %s\n", error.c_str());
    return 1;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("make-demo-packs: wrote %zu files (%.0f s of audio) into %s in %.1f s with %d threads\n", jobs.size(),
              audioSeconds, (options_.outDir / "Snd").c_str(), wall, threads);
  return 0;
}

}  // namespace demo_packs
