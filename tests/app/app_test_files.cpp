/*
 * Starts programs directly with posix_spawn, waits for them, and handles the temporary files
 * around them. RunProgram is StartProgram followed by WaitProgram, and a failed start travels
 * through both as -1.
 */
#include "app_test_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace app_tests {

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path().string()) {}

TempFolder::TempFolder(const std::string& parent) {
  std::string pattern = (std::filesystem::path(parent) / "twindeck-app-XXXXXX").string();
  // mkdtemp replaces the X's in place, hence the writable buffer. If it fails, path_ stays empty
  // and the destructor removes nothing.
  if (const char* made = mkdtemp(pattern.data())) path_ = made;
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

int StartProgram(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath) {
  if (argv.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outPath.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!errPath.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the spawn call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? int(pid) : -1;
}

int WaitProgram(int pid) {
  // waitpid would take 0 or -1 as a request to wait for other children.
  if (pid <= 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait; only that case is retried.
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by signal 9 gives 137, which RunProgram turns into -1.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath) {
  const int status = WaitProgram(StartProgram(argv, outPath, errPath));
  return status >= 128 ? -1 : status;
}

std::string BuiltProgram(const std::string& name) { return std::string(TWINDECK_BINARY_DIR) + "/" + name; }

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace app_tests
