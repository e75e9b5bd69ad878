/*
 * Works out which folders may hold the user's music from the environment, the password database
 * and the text of user-dirs.dirs. Candidates starts from HomeFolder, then adds what ParseUserDirs
 * finds or, failing that, the environment variable. An empty string means "not found" at each
 * step, and no step checks that a folder exists. Trailing slashes are cut before paths are
 * compared, so plain string comparison is enough.
 */
#include "media/music_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace media {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The loop stops at one character so that the root survives: "/a/b//" becomes "/a/b" and "///"
// becomes "/".
std::string TrimTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A value as the shell would see it: "$HOME/Music" or "/abs/path", with \" and \\ unescaped.
std::string Expand(std::string_view value, std::string_view home) {
  std::string out;
  if (value.starts_with("$HOME")) {
    const std::string_view rest = value.substr(5);
    // Only "$HOME" itself or "$HOME/..." counts; "$HOMEWORK/x" names another variable and gives
    // "".
    if (!rest.empty() && rest.front() != '/') return {};
    out = std::string(home);
    value = rest;
  } else if (!value.starts_with("/")) {
    return {};
  }
  for (size_t i = 0; i < value.size(); ++i) {
    // The backslash is dropped and the character after it kept; a lone backslash at the very end
    // stays.
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  return TrimTrailingSlashes(out);
}

}  // namespace

std::string MusicFolder::HomeFolder() {
  std::string home = Env("HOME");
  if (home.empty()) {
    // The reentrant form: getpwuid's entry is shared by every thread.
    passwd entry{};
    passwd* pw = nullptr;
    char buffer[4096];
    // A user without an entry gives 0 with a null `pw`, hence both tests. pw_dir points into
    // `buffer`, so it is copied before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &pw) == 0 && pw && pw->pw_dir) home = pw->pw_dir;
  }
  return TrimTrailingSlashes(home);
}

std::string MusicFolder::ParseUserDirs(std::string_view text, std::string_view home) {
  std::string found;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::string_view l(line);
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    constexpr std::string_view kKey = "XDG_MUSIC_DIR=";
    if (!l.starts_with(kKey)) continue;
    l.remove_prefix(kKey.size());
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r')) l.remove_suffix(1);
    if (l.size() >= 2 && l.front() == '"' && l.back() == '"') l = l.substr(1, l.size() - 2);
    // The last assignment wins, as when the shell sources the file.
    if (std::string v = Expand(l, home); !v.empty()) found = v;
  }
  return found;
}

std::vector<std::string> MusicFolder::Candidates() {
  const std::string home = HomeFolder();
  std::vector<std::string> out;
  if (home.empty()) return out;
  const std::string plain = home + "/Music";
  out.push_back(plain);

  std::string configHome = Env("XDG_CONFIG_HOME");
  if (configHome.empty() || configHome.front() != '/') configHome = home + "/.config";
  std::string xdg;
  if (std::ifstream in(configHome + "/user-dirs.dirs"); in) {
    std::stringstream text;
    text << in.rdbuf();
    xdg = ParseUserDirs(text.str(), home);
  }
  if (xdg.empty()) {
    const std::string env = Env("XDG_MUSIC_DIR");
    if (!env.empty() && env.front() == '/') xdg = TrimTrailingSlashes(env);
  }
  if (!xdg.empty() && xdg != home && xdg != plain) out.push_back(xdg);
  return out;
}

}  // namespace media
