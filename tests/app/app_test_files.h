#pragma once
// Helpers for the tests that run the app's programs: a temporary folder, running a program
// without a shell, reading a file.
#include <string>
#include <vector>

namespace app_tests {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  explicit TempFolder(const std::string& parent);  // in `parent` instead
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs `argv[0]` with the arguments and waits for it; standard output goes to `outPath` and
// standard error to `errPath` (empty: this process's own). The exit status, or -1 when the
// program could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& argv, const std::string& outPath = {}, const std::string& errPath = {});
// The same without waiting: the process id, or -1.
int StartProgram(const std::vector<std::string>& argv, const std::string& outPath = {},
                 const std::string& errPath = {});
// Waits for a started program: its exit status, or 128 + the signal that ended it, or -1.
int WaitProgram(int pid);

// A program built beside the app ("twindeck", "make-demo-packs", ...).
std::string BuiltProgram(const std::string& name);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace app_tests
