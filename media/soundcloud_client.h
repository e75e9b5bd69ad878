#pragma once
// The SoundCloud client: one shared request object, the signed-in user's token (memory only,
// never logged), page-address resolution and the two ways of signing in. Every call blocks until
// its answer has arrived (up to the time-out): run them through SoundCloudRunner from a scene.
// Threads: Awake and Init on the main thread, before any call; the other static calls from any
// thread (the runner's workers, tools). The shared request and the token sit behind one lock,
// taken only to hand out a copy; the request object then serialises its own requests (one at a
// time, see SoundCloudRequest), so two workers' calls run one after the other.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "media/soundcloud_request.h"
#include "media/soundcloud_settings.h"

namespace media {

class SoundCloudClient : public engine::Component {
 public:
  // Set with the scene; empty fields take the settings store's values.
  std::string ClientId;
  std::string ClientSecret;

  // Creates the shared request from the settings (before the first frame).
  void Awake() override;

  // The same start-up without a scene (tools, tests): checks the identity and creates Request().
  static void Init(SoundCloudSettings settings);
  static std::shared_ptr<SoundCloudRequest> Request();

  static std::string AccessToken();
  static void SetAccessToken(std::string token);

  // The API address of a page address (the Location of "/resolve"), or empty.
  static std::string Resolve(const std::string& url);
  // Name-and-password sign-in; true only when a non-empty token came back.
  static bool Login(const std::string& login, const std::string& password);
  // The token from a sign-in answer's Location: between "access_token=" and "&", "#" or the end.
  static std::string TokenFromLocation(const std::string& location);

  // Browser sign-in: opens the authorisation page with `openUrl` (the system browser by default),
  // waits up to `timeout` for the redirect to a one-shot listener on 127.0.0.1, checks its state,
  // and exchanges the code (with its PKCE verifier) over https for the token.
  static bool LoginInBrowser(const std::function<bool(const std::string&)>& openUrl = {},
                             std::chrono::milliseconds timeout = std::chrono::minutes(5));

  // Debug printouts of a sign-in attempt and of a fixed user, track and playlist.
  static void TestAuth(const std::string& login, const std::string& password);
  static void TestUser(std::int64_t id);
  static void TestTrack(std::int64_t id);
  static void TestPlaylist(std::int64_t id);
};

}  // namespace media
