/*
 * Runs a local HTTPS server that plays the service's API, sign-in page and media host with fixed
 * answers. The constructor encodes a tone, registers the routes and starts the server; a test
 * hands Settings to the client and later reads Requests. A track lookup leads by redirect from
 * /resolve to /tracks/1, then from its stream address to the MP3. Handlers run on server threads,
 * so the request record is kept under a mutex, and the slow track waits at a gate until OpenSlow
 * or the destructor opens it.
 */
#pragma once
// A stand-in for the SoundCloud service on 127.0.0.1 over HTTPS (a certificate made for the run):
// the API and sign-in endpoints with fixtures whose stream addresses point back at the mock, a
// redirect to a short MP3, and a record of every request it saw.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/web/local_server.h"
#include "engine/web/loopback_redirect.h"
#include "engine/web/self_signed.h"
#include "media/soundcloud_settings.h"

namespace testing_support {

class SoundCloudMock {
 public:
  static constexpr const char* kClientId = "cid-42";
  static constexpr const char* kClientSecret = "cs-never-sent-9f3";
  static constexpr const char* kLogin = "dj@example.com";
  static constexpr const char* kPassword = "pw-Secret!7";
  static constexpr const char* kToken = "tok-5ec2e7";
  static constexpr const char* kCookie = "session=c00k1e";

  struct Seen {
    std::string method, path, query, body, authorization, cookie, userAgent, referer;
  };

  // The values are pasted in without escaping, so title and streamUrl must not hold quotes or
  // backslashes. duration is text rather than a number, so a test can put any JSON value there.
  static std::string TrackJson(long long id, const std::string& title, const std::string& streamUrl,
                               const std::string& duration = "214000") {
    return "{\"kind\":\"track\",\"id\":" + std::to_string(id) + ",\"duration\":" + duration +
           ",\"streamable\":true,\"downloadable\":false,\"genre\":\"House\",\"title\":\"" + title +
           "\",\"waveform_url\":\"https://w.example/" + std::to_string(id) + ".png\",\"stream_url\":\"" + streamUrl +
           "\",\"download_url\":\"\",\"monetization_model\":\"NOT_APPLICABLE\"}";
  }

  SoundCloudMock() : server_(cert_.cert(), cert_.key()) {
    mp3_ = MakeMp3();
    auto& r = server_.routes();
    // Recorded before the answer goes out, so a test sees every request its call made.
    r.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mutex_);
      // Cut from the raw target, so the query keeps its order and percent-encoding:
      // /resolve?url=a%20b records url=a%20b, and a target without a question mark records an
      // empty query.
      const std::size_t mark = req.target.find('?');
      const std::string query = mark == std::string::npos ? "" : req.target.substr(mark + 1);
      seen_.push_back({req.method, req.path, query, req.body, req.get_header_value("Authorization"),
                       req.get_header_value("Cookie"), req.get_header_value("User-Agent"),
                       req.get_header_value("Referer")});
    });
    r.Get("/resolve", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.get_param_value("url") == "https://soundcloud.com/dj/first-track")
        res.set_redirect(Url("/tracks/1"));
      else
        res.status = 404;
    });
    r.Get("/tracks/1", [this](const httplib::Request&, httplib::Response& res) {
      // Seen::cookie then shows whether later requests send this back.
      res.set_header("Set-Cookie", kCookie);
      res.set_content(TrackJson(1, "First Track", Url("/tracks/1/stream")), "application/json");
    });
    r.Get("/tracks/1/stream", [this](const httplib::Request& req, httplib::Response& res) {
      // The id must arrive as a query parameter. The cast to void lets one statement set the
      // status and leave the handler.
      if (req.get_param_value("client_id") != kClientId) return void(res.status = 401);
      res.set_redirect(Url("/media/first.mp3"));
    });
    r.Get("/media/first.mp3",
          [this](const httplib::Request&, httplib::Response& res) { res.set_content(mp3_, "audio/mpeg"); });
    r.Get("/tracks/302",
          [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(Url("/tracks/1")); });
    r.Get("/tracks/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Holds this server thread until the gate opens, which lets a test act while a request is
      // still pending.
      slow_.Wait();
      res.set_content(TrackJson(3, "Slow", ""), "application/json");
    });
    r.Get("/playlists/7", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"permalink_url\":\"https://soundcloud.com/dj/sets/friday-warm-up\",\"tracks\":[" +
                          TrackJson(1, "First Track", Url("/tracks/1/stream")) + "," +
                          TrackJson(2, "Second", Url("/tracks/2/stream")) + "]}",
                      "application/json");
    });
    // Building the bodies in lambdas lets /users/5 and /me answer in the same shape; Url is called
    // at request time, once the server is running.
    auto profile = [](const std::string& name) {
      return "{\"username\":\"" + name +
             "\",\"uri\":\"https://api.example/users/5\",\"avatar_url\":\"https://i.example/a.jpg\",\"country\":\"DE\","
             "\"description\":\"Beats\",\"city\":\"Berlin\",\"followers_count\":120,\"followings_count\":7,"
             "\"track_count\":2,\"playlist_count\":1,\"end\":0}";
    };
    auto tracks = [this] {
      return "[" + TrackJson(1, "First Track", Url("/tracks/1/stream")) + "," + TrackJson(2, "Second", "") + "]";
    };
    auto playlists = [this] {
      return "[{\"duration\":1,\"permalink_url\":\"https://soundcloud.com/dj/sets/late-night\",\"tracks\":[" +
             TrackJson(2, "Second", "") + "]},\"embeddable_by\":\"all\"}]";
    };
    r.Get("/users/5", [profile](const httplib::Request&, httplib::Response& res) {
      res.set_content(profile("dj five"), "application/json");
    });
    r.Get("/users/5/tracks",
          [tracks](const httplib::Request&, httplib::Response& res) { res.set_content(tracks(), "application/json"); });
    r.Get("/users/5/playlists", [playlists](const httplib::Request&, httplib::Response& res) {
      res.set_content(playlists(), "application/json");
    });
    // Sets the 401 itself when the token is wrong or absent, so the callers write a body only on
    // true.
    auto signedIn = [](const httplib::Request& req, httplib::Response& res) {
      if (req.get_header_value("Authorization") == std::string("OAuth ") + kToken) return true;
      res.status = 401;
      return false;
    };
    // Captures by copy because the helper lambdas are locals of the constructor, and the handlers
    // are called after it returns.
    r.Get("/me", [=](const httplib::Request& req, httplib::Response& res) {
      if (signedIn(req, res)) res.set_content(profile("me myself"), "application/json");
    });
    r.Get("/me/tracks", [=](const httplib::Request& req, httplib::Response& res) {
      if (signedIn(req, res)) res.set_content(tracks(), "application/json");
    });
    r.Get("/me/playlists", [=](const httplib::Request& req, httplib::Response& res) {
      if (signedIn(req, res)) res.set_content(playlists(), "application/json");
    });
    r.Post("/connect/login", [](const httplib::Request& req, httplib::Response& res) {
      if (req.get_param_value("username") == kLogin && req.get_param_value("password") == kPassword) {
        // The token travels in the fragment of the Location address, so the client has to read it
        // from the redirect itself; following the redirect would not send that part to a server.
        res.status = 302;
        res.set_header("Location",
                       std::string("https://app.example/callback#access_token=") + kToken + "&scope=non-expiring");
      } else {
        res.set_content("<html>wrong password</html>", "text/html");
      }
    });
    r.Post("/oauth2/token", [this](const httplib::Request& req, httplib::Response& res) {
      // The code is accepted only if the SHA-256 of the verifier, in base64url, equals the
      // challenge given to SetChallenge, so that call has to come before the exchange.
      const bool ok = req.get_param_value("grant_type") == "authorization_code" &&
                      req.get_param_value("code") == "code-77" &&
                      engine::Sha256Base64Url(req.get_param_value("code_verifier")) == challenge_;
      if (!ok) return void(res.status = 400);
      res.set_content(std::string("{\"access_token\":\"") + kToken + "\",\"scope\":\"\"}", "application/json");
    });
    server_.Start();
  }
  // Opens the gate before the members are destroyed; a handler still waiting in /tracks/slow could
  // otherwise hold up the server's shutdown.
  ~SoundCloudMock() { slow_.Open(); }

  std::string Url(const std::string& path) const { return server_.Url(path); }
  media::SoundCloudSettings Settings() const {
    media::SoundCloudSettings s;
    s.apiHost = s.webHost = Url("");
    s.clientId = kClientId;
    s.clientSecret = kClientSecret;
    s.redirectUri = "https://app.example/callback";
    // The certificate is made for this run, so the client can verify it only with this file as its
    // CA bundle.
    s.caBundlePath = cert_.pemPath();
    return s;
  }
  // The code challenge the fake authorisation page was opened with.
  void SetChallenge(std::string challenge) { challenge_ = std::move(challenge); }
  void OpenSlow() { slow_.Open(); }
  std::vector<Seen> Requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  const std::string& mp3() const { return mp3_; }

 private:
  // One second of a 440 Hz tone, encoded with the lame program.
  static std::string MakeMp3() {
    namespace fs = std::filesystem;
    // The process id keeps test programs running side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("twindeck-sc-mock-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path raw = dir / "tone.raw", mp3 = dir / "tone.mp3";
    {
      std::ofstream out(raw, std::ios::binary);
      for (int i = 0; i < 44100; ++i) {
        const auto v = static_cast<short>(8000 * std::sin(2 * 3.14159265358979 * 440 * i / 44100.0));
        // Written twice, as left and right: lame takes headerless input as stereo unless told
        // otherwise.
        out.write(reinterpret_cast<const char*>(&v), 2);
        out.write(reinterpret_cast<const char*>(&v), 2);
      }
    }
    // Raw samples carry no header, so rate, width, sign and byte order are given here.
    const std::string cmd = "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -b 128 '" + raw.string() +
                            "' '" + mp3.string() + "' 2>/dev/null";
    std::string bytes;
    // Where lame is missing or fails, bytes stays empty and the media route serves an empty body;
    // mp3() shows which case applies.
    if (std::system(cmd.c_str()) == 0) {
      std::ifstream in(mp3, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      bytes = s.str();
    }
    fs::remove_all(dir);
    return bytes;
  }

  web_test::SelfSigned cert_;
  web_test::Gate slow_;
  std::string mp3_;
  std::string challenge_;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
  // Last, so that it is stopped first: its handler threads use everything above.
  web_test::LocalServer server_;
};

}  // namespace testing_support
