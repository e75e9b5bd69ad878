#pragma once
// How an address names a local file. Callers build file addresses as "file://" followed by the
// path exactly as the file system spells it (spaces, '#', '?', '%', quotes and UTF-8 unescaped),
// so the text after "file://" is taken as that path; "file://localhost/..." and a bare absolute
// path name a local file too. A path that does not exist as written but whose %XX-decoded form
// does (an already percent-encoded URL) is read decoded. Pure functions, any thread.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct LocalFileAddress {
  // The local path named by `address`, or nothing when it is not a local file address.
  static std::optional<std::string> PathOf(std::string_view address);
  // A file URL that libcurl reads as exactly `path`.
  static std::string UrlFor(std::string_view path);
};

}  // namespace engine
