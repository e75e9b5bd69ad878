#pragma once
// Cookies received in Set-Cookie headers, kept in memory and offered back as a Cookie header
// (RFC 6265: host-only and domain cookies, path matching, Secure, Max-Age and Expires). Nothing
// is written to disk. Every member may be called from any thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // lower case, without a leading dot
  std::string path;
  bool hostOnly = true;  // sent to `domain` only, not to its sub-domains
  bool secure = false;   // sent over https only
  bool httpOnly = false;
  std::optional<std::int64_t> expires;  // Unix seconds; none for a session cookie
};

class CookieJar {
 public:
  // Stores (or replaces, or with a past expiry removes) the cookie of one Set-Cookie header
  // value received from `url`. False when the header is rejected (no name=value, a Domain that
  // does not cover the URL's host, an unparsable URL).
  bool Store(std::string_view setCookie, std::string_view url);
  // The value of the Cookie header for a request to `url` ("a=1; b=2", longer paths first);
  // empty when no cookie applies.
  std::string HeaderFor(std::string_view url) const;
  // A copy of every unexpired cookie, in the order they were first stored.
  std::vector<Cookie> All() const;
  std::optional<std::string> Value(std::string_view name) const;
  void Clear();

 private:
  void DropExpired(std::int64_t now);

  mutable std::mutex mutex_;
  std::vector<Cookie> cookies_;
};

}  // namespace engine
