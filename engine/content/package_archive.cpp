/*
 * Packs and unpacks content packages with libarchive and converts their manifest to and from JSON.
 * Extract makes the target folder, lets ExtractInto check and write one entry after another, and
 * then looks for the manifest; a failure after the folder was made removes it whole. Write runs
 * the other way: it gathers and sorts the file names, then adds the manifest followed by the
 * files. Failures travel back as false or an empty optional, with the reason in the caller's error
 * string.
 */
#include "engine/content/package_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {
namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;

std::string ArchiveError(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown archive error";
}

// A name that stays inside the package folder: relative, no "..", no empty result.
bool SafeEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  const fs::path p(name);
  // Names with no real part are refused too: "." and "./" give false, while "./Snd/a.mp3" passes.
  // A ".." is refused even where it would cancel out, as in "a/../b".
  bool any = false;
  for (const auto& part : p) {
    if (part == "..") return false;
    if (!part.empty() && part != ".") any = true;
  }
  return any;
}

std::string Reason(int code) { return std::error_code(code, std::generic_category()).message(); }

// Why a write failed; a full disk says so in plain words.
std::string WriteFailure(int code, const fs::path& path) {
  if (code == ENOSPC) return "no space left on the device (" + path.string() + ")";
  return "writing " + path.string() + " failed: " + Reason(code);
}

// write() may take fewer bytes than asked: of 10 bytes with 4 taken, p moves on by 4 and 6 remain
// for the next round. An interrupted call is retried, and a return of 0 counts as failure so that
// the loop cannot spin.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Needs an opened archive and an existing folder. On failure the files written so far stay where
// they are, and Extract clears them away by removing the folder.
bool ExtractInto(archive* a, const fs::path& folder, std::string& error) {
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
    const char* rawName = archive_entry_pathname(entry);
    const std::string name = rawName ? rawName : "";
    if (!SafeEntryName(name)) {
      error = "The package holds a refused entry name: " + name;
      return false;
    }
    const auto type = archive_entry_filetype(entry);
    // A hard link can carry the type of a plain file, so links are asked for separately from the
    // type.
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || (type != AE_IFREG && type != AE_IFDIR)) {
      error = "The package holds a refused entry (not a plain file or folder): " + name;
      return false;
    }
    if (archive_entry_sparse_count(entry) > 0) {
      error = "The package holds a refused sparse entry: " + name;
      return false;
    }
    const fs::path target = (folder / fs::path(name)).lexically_normal();
    std::error_code ec;
    if (type == AE_IFDIR) {
      fs::create_directories(target, ec);
      if (ec) {
        error = "The package folder " + name + " cannot be created: " + ec.message();
        return false;
      }
      continue;
    }
    // Write stores no folder entries, so the parents of a file are made here. If that fails, the
    // open below fails too and reports it.
    fs::create_directories(target.parent_path(), ec);
    // O_EXCL: an entry seen twice, or a name a folder already took, is refused rather than
    // overwritten; O_NOFOLLOW keeps the write inside the folder.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      error = "The package file " + name + " cannot be written: " + Reason(errno);
      return false;
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t written = 0;
    int r = ARCHIVE_OK;
    std::string failure;
    while ((r = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
      // Tar entries are read in order; a hole would be a sparse entry, which a package never has.
      if (offset != written) {
        failure = "it has holes";
        break;
      }
      if (!WriteAll(fd, block, size)) {
        failure = WriteFailure(errno, target);
        break;
      }
      written += static_cast<la_int64_t>(size);
    }
    // Catches a short entry: a header that declares 100 bytes with only 60 delivered fails here.
    // The check applies only when the header gives a size.
    if (failure.empty() && r == ARCHIVE_EOF && archive_entry_size_is_set(entry) && written != archive_entry_size(entry))
      failure = std::to_string(written) + " bytes arrived of the " + std::to_string(archive_entry_size(entry)) +
                " its header declares";
    // On disk before the package is renamed into place.
    if (failure.empty() && r == ARCHIVE_EOF && ::fsync(fd) != 0) failure = WriteFailure(errno, target);
    // close() stands first in the condition so that it runs on every path and the descriptor is
    // released. Its own error counts only if nothing failed before.
    if (::close(fd) != 0 && failure.empty() && r == ARCHIVE_EOF) failure = WriteFailure(errno, target);
    if (!failure.empty() || r != ARCHIVE_EOF) {
      error = "The package file " + name + " cannot be unpacked: " + (failure.empty() ? ArchiveError(a) : failure);
      return false;
    }
  }
  // The loop ends at the first status other than ARCHIVE_OK, warnings included; only the regular
  // end of the archive is success.
  if (status != ARCHIVE_EOF) {
    error = "The package is not a readable archive: " + ArchiveError(a);
    return false;
  }
  return true;
}

}  // namespace

// The JSON library sorts object keys, so "scenes" comes before "version" and equal manifests give
// equal text.
std::string PackageArchive::ManifestText(const PackageManifest& manifest) {
  nlohmann::json j;
  j["version"] = manifest.version;
  j["scenes"] = manifest.scenes;
  return j.dump(2) + "\n";
}

std::optional<PackageManifest> PackageArchive::ParseManifest(const std::string& text, std::string& error) {
  // With exceptions switched off, malformed text gives a discarded value, which is not an object
  // and so takes the error path below.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    error = "The package manifest is not a JSON object";
    return std::nullopt;
  }
  PackageManifest m;
  // A missing or non-integer version keeps the default of 1, so {"version": "3"} reads as 1.
  if (const auto v = j.find("version"); v != j.end() && v->is_number_integer()) m.version = v->get<int>();
  if (const auto s = j.find("scenes"); s != j.end()) {
    if (!s->is_array()) {
      error = "The package manifest's scenes are not a list";
      return std::nullopt;
    }
    for (const auto& scene : *s)
      if (scene.is_string()) m.scenes.push_back(scene.get<std::string>());
  }
  return m;
}

std::optional<PackageManifest> PackageArchive::ReadManifest(const std::string& folder, std::string& error) {
  std::ifstream in(fs::path(folder) / kManifestName, std::ios::binary);
  if (!in) {
    error = std::string("The package has no ") + kManifestName;
    return std::nullopt;
  }
  return ParseManifest(std::string(std::istreambuf_iterator<char>(in), {}), error);
}

bool PackageArchive::Extract(const std::string& archivePath, const std::string& folder, std::string& error) {
  std::error_code ec;
  // False without an error code means the folder already existed. Returning here, ahead of the
  // clean-up below, keeps that folder's contents from being deleted.
  if (!fs::create_directory(folder, ec)) {
    error = "The package folder " + folder + " cannot be created" +
            (ec ? ": " + ec.message() : std::string(" (it exists)"));
    return false;
  }
  ReadArchive a(archive_read_new(), archive_read_free);
  archive_read_support_format_tar(a.get());
  bool ok = archive_read_open_filename(a.get(), archivePath.c_str(), 1 << 16) == ARCHIVE_OK;
  if (!ok) error = "The package cannot be opened: " + ArchiveError(a.get());
  ok = ok && ExtractInto(a.get(), folder, error);
  if (ok && !fs::is_regular_file(fs::path(folder) / kManifestName, ec)) {
    error = std::string("The package has no ") + kManifestName;
    ok = false;
  }
  if (!ok) fs::remove_all(folder, ec);
  return ok;
}

bool PackageArchive::Write(const std::string& sourceFolder, const PackageManifest& manifest,
                           const std::string& archivePath, std::string& error) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(sourceFolder, ec), end; !ec && it != end; it.increment(ec)) {
    // is_regular_file follows links, so a link to a file needs the second test to be left out.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const fs::path rel = fs::relative(it->path(), sourceFolder, ec);
    // Only a manifest at the top is dropped; "Snd/manifest.json" is packed like other files.
    if (rel != kManifestName) files.push_back(rel);
  }
  if (ec) {
    error = "The folder " + sourceFolder + " cannot be listed: " + ec.message();
    return false;
  }
  std::sort(files.begin(), files.end());

  WriteArchive a(archive_write_new(), archive_write_free);
  archive_write_set_format_pax_restricted(a.get());
  if (archive_write_open_filename(a.get(), archivePath.c_str()) != ARCHIVE_OK) {
    error = "The package " + archivePath + " cannot be written: " + ArchiveError(a.get());
    return false;
  }
  // Adds one plain file from memory. Tar puts the size in the header ahead of the data, so it is
  // set first; a short write counts as failure.
  auto add = [&](const std::string& name, const std::string& data) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(e.get(), name.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(data.size()));
    archive_entry_set_mtime(e.get(), 0, 0);
    if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK ||
        archive_write_data(a.get(), data.data(), data.size()) != static_cast<la_ssize_t>(data.size())) {
      error = "The package entry " + name + " cannot be written: " + ArchiveError(a.get());
      return false;
    }
    return true;
  };
  if (!add(kManifestName, ManifestText(manifest))) return false;
  for (const fs::path& rel : files) {
    std::ifstream in(fs::path(sourceFolder) / rel, std::ios::binary);
    if (!in) {
      error = "The file " + rel.string() + " cannot be read";
      return false;
    }
    if (!add(rel.generic_string(), std::string(std::istreambuf_iterator<char>(in), {}))) return false;
  }
  // Closing writes the end of the archive and can still fail. It is done by hand because the
  // deleter would drop the result.
  if (archive_write_close(a.get()) != ARCHIVE_OK) {
    error = "The package " + archivePath + " cannot be finished: " + ArchiveError(a.get());
    return false;
  }
  return true;
}

}  // namespace engine
