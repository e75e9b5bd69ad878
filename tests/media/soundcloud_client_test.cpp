// Every client flow against the loopback stand-in for the service, with an audit of what reached
// the log and the wire.
#include "media/soundcloud_client.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/web/http_client.h"
#include "engine/web/url_encoding.h"
#include "media/soundcloud_runner.h"
#include "media/soundcloud_stream.h"
#include "media/soundcloud_user.h"
#include "support/hostile_server.h"
#include "support/soundcloud_mock.h"
#include "support/world.h"

namespace {

using media::SoundCloudClient;
using media::SoundCloudPlaylist;
using media::SoundCloudTrack;
using media::SoundCloudUser;
using testing_support::SoundCloudMock;

// Drives the SoundCloud client, its record types, its audio stream and its command-line tool
// against servers on this machine. The client keeps its settings, token and last request in static
// state, so the fixture points it at a fresh mock and clears the token before each test, then
// audits the collected log lines and recorded requests in TearDown. Tests that change the settings
// call Init again with an altered copy. The plain TEST cases skip that audit: they pass settings
// straight to a stream, call Init themselves, or run the tool as a child process configured by
// flags and environment.
class SoundCloudClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEchoToStderr(false);
    // The callback shares linesMutex with Logged, so a message logged from another thread cannot
    // change the vector while it is being searched.
    logHandle =
        engine::Log::messageReceived.Subscribe([this](const std::string& text, const std::string&, engine::LogLevel) {
          std::lock_guard lock(linesMutex);
          lines.push_back(text);
        });
    // A fatal failure here skips the test body, but TearDown still runs, with the log subscription
    // already in place.
    ASSERT_FALSE(mock.mp3().empty()) << "the lame program makes the mock's MP3";
    SoundCloudClient::Init(mock.Settings());
    SoundCloudClient::SetAccessToken("");
  }
  void TearDown() override {
    // Unsubscribing first fixes the set of lines before the audit reads it.
    logHandle.Reset();
    AuditSecrets();
    SoundCloudClient::SetAccessToken("");
  }
  // Matches anywhere in a line, so a secret buried in a longer message counts as logged.
  bool Logged(const std::string& text) {
    std::lock_guard lock(linesMutex);
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Whatever a test did, no secret reached the log, the secret never went out, and the token
  // travelled only in the Authorization header.
  void AuditSecrets() {
    for (const char* secret :
         {SoundCloudMock::kPassword, SoundCloudMock::kToken, SoundCloudMock::kCookie, SoundCloudMock::kClientSecret})
      EXPECT_FALSE(Logged(secret)) << secret << " reached the log";
    for (const auto& r : mock.Requests()) {
      // The authorization field is left out of this list because it is the one place where the
      // token may appear.
      for (const std::string* field : {&r.path, &r.query, &r.body, &r.cookie, &r.referer}) {
        EXPECT_EQ(field->find(SoundCloudMock::kClientSecret), std::string::npos) << r.path;
        EXPECT_EQ(field->find(SoundCloudMock::kToken), std::string::npos) << r.path << ": token outside the header";
      }
      // Applies to everything the mock recorded, so a test that sends the mock a request from some
      // other client fails here.
      EXPECT_EQ(r.userAgent, "Mozilla/5.0 Firefox/1.0.7") << r.path;
    }
  }

  SoundCloudMock mock;
  std::mutex linesMutex;
  std::vector<std::string> lines;
  // Declared last and so destroyed first: the subscription is gone before the lines and the mutex
  // its callback uses.
  engine::Subscription logHandle;
};

TEST_F(SoundCloudClientTest, ResolveTrackAndStreamGiveAPlayableClip) {
  const std::string api = SoundCloudClient::Resolve("https://soundcloud.com/dj/first-track");
  EXPECT_EQ(api, mock.Url("/tracks/1"));
  const SoundCloudTrack track = SoundCloudTrack::GetTrack(1);
  EXPECT_EQ(track.Name, "First Track");
  // Request() shows the state of the latest request, so this has to be read before another call
  // replaces it.
  EXPECT_EQ(SoundCloudClient::Request()->ResponseCookies(), SoundCloudMock::kCookie);
  EXPECT_EQ(track.GetStreamUrl(), mock.Url("/media/first.mp3")) << "the stream address's redirect is reported";
  const auto stream = track.GetAudioStream();
  // Blocks until the background transfer is over; the error and the clip are read only after that.
  stream->Wait();
  ASSERT_EQ(stream->error(), "");
  ASSERT_TRUE(stream->clip());
  EXPECT_EQ(stream->clip()->name(), "First Track");
  // MP3 encoding pads the audio, so the decoded length is not exactly one second; 0.9 to 1.1 is
  // accepted.
  EXPECT_NEAR(stream->clip()->length(), 1.0, 0.1);
  const auto requests = mock.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/resolve");
  // The page address is percent-encoded (":" as %3A, "/" as %2F), so none of its characters can be
  // taken for part of the query.
  EXPECT_EQ(requests[0].query, "url=https%3A%2F%2Fsoundcloud.com%2Fdj%2Ffirst-track&client_id=cid-42");
}

TEST_F(SoundCloudClientTest, PlaylistAndUserWithTracksAndPlaylists) {
  const SoundCloudPlaylist p = SoundCloudPlaylist::GetPlaylist(7);
  EXPECT_EQ(p.Title, "friday warm up");
  EXPECT_EQ(p.Length(), 2u);
  const SoundCloudUser u = SoundCloudUser::GetUser(5);
  EXPECT_EQ(u.FullName, "dj five");
  EXPECT_EQ(u.Tracks.size(), 2u);
  ASSERT_EQ(u.Playlists.size(), 1u);
  EXPECT_EQ(u.Playlists[0].Title, "late night");
  std::vector<std::string> paths;
  for (const auto& r : mock.Requests()) paths.push_back(r.path);
  // Comparing the whole list fixes the order and shows that nothing more is sent: one request for
  // the playlist with its tracks, three for a user.
  EXPECT_EQ(paths, (std::vector<std::string>{"/playlists/7", "/users/5", "/users/5/tracks", "/users/5/playlists"}));
}

TEST_F(SoundCloudClientTest, LoginThenMeSendsTheTokenOnlyInTheHeader) {
  EXPECT_EQ(SoundCloudUser::Me(), SoundCloudUser::EmptyUser) << "nobody signed in";
  EXPECT_TRUE(mock.Requests().empty()) << "without a token nothing is sent";
  EXPECT_FALSE(SoundCloudClient::Login(SoundCloudMock::kLogin, "wrong"));
  EXPECT_TRUE(SoundCloudClient::AccessToken().empty());
  ASSERT_TRUE(SoundCloudClient::Login(SoundCloudMock::kLogin, SoundCloudMock::kPassword));
  EXPECT_EQ(SoundCloudClient::AccessToken(), SoundCloudMock::kToken);
  const SoundCloudUser me = SoundCloudUser::Me();
  EXPECT_EQ(me.FullName, "me myself");
  EXPECT_EQ(me.Tracks.size(), 2u);
  const auto requests = mock.Requests();
  // Counted from the end, because the refused login has left requests of its own. The last four
  // are the accepted login form and then the three that Me() makes, so with n requests the form is
  // at n - 4 and Me() starts at n - 3.
  const auto& login = requests[requests.size() - 4];
  EXPECT_EQ(login.path, "/connect/login");
  EXPECT_EQ(login.query, "state=twindeck");
  // rfind with position 0 can only match at the start, which makes this a prefix test; what
  // follows "username=" is not compared.
  EXPECT_EQ(login.body.rfind("client_id=cid-42&redirect_uri=https%3A%2F%2Fapp.example%2Fcallback&state=twindeck&"
                             "response_type=code_and_token&scope=non-expiring&display=popup&username=",
                             0),
            0u)
      << login.body;
  EXPECT_EQ(login.cookie, "");
  EXPECT_NE(login.referer.find("/connect?client_id=cid-42&"), std::string::npos);
  for (std::size_t i = requests.size() - 3; i < requests.size(); ++i)
    EXPECT_EQ(requests[i].authorization, std::string("OAuth ") + SoundCloudMock::kToken) << requests[i].path;

  // The token never goes to a plain-http host, even a loopback one.
  auto plain = mock.Settings();
  plain.apiHost = "http://127.0.0.1:1";
  SoundCloudClient::Init(plain);
  EXPECT_EQ(SoundCloudUser::Me(), SoundCloudUser::EmptyUser);
}

TEST_F(SoundCloudClientTest, TokenComesFromTheLocationOnly) {
  struct Case {
    const char* location;
    const char* token;
  };
  // The value runs up to the next "&" or "#", or to the end of the text, and may sit in the query
  // or the fragment. An empty value, a missing parameter and an empty location all give an empty
  // token.
  const Case cases[] = {
      {"https://app/cb#access_token=abc&scope=x", "abc"},
      {"https://app/cb#access_token=abc", "abc"},
      {"https://app/cb?access_token=abc#frag", "abc"},
      {"https://app/cb#access_token=&scope=x", ""},
      {"https://app/cb#code=1", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundCloudClient::TokenFromLocation(c.location), c.token) << c.location;
}

TEST_F(SoundCloudClientTest, FailuresGiveEmptyRecordsAndNoStaleLocation) {
  // Leaves a Location behind on purpose, so that the check after the failed look-up would notice a
  // stale one.
  EXPECT_EQ(SoundCloudClient::Resolve("https://soundcloud.com/dj/first-track"), mock.Url("/tracks/1"));
  EXPECT_EQ(SoundCloudTrack::GetTrack(404), SoundCloudTrack::EmptyTrack);
  EXPECT_TRUE(Logged("Song does not exist"));
  EXPECT_EQ(SoundCloudClient::Request()->ResponseLocation(), "") << "a failure never shows the last Location";
  // The redirect's Location stays readable although the look-up itself gives the empty track.
  EXPECT_EQ(SoundCloudTrack::GetTrack(302), SoundCloudTrack::EmptyTrack) << "a redirect is not followed";
  EXPECT_EQ(SoundCloudClient::Request()->ResponseLocation(), mock.Url("/tracks/1"));
  EXPECT_EQ(SoundCloudClient::Resolve("https://soundcloud.com/nobody"), "");
  // A time-out, and a refused connection.
  auto settings = mock.Settings();
  // Short enough to keep the test quick; the slow route is opened only after the client has given
  // up.
  settings.timeoutMs = 200;
  SoundCloudClient::Init(settings);
  EXPECT_EQ(SoundCloudClient::Request()->GetRequest(mock.Url("/tracks/slow"), ""), "");
  mock.OpenSlow();
  settings.apiHost = settings.webHost = "https://127.0.0.1:1";
  SoundCloudClient::Init(settings);
  EXPECT_EQ(SoundCloudPlaylist::GetPlaylist(7), SoundCloudPlaylist::EmptyPlaylist);
  EXPECT_FALSE(SoundCloudClient::Login(SoundCloudMock::kLogin, SoundCloudMock::kPassword));
  // Plain http to anything but loopback is refused before it is sent.
  settings.apiHost = "http://api.soundcloud.com";
  SoundCloudClient::Init(settings);
  EXPECT_EQ(SoundCloudClient::Resolve("https://soundcloud.com/dj/first-track"), "");
}

TEST_F(SoundCloudClientTest, BrowserSignInChecksTheStateAndExchangesTheCode) {
  // A fake browser: it reads the page address and follows the redirect the user would get.
  auto browser = [&](const std::string& stateOverride) {
    // stateOverride is copied so the returned callback does not depend on the caller's argument;
    // an empty one means "send back the state the page was given".
    return [&, stateOverride](const std::string& page) {
      const auto query = page.substr(page.find('?') + 1);
      std::map<std::string, std::string> params;
      std::stringstream in(query);
      for (std::string pair; std::getline(in, pair, '&');)
        params[pair.substr(0, pair.find('='))] = engine::UrlDecode(pair.substr(pair.find('=') + 1));
      // S256 is the PKCE method whose challenge is a SHA-256 hash of a verifier. The mock is given
      // the challenge from the page address, as the real service would receive it.
      EXPECT_EQ(params["code_challenge_method"], "S256");
      // Uses count, since operator[] would insert the missing key.
      EXPECT_EQ(params.count("client_secret"), 0u);
      mock.SetChallenge(params["code_challenge"]);
      const std::string back =
          params["redirect_uri"] + "?code=code-77&state=" + (stateOverride.empty() ? params["state"] : stateOverride);
      // The redirect is fetched on its own thread so that the callback can return at once; the
      // address is captured by value because the local is gone by then.
      std::thread([back] { engine::HttpClient().Get(back); }).detach();
      return true;
    };
  };
  EXPECT_FALSE(SoundCloudClient::LoginInBrowser(browser("forged"), std::chrono::seconds(5)));
  EXPECT_TRUE(SoundCloudClient::AccessToken().empty()) << "a wrong state is refused";
  ASSERT_TRUE(SoundCloudClient::LoginInBrowser(browser(""), std::chrono::seconds(5)));
  EXPECT_EQ(SoundCloudClient::AccessToken(), SoundCloudMock::kToken);
  // Signs out again, so the timed-out attempt does not start with the token from the successful
  // one.
  SoundCloudClient::SetAccessToken("");
  EXPECT_FALSE(
      SoundCloudClient::LoginInBrowser([](const std::string&) { return true; }, std::chrono::milliseconds(100)))
      << "nobody comes back: time-out";
}

TEST_F(SoundCloudClientTest, RunnerHandsTheResultBackOnTheMainThread) {
  testing_support::World world;
  class Scene : public engine::Component {};
  Scene* owner = nullptr;
  world.Load([&] { owner = &engine::Node::Create("SoundCloud").AddComponent<Scene>(); });
  const auto mainThread = std::this_thread::get_id();
  std::string title;
  // The first function does the look-up and the second receives its result. The locals captured by
  // reference stay alive because the test waits below until the title is set.
  media::SoundCloudRunner::Run<SoundCloudTrack>(
      *owner, [] { return SoundCloudTrack::GetTrack(1); },
      [&](const SoundCloudTrack& t) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        title = t.Name;
      });
  // The result is delivered while the world is being stepped; a plain wait on this thread would
  // never see it.
  ASSERT_TRUE(world.StepUntil([&] { return !title.empty(); }));
  EXPECT_EQ(title, "First Track");
}

}  // namespace

namespace {

TEST(SoundCloudToolTest, StreamCommandWritesTheTracksAudio) {
  testing_support::SoundCloudMock mock;
  const auto settings = mock.Settings();
  // The process id keeps test processes that run at the same time from sharing a file.
  const std::string out =
      std::filesystem::temp_directory_path() / ("twindeck-sc-tool-" + std::to_string(::getpid()) + ".wav");
  // The tool is a separate process and sees nothing of Init, so the client id goes in through the
  // environment and the hosts and certificates through flags.
  const std::string cmd = "TWINDECK_SOUNDCLOUD_CLIENT_ID=" + settings.clientId +
                          " " TWINDECK_BINARY_DIR "/twindeck-soundcloud --api-host " + settings.apiHost +
                          " --ca-bundle " + settings.caBundlePath + " stream 1 --out " + out + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream wav(out, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
  std::filesystem::remove(out);
  // 44 header bytes plus nine tenths of a second: 44100 frames * 4 bytes (two 16-bit channels) * 9
  // / 10 = 158760, so more than 158804 bytes are needed.
  ASSERT_GT(bytes.size(), 44u + 44100 * 4 * 9 / 10) << "about a second of stereo audio";
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  int peak = 0;
  // Samples are little-endian pairs after the header. Bytes 0x10 0x27 give 10000, and 0xF0 0xD8
  // give -10000 through the int16 cast; widening to int before abs keeps -32768 from overflowing.
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
    peak = std::max(peak, std::abs(int(std::int16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8)))));
  EXPECT_GT(peak, 4000) << "the tone is audible";
}

}  // namespace

namespace {

using testing_support::HostileServer;

// Settings whose API host is the hostile server (plain http is allowed on 127.0.0.1).
media::SoundCloudSettings HostileSettings(const HostileServer& server) {
  media::SoundCloudSettings s;
  s.apiHost = s.webHost = server.Url("");
  s.clientId = "cid";
  return s;
}

TEST(SoundCloudLimitsTest, AStalledOrTricklingStreamEndsAtTheStallLimit) {
  const testing_support::StallLimitScope stallLimit(1);
  for (const auto mode : {HostileServer::Mode::Stall, HostileServer::Mode::Trickle}) {
    HostileServer server(mode);
    const auto stream = media::SoundCloudStream::Start(server.Url("/media.mp3"), "t", HostileSettings(server));
    // Polling up to a deadline turns a stream that never ends into a failed assertion, where
    // Wait() could block the whole run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!stream->isDone() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(stream->isDone());
    EXPECT_NE(stream->error().find("too slow"), std::string::npos) << stream->error();
  }
}

TEST(SoundCloudLimitsTest, DroppingAStreamEndsItsTransferAtOnce) {
  HostileServer server(HostileServer::Mode::Stall);
  auto stream = media::SoundCloudStream::Start(server.Url("/media.mp3"), "t", HostileSettings(server));
  while (server.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Dropped only after the server has seen the request, so there is an open transfer to end.
  stream.reset();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (server.finished() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(server.finished(), 1) << "the transfer still holds its connection";
}

TEST(SoundCloudLimitsTest, AnEndlessAnswerFailsTheLookUpAtItsCap) {
  HostileServer server(HostileServer::Mode::Endless);
  SoundCloudClient::Init(HostileSettings(server));
  EXPECT_EQ(SoundCloudTrack::GetTrack(1), SoundCloudTrack::EmptyTrack);
  // Bytes already sent may still sit in socket buffers when the client stops reading, so the bound
  // is four times the cap and not the cap itself.
  EXPECT_LT(server.bytesSent(), 4 * media::SoundCloudRequest::kMaxAnswerBytes);
}

// Runs the tool with `args` (and `input` on its standard input); its exit status and output.
struct ToolRun {
  int status;
  std::string out, err;
};
ToolRun RunTool(const std::string& args, const std::string& input = "") {
  // Every call in one process uses the same three file names, so calls must follow one another.
  const std::string base = std::filesystem::temp_directory_path() / ("twindeck-sc-" + std::to_string(::getpid()));
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // tool starts.
  std::ofstream(base + ".in") << input;
  // Removes an API host inherited from the environment, which could otherwise redirect the tool.
  // The arguments are pasted into a shell command as they are, so spaces split them.
  const std::string cmd = "env -u TWINDECK_SOUNDCLOUD_API_HOST TWINDECK_SOUNDCLOUD_CLIENT_ID=cid " TWINDECK_BINARY_DIR
                          "/twindeck-soundcloud " +
                          args + " < " + base + ".in > " + base + ".out 2> " + base + ".err";
  const int status = std::system(cmd.c_str());
  // Deletes the file after reading it, so each output can be read once.
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return text;
  };
  std::filesystem::remove(base + ".in");
  // std::system returns a wait status, not the exit code, so it has to be unpacked; -1 marks a run
  // that did not exit normally.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(base + ".out"), read(base + ".err")};
}

TEST(SoundCloudToolTest, UsageErrorsExitTwoAndOversizedIdsAreRefused) {
  // The long id is above the 64-bit maximum of 9223372036854775807; the others are a missing
  // command, a missing id, a negative id, trailing letters and an unknown command.
  for (const char* args : {"", "track", "track 99999999999999999999", "track -5", "track 12x", "nonsense"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(RunTool(args).status, 2);
  }
  EXPECT_EQ(RunTool("--help").status, 0);
}

TEST(SoundCloudToolTest, AFailedProfileLookUpIsAFailureWithItsReason) {
  SoundCloudMock mock;
  const auto s = mock.Settings();
  web_test::SelfSigned otherCert;
  web_test::LocalServer unauthorised(otherCert.cert(), otherCert.key());
  unauthorised.routes().Get("/me", [](const httplib::Request&, httplib::Response& res) { res.status = 401; });
  unauthorised.Start();
  // Both servers' certificates, in one bundle.
  const std::string bundle = otherCert.pemPath() + ".both";
  {
    // The inner block closes the bundle, and so flushes it, before the tool opens it.
    std::ofstream both(bundle);
    both << std::ifstream(s.caBundlePath).rdbuf() << std::ifstream(otherCert.pemPath()).rdbuf();
  }
  // The sign-in succeeds at the web host; the profile comes from an API host that refuses it, or
  // from a plain http one that is never sent the token.
  for (const std::string& api : {unauthorised.Url(""), std::string("http://127.0.0.1:1")}) {
    SCOPED_TRACE(api);
    // The password goes in on standard input, so it is not part of the command line.
    const ToolRun run = RunTool("--web-host " + s.webHost + " --api-host " + api + " --ca-bundle " + bundle +
                                    " me --password --user " + SoundCloudMock::kLogin,
                                std::string(SoundCloudMock::kPassword) + "\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out.find("followers"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("profile could not be read: SoundCloud: "), std::string::npos) << run.err;
  }
  std::filesystem::remove(bundle);
}

TEST(SoundCloudToolTest, TextFromTheServiceCannotDriveTheTerminal) {
  web_test::LocalServer server;
  server.routes().Get("/tracks/2", [](const httplib::Request&, httplib::Response& res) {
    // The title holds an escape sequence that sets the window title, one that clears the screen,
    // and U+009B, the single-character form of "ESC [", encoded as two bytes.
    res.set_content(SoundCloudMock::TrackJson(2, "\x1b]0;PWNED\a\x1b[2J\xc2\x9bX caf\xc3\xa9", ""), "application/json");
  });
  server.Start();
  const ToolRun run = RunTool("--api-host " + server.Url("") + " track 2");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("?]0;PWNED??[2J?X caf\xc3\xa9"), std::string::npos) << run.out;
}

}  // namespace
