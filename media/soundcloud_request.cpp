#include "media/soundcloud_request.h"

#include "engine/core/log.h"
#include "engine/web/http_client.h"
#include "engine/web/url_encoding.h"

namespace media {

SoundCloudRequest::SoundCloudRequest(SoundCloudSettings settings) : settings_(std::move(settings)) {}

std::string SoundCloudRequest::WithQuery(const std::string& url, const std::string& key, const std::string& value) {
  // Calls can be chained: "u" with x=1 gives "u?x=1", and adding y=2 gives "u?x=1&y=2". Only the
  // value is encoded, so keys must already be plain.
  const char join = url.find('?') == std::string::npos ? '?' : '&';
  return url + join + key + "=" + engine::UrlEncode(value);
}

SoundCloudRequest::Reply SoundCloudRequest::Send(const std::string& method, const std::string& url,
                                                 const std::string& body, const std::string& cookies,
                                                 const std::string& accessToken, bool throwOnError) {
  Reply reply;
  if (!SoundCloudSettings::IsAllowedAddress(url)) {
    engine::Log::Warning("SoundCloud: refused a request that is not https");
    if (throwOnError) throw SoundCloudError("not an https address");
    return reply;
  }
  if (!accessToken.empty() && !url.starts_with("https://")) {
    engine::Log::Warning("SoundCloud: the sign-in token is only sent over https; nothing was asked");
    if (throwOnError) throw SoundCloudError("the token needs https");
    return reply;
  }
  engine::HttpRequest request;
  request.method = method;
  request.url = url;
  request.headers = {{"User-Agent", kUserAgent}};
  if (!accessToken.empty()) request.headers.push_back({"Authorization", "OAuth " + accessToken});
  if (method == "POST") {
    request.body = body;
    request.contentType = "application/x-www-form-urlencoded";
    request.headers.push_back({"Cookie", cookies});
    std::string referer = settings_.webHost + "/connect";
    referer = WithQuery(referer, "client_id", settings_.clientId);
    referer = WithQuery(referer, "redirect_uri", settings_.redirectUri);
    referer = WithQuery(referer, "state", settings_.state);
    referer = WithQuery(referer, "response_type", "token");
    referer = WithQuery(referer, "scope", "non-expiring");
    referer = WithQuery(referer, "display", "popup");
    request.headers.push_back({"Referer", referer});
  }
  request.connectTimeoutMs = settings_.timeoutMs;
  request.timeoutMs = settings_.timeoutMs;
  request.caBundlePath = settings_.caBundlePath;
  request.maxBodyBytes = kMaxAnswerBytes;
  engine::HttpResponse response = engine::HttpClient().Send(request);
  reply.status = response.status;
  reply.ok = response.ok();
  reply.body = std::move(response.body);
  reply.location = response.Header("Location");
  // A failed request describes itself too: never the previous response's Location.
  responseLocation_ = reply.location;
  if (reply.ok && method == "GET") responseCookies_ = response.Header("Set-Cookie");
  if (!reply.ok) {
    engine::Log::Warning("SoundCloud: " + method + " failed with status " + std::to_string(response.status) + ", " +
                         std::to_string(reply.body.size()) + " bytes");
    if (throwOnError) throw SoundCloudError("request failed with status " + std::to_string(response.status));
  }
  return reply;
}

SoundCloudRequest::Reply SoundCloudRequest::Get(const std::string& url, const std::string& urlParams,
                                                const std::string& accessToken) {
  // Held for the whole exchange, so other callers, including the two Response getters, wait until
  // the answer or the time-out.
  std::lock_guard lock(mutex_);
  const std::string address = urlParams.empty() ? url : url + "?" + urlParams;
  return Send("GET", address, {}, {}, accessToken, false);
}

std::string SoundCloudRequest::GetRequest(const std::string& url, const std::string& urlParams,
                                          const std::string& accessToken) {
  // No lock is taken here because Get takes it. An empty result can mean a failure or an empty
  // body.
  Reply reply = Get(url, urlParams, accessToken);
  return reply.ok ? std::move(reply.body) : std::string();
}

SoundCloudRequest::Reply SoundCloudRequest::PostRequest(const std::string& url, const std::string& postData,
                                                        const std::string& cookies) {
  std::lock_guard lock(mutex_);
  return Send("POST", url, postData, cookies, {}, true);
}

std::string SoundCloudRequest::GetStreamUrl(const std::string& streamUrl) {
  if (streamUrl.empty()) return {};
  std::lock_guard lock(mutex_);
  // The result is the answer's Location header, not its body. WithQuery is used because the stream
  // address may already have a query.
  const Reply reply = Send("GET", WithQuery(streamUrl, "client_id", settings_.clientId), {}, {}, {}, false);
  return reply.ok ? reply.location : std::string();
}

std::string SoundCloudRequest::ResponseCookies() const {
  std::lock_guard lock(mutex_);
  return responseCookies_;
}

std::string SoundCloudRequest::ResponseLocation() const {
  std::lock_guard lock(mutex_);
  return responseLocation_;
}

}  // namespace media
