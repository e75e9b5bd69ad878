#include "engine/content/content_cache.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <vector>

#include "engine/content/cache_lock.h"
#include "engine/content/package_archive.h"
#include "engine/core/log.h"
#include "engine/web/web_fetch.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr const char* kIndexName = "index.json";
// The cache marks the folder it made with a Cache Directory Tagging file: backup tools skip the
// folder, and the cache never stores into or removes from a folder that lacks it.
constexpr const char* kMarkerName = "CACHEDIR.TAG";
constexpr const char* kMarkerSignature = "Signature: 8a477f597d28d172789f06886806bc55";

// One cached package as stored in the index. The entry is the folder name under the root, and a
// checksum of 0 means that none was given with the request.
struct IndexEntry {
  std::string address;
  int version = 0;
  std::uint32_t checksum = 0;
  std::uint64_t size = 0;
  std::string entry;
};

struct CacheState {
  std::string root;
  bool cleaned = false;
  int nextTemp = 0;
  // Why the root is not used (a folder the cache did not make); empty when it is.
  std::string refusal;
};

CacheState& S() {
  static CacheState s;
  return s;
}

bool IsEntryName(const std::string& name) { return std::regex_match(name, std::regex("[0-9a-f]{16}")); }

// A temporary file or folder the cache left behind: the index being written (only ever seen
// outside the lock after a crash), or a download of a process that no longer runs. Another
// running instance's download in progress is not one.
bool IsLeftover(const std::string& name) {
  if (name == std::string(kIndexName) + ".part") return true;
  std::smatch match;
  if (!std::regex_match(name, match, std::regex("[0-9a-f]{16}\\.([0-9]{1,9})-[0-9]+\\.part(\\.d)?"))) return false;
  const pid_t pid = static_cast<pid_t>(std::stol(match[1].str()));
  const bool running = pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
  return !running;
}

bool IsMarked(const std::string& root) {
  std::ifstream in(fs::path(root) / kMarkerName, std::ios::binary);
  std::string line;
  return std::getline(in, line) && line == kMarkerSignature;
}

// The marker appears whole or not at all: another instance starting at the same moment never
// reads a half-written one.
bool WriteMarker(const std::string& root) {
  const fs::path marker = fs::path(root) / kMarkerName;
  const fs::path part = marker.string() + "." + std::to_string(::getpid()) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << kMarkerSignature << "\n# Twin Deck's content cache: it removes only what it stored here.\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(part, marker, ec);
  if (ec) fs::remove(part, ec);
  return IsMarked(root);
}

// An unmarked folder may be made the cache's own when it holds nothing, or only what another
// instance marking it at the same moment has put there (its lock and its marker on the way).
bool HoldsOnlyMarkingInProgress(const std::string& root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return false;
  const std::string markerPrefix = std::string(kMarkerName) + ".";
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name != kMarkerName && name != CacheLock::kFileName && !name.starts_with(markerPrefix)) return false;
  }
  return !ec;
}

// Best effort: a path that cannot be opened is skipped without an error, and callers carry on.
void SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Reads the index; a missing file is an empty cache, an unreadable one an error.
bool ReadIndex(const std::string& root, std::vector<IndexEntry>& out, std::string& error) {
  out.clear();
  std::ifstream in(fs::path(root) / kIndexName, std::ios::binary);
  if (!in) return true;
  // Exceptions are off for the parse, so malformed text gives a discarded value, which then fails
  // the object test below.
  const auto j = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
  const auto packages = j.is_object() ? j.find("packages") : j.end();
  if (!j.is_object() || packages == j.end() || !packages->is_array()) {
    error = "The content cache index " + (fs::path(root) / kIndexName).string() + " cannot be read";
    return false;
  }
  for (const auto& p : *packages) {
    if (!p.is_object()) continue;
    IndexEntry e;
    e.address = p.value("address", "");
    e.version = p.value("version", 0);
    e.checksum = p.value("checksum", 0u);
    e.size = p.value("size", std::uint64_t{0});
    e.entry = p.value("entry", "");
    // Records whose folder name has the wrong form are dropped here and vanish from the file at
    // the next write.
    if (IsEntryName(e.entry)) out.push_back(std::move(e));
  }
  return true;
}

// Replaces the index in one rename, so a reader sees the old one or the new one.
bool WriteIndex(const std::string& root, const std::vector<IndexEntry>& entries) {
  nlohmann::json packages = nlohmann::json::array();
  for (const auto& e : entries)
    packages.push_back({{"address", e.address},
                        {"version", e.version},
                        {"checksum", e.checksum},
                        {"size", e.size},
                        {"entry", e.entry}});
  const std::string text = nlohmann::json{{"packages", packages}}.dump(1) + "\n";
  const std::string temp = (fs::path(root) / kIndexName).string() + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush brings out write errors such as a full disk while the old index is still in place.
    if (!out.flush()) {
      Log::Error("The content cache index cannot be written in " + root);
      return false;
    }
  }
  // The contents have to reach the disk before the rename; otherwise a crash could leave the new
  // name on an incomplete file. Syncing the folder afterwards makes the rename itself last.
  SyncPath(temp, O_RDONLY);
  std::error_code ec;
  fs::rename(temp, fs::path(root) / kIndexName, ec);
  if (ec) {
    Log::Error("The content cache index cannot be replaced: " + ec.message());
    return false;
  }
  SyncPath(root, O_RDONLY | O_DIRECTORY);
  return true;
}

// A name that does not exist counts as removed, since remove_all reports no error for it.
bool RemoveInside(const std::string& root, const std::string& name) {
  std::error_code ec;
  // remove_all takes a link itself away, never what it points to.
  fs::remove_all(fs::path(root) / name, ec);
  if (ec) Log::Warning("The content cache could not remove " + name + ": " + ec.message());
  return !ec;
}

// The root, created (and marked) when missing and cleaned of leftovers on first use. A folder
// that is not marked is used only when it is empty; otherwise S().refusal says why not.
const std::string& PreparedRoot() {
  CacheState& s = S();
  if (s.root.empty()) s.root = ContentCache::DefaultRoot();
  if (s.cleaned) return s.root;
  s.cleaned = true;
  s.refusal.clear();
  std::error_code ec;
  if (!fs::exists(s.root, ec)) {
    fs::create_directories(s.root, ec);
    if (ec)
      Log::Error("The content cache folder " + s.root + " cannot be created: " + ec.message());
    else
      ::chmod(s.root.c_str(), 0700);
  }
  if (!IsMarked(s.root)) {
    if (!HoldsOnlyMarkingInProgress(s.root) || !WriteMarker(s.root)) {
      s.refusal = "The content cache folder " + s.root + " is not Twin Deck's own (it has no " + kMarkerName +
                  "); nothing is stored in it or removed from it";
      Log::Error(s.refusal);
      return s.root;
    }
  }
  const CacheLock lock(s.root);
  for (fs::directory_iterator it(s.root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsLeftover(name)) RemoveInside(s.root, name);
  }
  return s.root;
}

}  // namespace

// State of one request, shared between the ContentFetch handle and any awaiter. The worker part is
// a separate shared object because the transfer's callbacks hold it, and may still use it after
// the handle has gone.
struct ContentFetchState {
  // Written by the worker while the package arrives; read on the main thread once the fetch is done.
  struct Worker {
    std::uint32_t expectedChecksum = 0;
    std::uint64_t expectedSize = 0;
    std::string archivePath, unpackPath, finalPath;
    uLong crc = crc32(0L, Z_NULL, 0);
    std::uint64_t received = 0;
    std::string error;
    std::vector<std::string> scenes;
  };

  std::string address;
  int version = 0;
  std::uint32_t checksum = 0;
  std::string root, entry;
  std::shared_ptr<Worker> worker;
  WebFetch fetch;
  bool done = false;
  bool fromCache = false;
  std::string error;
  ContentPackagePtr package;

  bool Poll();
  void Finish();
};

namespace {

// Puts the unpacked package at its final name. Another instance may place the same package
// there meanwhile, and may be reading it: an existing folder is swapped out in one step
// (RENAME_EXCHANGE), so the name always holds a whole package, and then removed.
void MoveIntoPlace(ContentFetchState::Worker& w) {
  const CacheLock lock(fs::path(w.finalPath).parent_path().string());
  std::error_code ec;
  if (::renameat2(AT_FDCWD, w.unpackPath.c_str(), AT_FDCWD, w.finalPath.c_str(), RENAME_EXCHANGE) == 0) {
    fs::remove_all(w.unpackPath, ec);
    return;
  }
  // Nothing there yet, or a file system without the exchange.
  if (errno != ENOENT) fs::remove_all(w.finalPath, ec);
  fs::rename(w.unpackPath, w.finalPath, ec);
  if (ec) w.error = "The package cannot be moved into the cache: " + ec.message();
}

void CheckAndUnpack(ContentFetchState::Worker& w) {
  if (w.expectedSize != 0 && w.received != w.expectedSize) {
    w.error = "The package arrived with " + std::to_string(w.received) + " bytes instead of " +
              std::to_string(w.expectedSize);
  } else if (w.expectedChecksum != 0 && w.crc != w.expectedChecksum) {
    w.error = "The package's CRC-32 is " + std::to_string(w.crc) + ", expected " + std::to_string(w.expectedChecksum);
  }
  std::error_code ec;
  if (w.error.empty()) {
    // The archive itself is never kept: what is synced is the unpacked package it becomes.
    if (PackageArchive::Extract(w.archivePath, w.unpackPath, w.error)) {
      if (auto manifest = PackageArchive::ReadManifest(w.unpackPath, w.error)) w.scenes = manifest->scenes;
    }
  }
  fs::remove(w.archivePath, ec);
  if (w.error.empty()) {
    SyncPath(w.unpackPath, O_RDONLY | O_DIRECTORY);
    MoveIntoPlace(w);
    SyncPath(fs::path(w.finalPath).parent_path().string(), O_RDONLY | O_DIRECTORY);
  }
  if (!w.error.empty()) fs::remove_all(w.unpackPath, ec);
}

}  // namespace

// Completion is driven by the caller: nothing enters the index until somebody polls. Finish sets
// done first, so it runs once.
bool ContentFetchState::Poll() {
  if (!done && fetch.isDone()) Finish();
  return done;
}

void ContentFetchState::Finish() {
  done = true;
  std::error_code ec;
  error = !fetch.error().empty() ? fetch.error() : worker->error;
  if (!error.empty()) {
    fs::remove(worker->archivePath, ec);
    return;
  }
  // Another instance on the same cache may be updating the index too: one at a time.
  const CacheLock lock(root);
  std::vector<IndexEntry> index;
  std::string readError;
  if (!ReadIndex(root, index, readError)) Log::Warning(readError + "; it is started afresh");
  // The new version replaces every other version of the address.
  for (const IndexEntry& old : index)
    if (old.address == address && old.entry != entry) RemoveInside(root, old.entry);
  std::erase_if(index, [&](const IndexEntry& e) { return e.address == address || e.entry == entry; });
  index.push_back({address, version, checksum, worker->received, entry});
  if (!WriteIndex(root, index)) {
    error = "The content cache index could not be updated";
    RemoveInside(root, entry);
    return;
  }
  package = std::make_shared<ContentPackage>(address, version, checksum, worker->finalPath, worker->scenes);
}

ContentFetch::~ContentFetch() {
  // A moved-from handle has no state. A transfer that finished but was never polled is still
  // treated as unfinished here, and its folder stays unindexed until a later cleaning removes it.
  if (!state_ || state_->done) return;
  // The transfer stops at its next block; its half-written file goes at once.
  state_->fetch.Abort();
  std::error_code ec;
  fs::remove(state_->worker->archivePath, ec);
}

ContentFetch& ContentFetch::operator=(ContentFetch&& other) noexcept {
  if (this != &other) {
    // Moving the old request into a local lets its destructor abort the transfer if it is still
    // running.
    ContentFetch dropped(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

// Const, yet it may complete the fetch and write the index. A handle without a request counts as
// done.
bool ContentFetch::isDone() const { return !state_ || state_->Poll(); }

const std::string& ContentFetch::error() const {
  static const std::string kNone = "No request", kEmpty;
  if (!state_) return kNone;
  return state_->Poll() ? state_->error : kEmpty;
}

std::uint64_t ContentFetch::bytesReceived() const { return state_ ? state_->fetch.bytesReceived() : 0; }

double ContentFetch::progress() const {
  if (isDone()) return 1;
  return state_->fetch.progress();
}

// The result is null while the fetch is running, after an error and without a request.
ContentPackagePtr ContentFetch::package() const { return isDone() && state_ ? state_->package : nullptr; }

bool ContentFetch::fromCache() const { return state_ && state_->fromCache; }

WaitAwaiter ContentFetch::operator co_await() const {
  // The awaiter holds its own reference to the state and polls it, so awaiting also carries out
  // Finish.
  return Until([state = state_] { return !state || state->Poll(); });
}

std::string ContentCache::DefaultRoot() {
  // A variable that is set but empty is treated like an unset one.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/twindeck";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/twindeck";
  // The user id gives each user a separate folder in the shared temporary directory.
  return (fs::temp_directory_path() / ("twindeck-cache-" + std::to_string(getuid()))).string();
}

std::string ContentCache::Root() { return PreparedRoot(); }

// An empty folder name selects the default root again. Fetches already under way keep the root
// they started with.
void ContentCache::SetRoot(std::string folder) {
  S().root = std::move(folder);
  S().cleaned = false;
}

std::string ContentCache::EntryName(const std::string& address, int version) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  // The line break separates the parts, so "pack1" with version 2 and "pack" with version 12 hash
  // different text.
  const std::string key = address + '\n' + std::to_string(version);
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[17];
  // Leading zeros keep the name at 16 digits, the form IsEntryName requires; the 17th byte holds
  // the terminator.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool ContentCache::IsCached(const std::string& address, std::string* error) {
  std::vector<IndexEntry> index;
  std::string readError;
  const std::string& root = PreparedRoot();
  if (!S().refusal.empty()) {
    if (error) *error = S().refusal;
    return false;
  }
  if (!ReadIndex(root, index, readError)) {
    if (error) *error = readError;
    return false;
  }
  std::error_code ec;
  return std::any_of(index.begin(), index.end(), [&](const IndexEntry& e) {
    return e.address == address && fs::is_directory(fs::path(root) / e.entry, ec);
  });
}

std::optional<int> ContentCache::CachedVersion(const std::string& address) {
  std::vector<IndexEntry> index;
  std::string error;
  const std::string& root = PreparedRoot();
  if (!S().refusal.empty() || !ReadIndex(root, index, error)) return std::nullopt;
  for (const IndexEntry& e : index)
    if (e.address == address) return e.version;
  return std::nullopt;
}

ContentFetch ContentCache::LoadFromCacheOrDownload(const std::string& address, int version, std::uint32_t checksum,
                                                   std::uint64_t expectedSize) {
  auto state = std::make_shared<ContentFetchState>();
  state->address = address;
  state->version = version;
  state->checksum = checksum;
  state->root = PreparedRoot();
  state->entry = EntryName(address, version);
  if (!S().refusal.empty()) {
    state->done = true;
    state->error = S().refusal;
    return ContentFetch(state);
  }
  const std::string finalPath = (fs::path(state->root) / state->entry).string();

  std::vector<IndexEntry> index;
  std::string error;
  if (ReadIndex(state->root, index, error)) {
    for (const IndexEntry& e : index) {
      if (e.address != address || e.version != version || (checksum != 0 && e.checksum != checksum)) continue;
      std::string manifestError;
      if (auto manifest = PackageArchive::ReadManifest(finalPath, manifestError)) {
        state->done = state->fromCache = true;
        state->package = std::make_shared<ContentPackage>(address, version, e.checksum, finalPath, manifest->scenes);
        return ContentFetch(state);
      }
      Log::Warning("The cached package of " + address + " is damaged (" + manifestError + "); fetching it again");
    }
  }

  auto w = std::make_shared<ContentFetchState::Worker>();
  w->expectedChecksum = checksum;
  w->expectedSize = expectedSize;
  const std::string temp =
      state->entry + "." + std::to_string(::getpid()) + "-" + std::to_string(S().nextTemp++) + ".part";
  w->archivePath = (fs::path(state->root) / temp).string();
  w->unpackPath = w->archivePath + ".d";
  w->finalPath = finalPath;
  state->worker = w;
  HttpRequest request;
  request.url = address;
  // A body past the size the caller was told ends at once, before it can fill the disk.
  request.maxBodyBytes = expectedSize != 0 ? expectedSize : kMaxPackageBytes;
  state->fetch = WebFetch::ToFile(
      request, w->archivePath,
      [w](std::string_view block) {
        w->crc = crc32(w->crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size()));
        w->received += block.size();
      },
      [w] { CheckAndUnpack(*w); });
  return ContentFetch(state);
}

bool ContentCache::ClearCache() {
  const std::string& root = PreparedRoot();
  if (!S().refusal.empty()) {
    Log::Error(S().refusal);
    return false;
  }
  const CacheLock lock(root);
  std::vector<IndexEntry> index;
  std::string readError;
  if (!ReadIndex(root, index, readError)) Log::Warning(readError + "; only its leftovers are removed");
  bool ok = true;
  std::error_code ec;
  // The index goes first, so an interrupted clear never leaves it pointing at removed folders.
  if (fs::exists(fs::symlink_status(fs::path(root) / kIndexName, ec))) ok = RemoveInside(root, kIndexName) && ok;
  for (const IndexEntry& e : index) ok = RemoveInside(root, e.entry) && ok;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsLeftover(name)) ok = RemoveInside(root, name) && ok;
  }
  if (ec) {
    Log::Error("The content cache " + root + " cannot be listed: " + ec.message());
    ok = false;
  }
  return ok;
}

}  // namespace engine
