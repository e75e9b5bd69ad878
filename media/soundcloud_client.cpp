#include "media/soundcloud_client.h"

#include <mutex>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/json/json_value.h"
#include "engine/web/http_client.h"
#include "engine/web/loopback_redirect.h"
#include "engine/web/url_encoding.h"
#include "media/soundcloud_user.h"

namespace media {
namespace {

// Guards the two variables below. It is held only to copy or replace them, not across a network
// call, so a blocking sign-in does not stop other threads from reading the token.
std::mutex sharedMutex;
std::shared_ptr<SoundCloudRequest> sharedRequest;
std::string accessToken;

}  // namespace

void SoundCloudClient::Awake() {
  SoundCloudSettings settings = SoundCloudSettings::FromStore();
  // Each field overrides the store on its own: a scene that sets just ClientId still gets the
  // stored secret.
  if (!ClientId.empty()) settings.clientId = ClientId;
  if (!ClientSecret.empty()) settings.clientSecret = ClientSecret;
  Init(std::move(settings));
}

void SoundCloudClient::Init(SoundCloudSettings settings) {
  // A missing id or secret is logged but does not stop the start-up; the request is created all
  // the same.
  if (settings.clientId.empty()) engine::Log::Error("ClientId empty");
  if (settings.clientSecret.empty()) engine::Log::Error("ClientSecret empty");
  {
    std::lock_guard lock(sharedMutex);
    // Callers that took the previous request keep it alive through their own shared_ptr and finish
    // with its settings. Cookies and Location remembered there do not carry over to the new
    // object.
    sharedRequest = std::make_shared<SoundCloudRequest>(std::move(settings));
  }
  engine::Log::Info("SoundCloud Client Inited");
}

std::shared_ptr<SoundCloudRequest> SoundCloudClient::Request() {
  std::lock_guard lock(sharedMutex);
  // Guarantees a non-null result even before Init; a later Init replaces this default object.
  if (!sharedRequest) sharedRequest = std::make_shared<SoundCloudRequest>(SoundCloudSettings{});
  return sharedRequest;
}

std::string SoundCloudClient::AccessToken() {
  std::lock_guard lock(sharedMutex);
  return accessToken;
}

void SoundCloudClient::SetAccessToken(std::string token) {
  std::lock_guard lock(sharedMutex);
  accessToken = std::move(token);
}

std::string SoundCloudClient::Resolve(const std::string& url) {
  // The local shared_ptr must outlive `s`, which refers into the request: Init on another thread
  // may drop the shared copy meanwhile.
  auto request = Request();
  const auto& s = request->settings();
  // The page address is encoded because its own "?" and "&" would otherwise split the query. Get
  // does not throw, so a refused address ends as an empty result.
  const auto reply = request->Get(s.apiHost + "/resolve",
                                  "url=" + engine::UrlEncode(url) + "&client_id=" + engine::UrlEncode(s.clientId));
  return reply.location;
}

std::string SoundCloudClient::TokenFromLocation(const std::string& location) {
  const std::size_t at = location.find("access_token=");
  if (at == std::string::npos) return {};
  // For "cb#access_token=abc&x=1" the marker is at 3, the value begins at 16 and ends at 19,
  // giving "abc". A marker at the very end gives an empty string.
  const std::size_t begin = at + std::string_view("access_token=").size();
  const std::size_t end = location.find_first_of("&#", begin);
  return location.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool SoundCloudClient::Login(const std::string& login, const std::string& password) {
  auto request = Request();
  const auto& s = request->settings();
  const std::string form = engine::FormEncode({{"client_id", s.clientId},
                                               {"redirect_uri", s.redirectUri},
                                               {"state", s.state},
                                               {"response_type", "code_and_token"},
                                               {"scope", "non-expiring"},
                                               {"display", "popup"},
                                               {"username", login},
                                               {"password", password}});
  SoundCloudRequest::Reply reply;
  // PostRequest throws for a refused address as well as for a failed response; both become a plain
  // false here.
  try {
    reply = request->PostRequest(s.webHost + "/connect/login?state=" + engine::UrlEncode(s.state), form, "");
  } catch (const SoundCloudError&) {
    return false;
  }
  // A redirect that carries the token has no body: the Location is read first.
  const std::string token = TokenFromLocation(reply.location);
  if (!token.empty()) {
    SetAccessToken(token);
    return true;
  }
  if (reply.body.empty()) {
    engine::Log::Warning("Request Error");
    return false;
  }
  // Only the status and size are logged, so the content of the answer stays out of the log.
  engine::Log::Warning("SoundCloud: sign-in refused (status " + std::to_string(reply.status) + ", " +
                       std::to_string(reply.body.size()) + " bytes)");
  return false;
}

bool SoundCloudClient::LoginInBrowser(const std::function<bool(const std::string&)>& openUrl,
                                      std::chrono::milliseconds timeout) {
  auto request = Request();
  const auto& s = request->settings();
  engine::LoopbackRedirect listener;
  if (!listener.listening()) {
    engine::Log::Error("SoundCloud: no local port for the sign-in redirect");
    return false;
  }
  const std::string state = engine::RandomToken(24);
  const std::string verifier = engine::RandomToken(48);
  std::string page = s.webHost + "/connect";
  page = SoundCloudRequest::WithQuery(page, "client_id", s.clientId);
  page = SoundCloudRequest::WithQuery(page, "redirect_uri", listener.redirectUri());
  page = SoundCloudRequest::WithQuery(page, "response_type", "code");
  page = SoundCloudRequest::WithQuery(page, "code_challenge", engine::Sha256Base64Url(verifier));
  page = SoundCloudRequest::WithQuery(page, "code_challenge_method", "S256");
  page = SoundCloudRequest::WithQuery(page, "state", state);
  if (!SoundCloudSettings::IsAllowedAddress(page) || !(openUrl ? openUrl(page) : engine::Device::OpenURL(page))) {
    engine::Log::Error("SoundCloud: the sign-in page could not be opened");
    return false;
  }
  const auto params = listener.Wait(timeout);
  if (!params) {
    engine::Log::Warning("SoundCloud: the browser sign-in timed out");
    return false;
  }
  const auto stateIt = params->find("state");
  const auto codeIt = params->find("code");
  if (stateIt == params->end() || !engine::ConstantTimeEquals(stateIt->second, state)) {
    engine::Log::Warning("SoundCloud: refused a sign-in redirect with a wrong state");
    return false;
  }
  if (codeIt == params->end() || codeIt->second.empty()) {
    engine::Log::Warning("SoundCloud: the sign-in was not granted");
    return false;
  }
  engine::HttpClient client;
  client.connectTimeoutMs = client.timeoutMs = s.timeoutMs;
  const std::string tokenUrl = s.apiHost + "/oauth2/token";
  if (!SoundCloudSettings::IsAllowedAddress(tokenUrl)) return false;
  engine::HttpRequest exchange;
  exchange.method = "POST";
  exchange.url = tokenUrl;
  exchange.headers = {{"User-Agent", SoundCloudRequest::kUserAgent}, {"Accept", "application/json"}};
  exchange.form = {{"grant_type", "authorization_code"},
                   {"client_id", s.clientId},
                   {"redirect_uri", listener.redirectUri()},
                   {"code_verifier", verifier},
                   {"code", codeIt->second}};
  exchange.caBundlePath = s.caBundlePath;
  exchange.maxBodyBytes = SoundCloudRequest::kMaxAnswerBytes;
  const engine::HttpResponse response = client.Send(exchange);
  if (!response.ok() || response.status != 200) {
    engine::Log::Warning("SoundCloud: the code exchange failed with status " + std::to_string(response.status));
    return false;
  }
  engine::JsonValue answer;
  const std::string token = engine::JsonValue::Parse(response.body, answer) ? answer["access_token"].AsString() : "";
  if (token.empty()) {
    engine::Log::Warning("SoundCloud: the code exchange answered no token");
    return false;
  }
  SetAccessToken(token);
  return true;
}

void SoundCloudClient::TestAuth(const std::string& login, const std::string& password) {
  // A successful test really signs in: Login replaces the stored token.
  engine::Log::Info(std::string("SoundCloud sign-in test: ") + (Login(login, password) ? "signed in" : "failed"));
}

void SoundCloudClient::TestUser(std::int64_t id) {
  // A failed lookup still prints a line, filled from EmptyUser.
  const SoundCloudUser u = SoundCloudUser::GetUser(id);
  engine::Log::Info("SoundCloud user " + u.FullName + " (" + u.City + ", " + u.Country +
                    "): " + std::to_string(u.FollowersCount) + " followers, " + std::to_string(u.Tracks.size()) +
                    " tracks, " + std::to_string(u.Playlists.size()) + " playlists");
}

void SoundCloudClient::TestTrack(std::int64_t id) {
  const SoundCloudTrack t = SoundCloudTrack::GetTrack(id);
  engine::Log::Info("SoundCloud track " + std::to_string(t.Id) + " " + t.Name + " (" + t.Genre + ", " +
                    std::to_string(t.Length) + " ms" + (t.IsStreamable ? ", streamable" : "") + ")");
}

void SoundCloudClient::TestPlaylist(std::int64_t id) {
  const SoundCloudPlaylist p = SoundCloudPlaylist::GetPlaylist(id);
  engine::Log::Info("SoundCloud playlist " + p.Title + ": " + std::to_string(p.Length()) + " tracks");
}

}  // namespace media
