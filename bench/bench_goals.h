#pragma once
// Goals for the Google Benchmark programs. BenchGoals prints the rows as the console reporter
// does and keeps them; after the run, main checks figures against goals, and Finish lists the
// misses and gives the program's exit code (1 on any miss):
//   int main(int argc, char** argv) {
//     BenchGoals goals;
//     if (!goals.RunBenchmarks(argc, argv)) return 2;
//     goals.AtMost("BM_Frame", "a frame, ms CPU", goals.CpuSeconds("BM_Frame") * 1e3, 4);
//     return goals.Finish();
//   }
// Rows are named by function and arguments ("BM_MasterLimiter/0"); with repetitions their median
// stands for them. A row that failed misses every goal on it; one left out by a filter is skipped.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class BenchGoals : public benchmark::ConsoleReporter {
 public:
  // Plain rows with counters after them, as benchmark prints into a file or a pipe.
  BenchGoals() : ConsoleReporter(OO_None) {}

  // Runs the benchmarks the command line selects; false when it holds arguments benchmark
  // does not know.
  bool RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(this);
    benchmark::Shutdown();
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      std::string name = r.run_name.function_name;
      if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median || (r.run_type == Run::RT_Iteration && !medians_.count(name))) rows_[name] = r;
      if (median) medians_.insert(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Per iteration, in seconds; NaN when the row did not run or failed.
  double RealSeconds(const std::string& row) const {
    const Run* r = Find(row);
    return r ? r->GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r->time_unit) : NAN;
  }
  double CpuSeconds(const std::string& row) const {
    const Run* r = Find(row);
    return r ? r->GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r->time_unit) : NAN;
  }
  double Counter(const std::string& row, const std::string& counter) const {
    const Run* r = Find(row);
    if (!r) return NAN;
    const auto c = r->counters.find(counter);
    return c == r->counters.end() ? NAN : double(c->second);
  }
  bool Ran(const std::string& row) const { return rows_.count(row) > 0; }

  // Prints the figure beside its goal and remembers a miss. `row` names the benchmark the figure
  // comes from: a row left out by a filter skips the goal, a failed one misses it.
  void AtMost(const std::string& row, const std::string& what, double figure, double goal) {
    Check(row, what, figure, goal, figure <= goal, "<=");
  }
  void AtLeast(const std::string& row, const std::string& what, double figure, double goal) {
    Check(row, what, figure, goal, figure >= goal, ">=");
  }

  int Finish() const {
    if (missed_.empty()) return 0;
    std::printf("goals missed:\n");
    for (const auto& m : missed_) std::printf("  %s\n", m.c_str());
    return 1;
  }

 private:
  const Run* Find(const std::string& row) const {
    const auto r = rows_.find(row);
    return r == rows_.end() || r->second.error_occurred ? nullptr : &r->second;
  }

  void Check(const std::string& row, const std::string& what, double figure, double goal, bool met, const char* op) {
    if (!Ran(row)) return;
    char line[256];
    std::snprintf(line, sizeof line, "%s: %.4g (goal %s %g)", what.c_str(), figure, op, goal);
    std::printf("%s%s\n", line, met ? "" : ": MISSED");
    if (!met) missed_.push_back(line);
  }

  std::map<std::string, Run> rows_;
  std::set<std::string> medians_;
  std::vector<std::string> missed_;
};
