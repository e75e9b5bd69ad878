/*
 * Keeps cookies in one vector and picks those that fit a request. Store parses a Set-Cookie value
 * against the URL it came from, then replaces, adds or removes one entry; HeaderFor filters the
 * same vector by expiry, scheme, host and path. Both split their URL with libcurl, so hosts are
 * compared in one lower-case form. The mutex guards the vector only, and parsing is done before it
 * is taken. Reading members skip expired cookies, while Store is what erases them.
 */
#include "engine/web/cookie_jar.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <limits>

#include "engine/web/curl_global.h"

namespace engine {

namespace {

struct UrlParts {
  std::string scheme;
  std::string host;
  std::string path;
};

std::optional<UrlParts> SplitUrl(std::string_view url) {
  EnsureCurlGlobal();
  CURLU* handle = curl_url();
  if (!handle) return std::nullopt;
  std::optional<UrlParts> parts;
  if (curl_url_set(handle, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* path = nullptr;
    if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_PATH, &path, 0) == CURLUE_OK) {
      parts = UrlParts{scheme, host, path};
      for (auto& c : parts->host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The strings belong to the caller. curl_free accepts null, so this also covers a get that
    // failed half-way.
    curl_free(scheme);
    curl_free(host);
    curl_free(path);
  }
  curl_url_cleanup(handle);
  return parts;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A rough test: a colon means IPv6, and only digits and dots mean IPv4.
bool IsIpAddress(std::string_view host) {
  return host.find(':') != std::string_view::npos || std::all_of(host.begin(), host.end(), [](char c) {
           return c == '.' || std::isdigit(static_cast<unsigned char>(c));
         });
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return !IsIpAddress(host) && host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.';
}

// "/docs" covers "/docs" and "/docs/x" but not "/docsx". The cookie path must not be empty, since
// back() is called on it; Store keeps only paths that begin with '/'.
bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
  if (requestPath.substr(0, cookiePath.size()) != cookiePath) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// The directory of the request path: "/a/b" gives "/a", and "/a" gives "/".
std::string DefaultPath(std::string_view requestPath) {
  if (requestPath.empty() || requestPath.front() != '/') return "/";
  const auto slash = requestPath.rfind('/');
  return slash == 0 ? "/" : std::string(requestPath.substr(0, slash));
}

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

bool CookieJar::Store(std::string_view setCookie, std::string_view url) {
  const auto parts = SplitUrl(url);
  if (!parts) return false;

  std::string_view rest = setCookie;
  const auto firstSemicolon = rest.find(';');
  const std::string_view pair = Trim(rest.substr(0, firstSemicolon));
  rest = firstSemicolon == std::string_view::npos ? std::string_view{} : rest.substr(firstSemicolon + 1);
  const auto equals = pair.find('=');
  // The name must not be empty, but the value may be. The split is at the first '=', so "t=x=y"
  // has the value "x=y".
  if (equals == std::string_view::npos || Trim(pair.substr(0, equals)).empty()) return false;

  Cookie cookie;
  cookie.name = std::string(Trim(pair.substr(0, equals)));
  cookie.value = std::string(Trim(pair.substr(equals + 1)));
  cookie.domain = parts->host;
  cookie.path = DefaultPath(parts->path);
  // Held apart from cookie.expires so that Max-Age wins over Expires whichever comes first in the
  // header.
  std::optional<std::int64_t> maxAgeExpiry;

  while (!rest.empty()) {
    const auto end = rest.find(';');
    const std::string_view attribute = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    const auto eq = attribute.find('=');
    // An attribute without '=' such as Secure becomes the key as a whole, because substr with npos
    // takes everything.
    const std::string key = Lower(Trim(attribute.substr(0, eq)));
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : Trim(attribute.substr(eq + 1));
    if (key == "domain" && !value.empty()) {
      std::string domain = Lower(value);
      if (domain.front() == '.') domain.erase(0, 1);
      // A Domain that does not cover the sending host rejects the whole cookie, not just the
      // attribute.
      if (domain.empty() || !DomainMatches(parts->host, domain)) return false;
      cookie.domain = domain;
      cookie.hostOnly = false;
    } else if (key == "path") {
      if (!value.empty() && value.front() == '/') cookie.path = std::string(value);
    } else if (key == "max-age") {
      long long seconds = 0;
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      // The whole value must be a number: "60s" is ignored. Zero or less becomes the smallest
      // time, which counts as expired at once.
      if (ec == std::errc() && ptr == value.data() + value.size())
        maxAgeExpiry = seconds <= 0 ? std::numeric_limits<std::int64_t>::min() : Now() + seconds;
    } else if (key == "expires") {
      const time_t when = curl_getdate(std::string(value).c_str(), nullptr);
      // curl_getdate returns -1 for a date it can't read; the attribute then has no effect.
      if (when != -1) cookie.expires = static_cast<std::int64_t>(when);
    } else if (key == "secure") {
      cookie.secure = true;
    } else if (key == "httponly") {
      cookie.httpOnly = true;
    }
  }
  if (maxAgeExpiry) cookie.expires = maxAgeExpiry;

  std::lock_guard lock(mutex_);
  DropExpired(Now());
  // Name, domain and path together identify a cookie, so the same name may be stored several
  // times.
  auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  const bool expired = cookie.expires && *cookie.expires <= Now();
  // Assigning in place keeps the cookie's position, and with it the order of first storing that
  // All and HeaderFor give. An expired cookie removes its match and is not added itself; the
  // result is still true.
  if (same != cookies_.end()) {
    if (expired)
      cookies_.erase(same);
    else
      *same = std::move(cookie);
  } else if (!expired) {
    cookies_.push_back(std::move(cookie));
  }
  return true;
}

std::string CookieJar::HeaderFor(std::string_view url) const {
  const auto parts = SplitUrl(url);
  if (!parts) return {};
  const std::string path = parts->path.empty() ? "/" : parts->path;
  const bool secureScheme = Lower(parts->scheme) == "https";
  const auto now = Now();

  // These point into cookies_, so the lock must be held until the header text is built.
  std::vector<const Cookie*> matching;
  std::lock_guard lock(mutex_);
  for (const auto& c : cookies_) {
    if (c.expires && *c.expires <= now) continue;
    if (c.secure && !secureScheme) continue;
    if (c.hostOnly ? parts->host != c.domain : !DomainMatches(parts->host, c.domain)) continue;
    if (!PathMatches(path, c.path)) continue;
    matching.push_back(&c);
  }
  // A stable sort keeps cookies with equally long paths in stored order. With a=1 on "/" and b=2
  // on "/docs", a request for "/docs/x" gets "b=2; a=1".
  std::stable_sort(matching.begin(), matching.end(),
                   [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
  std::string header;
  for (const Cookie* c : matching) {
    if (!header.empty()) header += "; ";
    header += c->name + "=" + c->value;
  }
  return header;
}

std::vector<Cookie> CookieJar::All() const {
  std::lock_guard lock(mutex_);
  const auto now = Now();
  std::vector<Cookie> all;
  for (const auto& c : cookies_)
    if (!(c.expires && *c.expires <= now)) all.push_back(c);
  return all;
}

// Domain and path are not looked at: of several live cookies with this name, the first in stored
// order is returned.
std::optional<std::string> CookieJar::Value(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto now = Now();
  for (const auto& c : cookies_)
    if (c.name == name && !(c.expires && *c.expires <= now)) return c.value;
  return std::nullopt;
}

void CookieJar::Clear() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}

// The caller must already hold mutex_, which can't be locked twice by one thread. Session cookies
// have no expiry and stay.
void CookieJar::DropExpired(std::int64_t now) {
  std::erase_if(cookies_, [now](const Cookie& c) { return c.expires && *c.expires <= now; });
}

}  // namespace engine
