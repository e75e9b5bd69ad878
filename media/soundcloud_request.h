#pragma once
// The client's request layer: GET, form POST and stream-address resolution with the service's
// user agent and time-out. Redirects are reported, not followed. One request at a time: each call
// holds the object's lock for its request and the fields it updates, so ResponseLocation and
// ResponseCookies always describe the caller's own last response. Blocking: worker threads and
// tools only. Nothing here logs a body, a Location, a cookie or a token.
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>

#include "media/soundcloud_settings.h"

namespace media {

class SoundCloudError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SoundCloudRequest {
 public:
  static constexpr const char* kUserAgent = "Mozilla/5.0 Firefox/1.0.7";
  // The longest answer a look-up keeps; a longer one fails the look-up.
  static constexpr std::uint64_t kMaxAnswerBytes = 8u << 20;

  explicit SoundCloudRequest(SoundCloudSettings settings);

  struct Reply {
    bool ok = false;  // a response arrived with a status below 400
    long status = 0;
    std::string body;
    std::string location;  // this response's Location, empty when none
  };

  // GET url + "?" + urlParams. A non-empty token travels in the Authorization header, and only
  // over https. A failure is logged with its status and body length only and answers empty.
  std::string GetRequest(const std::string& url, const std::string& urlParams, const std::string& accessToken = {});
  Reply Get(const std::string& url, const std::string& urlParams, const std::string& accessToken = {});
  // Form POST with the Referer of the sign-in page; throws SoundCloudError on a web error.
  Reply PostRequest(const std::string& url, const std::string& postData, const std::string& cookies);
  // The address a stream address redirects to, or empty.
  std::string GetStreamUrl(const std::string& streamUrl);

  std::string ResponseCookies() const;
  std::string ResponseLocation() const;
  const SoundCloudSettings& settings() const { return settings_; }

  // url + "?" or "&" + key=value, the value percent-encoded.
  static std::string WithQuery(const std::string& url, const std::string& key, const std::string& value);

 private:
  Reply Send(const std::string& method, const std::string& url, const std::string& body, const std::string& cookies,
             const std::string& accessToken, bool throwOnError);

  const SoundCloudSettings settings_;
  mutable std::mutex mutex_;
  std::string responseCookies_;
  std::string responseLocation_;
};

}  // namespace media
