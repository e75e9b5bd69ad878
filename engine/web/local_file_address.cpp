/*
 * Translates between addresses and local paths: PathOf extracts the path an address names, and
 * UrlFor turns a path into an absolute, encoded file URL.
 */
#include "engine/web/local_file_address.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/web/url_encoding.h"

namespace engine {

namespace {

// `prefix` must be lower case, since only `text` is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(path), ec);
}

}  // namespace

std::optional<std::string> LocalFileAddress::PathOf(std::string_view address) {
  std::string path;
  if (StartsWithNoCase(address, "file://")) {
    std::string_view rest = address.substr(7);
    // Removes 9 of the 10 matched characters to keep the slash: "localhost/tmp/a" becomes
    // "/tmp/a".
    if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
    path = std::string(rest);
  } else if (!address.empty() && address.front() == '/') {
    path = std::string(address);
  } else {
    return std::nullopt;
  }
  // The literal spelling wins, so an existing file named "a%20b" is not mistaken for "a b". If
  // neither form exists, the path is returned as written.
  if (path.find('%') != std::string::npos && !Exists(path)) {
    std::string decoded = UrlDecode(path);
    if (decoded.find('\0') == std::string::npos && Exists(decoded)) return decoded;
  }
  return path;
}

std::string LocalFileAddress::UrlFor(std::string_view path) {
  std::string absolute(path);
  if (absolute.empty() || absolute.front() != '/') {
    std::error_code ec;
    absolute = std::filesystem::absolute(std::filesystem::path(absolute), ec).string();
  }
  return "file://" + UrlEncode(absolute, "/");
}

}  // namespace engine
