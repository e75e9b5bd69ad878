#pragma once
// Writes the preset folders and the pad samples into a data folder, on all cores, skipping the
// work when a stamp from the same generator version and options is already there.
#include <filesystem>
#include <string>
#include <vector>

namespace demo_packs {

struct GeneratorOptions {
  std::filesystem::path outDir;
  bool tiny = false;  // four-second tracks with the same names and counts, for test fixtures
  int packs = 12;     // how many preset folders, from "Snd/preset4" on
  int jobs = 0;       // worker threads; 0 = one per usable core
};

class PackGenerator {
 public:
  // Bump whenever the generated sound changes, so existing data folders are rebuilt.
  static constexpr const char* kVersion = "1";

  explicit PackGenerator(GeneratorOptions options);
  // 0 on success, 1 when a file could not be written (reported on stderr).
  int Run();

 private:
  struct Job {
    std::filesystem::path path;
    int pack = -1;  // preset folder index, or -1 for a pad sample
    int index = 0;  // track within the pack, or pad sample number
  };

  std::vector<Job> Jobs() const;
  std::string StampText() const;
  std::filesystem::path StampPath() const;
  bool UpToDate(const std::vector<Job>& jobs) const;
  bool Prepare(const std::vector<Job>& jobs) const;
  bool RunJob(const Job& job, double& seconds, std::string& error) const;
  int ThreadCount() const;

  GeneratorOptions options_;
};

}  // namespace demo_packs
