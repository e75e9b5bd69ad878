/*
 * Checks that track analysis runs behind a polled worker, that its results survive in a cache
 * file, and that beat grids convert between beats and seconds. The worker tests post a clip, then
 * poll until an answer carrying the request's number appears or time runs out. The worker and a
 * later cache or worker meet only through the file path, so the first one is destroyed before the
 * next opens it. The cache and grid tests call their types directly, without a worker.
 */
#include "engine/analysis/analysis_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/analysis/analysis_cache.h"
#include "engine/analysis/content_key.h"
#include "support/beat_signal.h"
#include "support/temp_folder.h"

namespace {

using engine::AnalysisCache;
using engine::AnalysisWorker;
using testing_support::BeatClip;

// Polls on the wall clock, as the console does once a frame.
std::optional<AnalysisWorker::Result> WaitFor(AnalysisWorker& worker, double seconds = 20.0) {
  // The steady clock keeps a change of system time from stretching or cutting the wait. Running
  // out gives an empty result, so a worker that never answers fails the caller's assertion instead
  // of hanging the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto result = worker.Poll()) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

TEST(TrackAnalysisWorkerTest, SecondLoadComesFromTheCache) {
  testing_support::TempFolder folder;
  const std::string path = folder / AnalysisCache::kFileName;
  const auto clip = BeatClip({123.0, 10.0, 0.2, 44100});
  double bpm = 0;
  {
    // The block ends this worker before the next one opens the same path; bpm is declared outside
    // to outlive it.
    AnalysisWorker worker(path);
    const uint64_t request = worker.Request(clip);
    const auto result = WaitFor(worker);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->request, request);
    EXPECT_FALSE(result->fromCache);
    ASSERT_TRUE(result->analysis.hasTempo()) << result->analysis.error;
    bpm = result->analysis.bpm;
  }
  AnalysisWorker again(path);
  // A newly built clip with equal audio, not the first object again, so the hit cannot come from
  // pointer identity.
  again.Request(BeatClip({123.0, 10.0, 0.2, 44100}));
  const auto cached = WaitFor(again);
  ASSERT_TRUE(cached);
  EXPECT_TRUE(cached->fromCache);
  EXPECT_DOUBLE_EQ(cached->analysis.bpm, bpm);
  EXPECT_NEAR(cached->analysis.grid.firstBeatSeconds(), 0.2, 0.01);
}

TEST(TrackAnalysisWorkerTest, NewTrackCancelsTheOneBefore) {
  AnalysisWorker worker("");
  // The first track is long enough to be still in analysis when the second arrives.
  worker.Request(BeatClip({100.0, 240.0, 0.0, 44100}));
  const uint64_t second = worker.Request(BeatClip({140.0, 8.0, 0.0, 44100}));
  const auto result = WaitFor(worker);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->request, second);
  // The tempo shows that the analysis itself belongs to the second clip, not just the request
  // number.
  EXPECT_NEAR(result->analysis.bpm, 140.0, 0.1);
  // Nothing else follows.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(worker.Poll());
}

TEST(TrackAnalysisWorkerTest, CancelledRequestNeverAnswersAndIsNotCached) {
  testing_support::TempFolder folder;
  const std::string path = folder / AnalysisCache::kFileName;
  const auto clip = BeatClip({100.0, 240.0, 0.0, 44100});
  {
    AnalysisWorker worker(path);
    worker.Request(clip);
    worker.Cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(worker.Poll());
  }  // the destructor stops and joins whatever still runs
  // Opened only once the worker is gone, so a late write by it would already be in the file.
  AnalysisCache cache;
  ASSERT_TRUE(cache.Open(path));
  EXPECT_FALSE(cache.Find(engine::ContentKey(*clip)));
}

TEST(TrackAnalysisCacheTest, DamagedFileIsMovedAsideAndRebuilt) {
  testing_support::TempFolder folder;
  const std::string path = folder / AnalysisCache::kFileName;
  {
    std::ofstream junk(path, std::ios::binary);
    // 22 characters written 512 times make 11264 bytes of junk; the block closes the stream, which
    // flushes it before Open reads the path.
    for (int i = 0; i < 512; ++i) junk << "not a database at all ";
  }
  AnalysisCache cache;
  ASSERT_TRUE(cache.Open(path));
  engine::TrackAnalysis analysis;
  analysis.bpm = 128.0;
  // 0.125, 128 and -9.5 are exact in binary, so the comparisons below do not hinge on rounding.
  analysis.grid = engine::BeatGrid::Constant(0.125, 128.0);
  analysis.lufs = -9.5;
  ASSERT_TRUE(cache.Store("k", analysis));
  const auto found = cache.Find("k");
  ASSERT_TRUE(found);
  EXPECT_DOUBLE_EQ(found->bpm, 128.0);
  EXPECT_DOUBLE_EQ(found->grid.firstBeatSeconds(), 0.125);
  EXPECT_DOUBLE_EQ(found->lufs, -9.5);

  // The damaged file must be kept under a new name, exactly once; whatever follows the prefix in
  // that name is left open.
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.path().filename().string().starts_with(std::string(AnalysisCache::kFileName) + ".corrupt-")) ++aside;
  EXPECT_EQ(aside, 1);
}

TEST(TrackAnalysisCacheTest, NoTempoAndNoLoudnessRoundTrip) {
  testing_support::TempFolder folder;
  AnalysisCache cache;
  ASSERT_TRUE(cache.Open(folder / AnalysisCache::kFileName));
  engine::TrackAnalysis silent;
  silent.error = "silence";
  ASSERT_TRUE(cache.Store("s", silent));
  const auto found = cache.Find("s");
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->hasTempo());
  EXPECT_FALSE(found->hasLoudness());
  EXPECT_EQ(found->error, "silence");
  // An unknown key gives no entry at all, unlike the stored analysis above, which is found but has
  // no tempo.
  EXPECT_FALSE(cache.Find("missing"));
}

TEST(TrackAnalysisGridTest, BeatsAndTimesAgreeAcrossSegments) {
  const auto constant = engine::BeatGrid::Constant(0.5, 120.0);
  // At 120 BPM a beat lasts 0.5 s, so 1.75 s is (1.75 - 0.5) / 0.5 = 2.5 beats after the first,
  // which counts as beat 0.
  EXPECT_DOUBLE_EQ(constant.BeatAt(1.75), 2.5);
  EXPECT_DOUBLE_EQ(constant.TimeOfBeat(-1.0), 0.0);
  // 1.2 s is beat 1.4, which rounds to beat 1 at 0.5 + 0.5 = 1.0 s.
  EXPECT_DOUBLE_EQ(constant.NearestBeatSeconds(1.2), 1.0);
  EXPECT_TRUE(engine::BeatGrid::Constant(0.0, 0.0).empty());
  // 120 BPM for four beats, then 100 BPM.
  const engine::BeatGrid varying({{0.0, 0.5}, {2.0, 0.6}});
  // Beat numbers run on across segments: the second starts at 2.0 s as beat 4, and 0.6 s more at
  // 0.6 s a beat gives 5.
  EXPECT_DOUBLE_EQ(varying.BeatAt(2.6), 5.0);
  EXPECT_DOUBLE_EQ(varying.TimeOfBeat(5.0), 2.6);
  EXPECT_DOUBLE_EQ(varying.BpmAt(1.0), 120.0);
  EXPECT_DOUBLE_EQ(varying.BpmAt(3.0), 100.0);
  // Out of order or a period that is not positive: no grid.
  EXPECT_TRUE(engine::BeatGrid({{1.0, 0.5}, {0.5, 0.5}}).empty());
  EXPECT_TRUE(engine::BeatGrid({{0.0, -0.5}}).empty());
}

}  // namespace
