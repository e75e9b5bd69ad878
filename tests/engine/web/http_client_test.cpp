/*
 * Runs the blocking HTTP client against a server inside the same process and checks what comes
 * back. The fixture registers its routes before starting the server. Many of them echo what they
 * received, so comparing a response body shows what was sent over the wire. A call returns a
 * finished response whose status, headers, body and error text are read together: an HTTP error
 * keeps its status and body, while a timeout leaves the status at 0. Cookies live in a jar that
 * the test creates and shares with the client, and a client built without one sends none.
 */
#include "engine/web/http_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/web/cookie_jar.h"
#include "local_server.h"

namespace {

using engine::CookieJar;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = server_.routes();
    // The three values are joined with bars, so one that was not sent leaves an empty field
    // instead of shifting the others. A request with only q=2 comes back as "||2".
    r.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(
          req.get_header_value("User-Agent") + "|" + req.get_header_value("X-Token") + "|" + req.get_param_value("q"),
          "text/plain");
    });
    // The .invalid domain is reserved and never resolves, so a client that tried to follow this
    // would end in an error and not in the 302 that the test expects.
    r.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "http://elsewhere.invalid/media.mp3?sig=1");
      res.set_content("moved", "text/plain");
    });
    // The second set_header adds another Set-Cookie line and does not replace the first, so one
    // response delivers two cookies.
    r.Get("/login", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "session=abc123; Path=/; HttpOnly");
      res.set_header("Set-Cookie", "theme=dark");
      res.set_content("ok", "text/plain");
    });
    // Max-Age=0 expires a cookie at once. Name and path match the session cookie from /login, so
    // that one is removed and theme is left alone.
    r.Get("/logout", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "session=gone; Max-Age=0; Path=/");
    });
    // The brackets separate a Cookie header that arrived from one that did not, which is reported
    // as "none".
    r.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.has_header("Cookie") ? "[" + req.get_header_value("Cookie") + "]" : "none", "text/plain");
    });
    r.Post("/whoami", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.has_header("Cookie") ? "[" + req.get_header_value("Cookie") + "]" : "none", "text/plain");
    });
    r.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(
          req.get_header_value("Content-Type") + "|" + req.get_header_value("Content-Length") + "|" + req.body,
          "text/plain");
    });
    // A part that did not arrive turns into a 400, so the test sees a failed response and not a
    // body with gaps.
    r.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
      if (!req.is_multipart_form_data() || !req.has_file("title") || !req.has_file("asset_data")) {
        res.status = 400;
        return;
      }
      const auto title = req.get_file_value("title");
      const auto asset = req.get_file_value("asset_data");
      res.set_content(title.content + "|" + asset.filename + "|" + asset.content_type + "|" + asset.content,
                      "text/plain");
    });
    r.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      std::string body(1 << 20, 'x');
      // Marks every 4096th byte with a letter that cycles through the alphabet: offset 0 holds
      // 'a', 4096 holds 'b', and 106496 (26 * 4096) is 'a' again. With a body of plain x, blocks
      // arriving in the wrong order would go unnoticed.
      for (size_t i = 0; i < body.size(); i += 4096) body[i] = static_cast<char>('a' + (i / 4096) % 26);
      res.set_content(body, "application/octet-stream");
    });
    r.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("stack trace", "text/plain");
    });
    r.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      gate_.Wait();
      res.set_content("late", "text/plain");
    });
    server_.Start();
  }
  // Runs before the members are destroyed. A /slow handler still waiting would otherwise hold up
  // the server's shutdown until the gate's own time limit passes.
  void TearDown() override { gate_.Open(); }

  // Declared before the server and so destroyed after it: the server joins its thread while the
  // gate its handler uses still exists.
  web_test::Gate gate_;
  web_test::LocalServer server_;
};

TEST_F(HttpClientTest, SendsCustomHeadersAndQuery) {
  HttpClient client;
  // The query reads as %20 followed by the digit 1, so the server sees "track 1". The User-Agent
  // value itself starts with "User-Agent=", and that text has to arrive unchanged.
  const HttpResponse res = client.Get(server_.Url("/echo?q=track%201"),
                                      {{"User-Agent", "User-Agent=Mozilla/5.0 Firefox/1.0.7"}, {"X-Token", "7"}});
  EXPECT_TRUE(res.ok()) << res.error;
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.statusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(res.body, "User-Agent=Mozilla/5.0 Firefox/1.0.7|7|track 1");
  // The header is looked up in lower case although the server sends it as Content-Type, so the
  // lookup must ignore case.
  EXPECT_EQ(res.Header("content-type"), "text/plain");
}

TEST_F(HttpClientTest, RedirectIsReportedNotFollowed) {
  const HttpResponse res = HttpClient().Get(server_.Url("/redirect"));
  EXPECT_TRUE(res.ok()) << res.error;
  EXPECT_EQ(res.status, 302);
  EXPECT_EQ(res.Header("Location"), "http://elsewhere.invalid/media.mp3?sig=1");
  EXPECT_EQ(res.body, "moved");
}

TEST_F(HttpClientTest, ErrorStatusKeepsTheResponse) {
  const HttpResponse res = HttpClient().Get(server_.Url("/broken"));
  // For an error status the error text is the status line itself, and the body stays readable
  // beside it.
  EXPECT_EQ(res.error, "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(res.status, 500);
  EXPECT_EQ(res.body, "stack trace");
}

TEST_F(HttpClientTest, TimeOutsAndRefusedConnections) {
  HttpClient client;
  // Far below the five seconds the gate may hold the handler, so the client gives up first.
  client.timeoutMs = 100;
  const HttpResponse slow = client.Get(server_.Url("/slow"));
  EXPECT_NE(slow.error.find("timed out"), std::string::npos) << slow.error;
  EXPECT_EQ(slow.status, 0);

  // A port that nothing listens on: take one from a server that has gone again.
  int closedPort = 0;
  {
    httplib::Server gone;
    closedPort = gone.bind_to_any_port("127.0.0.1");
  }
  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
  request.connectTimeoutMs = 2000;
  const HttpResponse refused = client.Send(request);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.status, 0);

  // Only http and https.
  EXPECT_NE(client.Get("file:///etc/hostname").error.find("not supported"), std::string::npos);
}

TEST_F(HttpClientTest, CookiesRoundTripThroughTheJar) {
  auto jar = std::make_shared<CookieJar>();
  HttpClient client(jar);
  const HttpResponse login = client.Get(server_.Url("/login"));
  // Header lines with the same name are joined with a comma and a space, in the order they
  // arrived.
  EXPECT_EQ(login.Header("Set-Cookie"), "session=abc123; Path=/; HttpOnly, theme=dark");
  EXPECT_EQ(jar->Value("session"), "abc123");

  EXPECT_EQ(client.Get(server_.Url("/whoami")).body, "[session=abc123; theme=dark]");
  // A request's own Cookie header wins over the jar, an empty one included (sent as a bare
  // "Cookie:", which cpp-httplib drops on arrival: what matters is that the jar stays out).
  EXPECT_EQ(client.Get(server_.Url("/whoami"), {{"Cookie", "x=1"}}).body, "[x=1]");
  HttpRequest emptyCookie;
  emptyCookie.method = "POST";
  emptyCookie.url = server_.Url("/whoami");
  emptyCookie.headers = {{"Cookie", ""}};
  EXPECT_EQ(client.Send(emptyCookie).body, "none");

  // The response is of no interest here, only its effect on the jar: session disappears and theme
  // remains.
  client.Get(server_.Url("/logout"));
  EXPECT_EQ(client.Get(server_.Url("/whoami")).body, "[theme=dark]");
  EXPECT_EQ(HttpClient().Get(server_.Url("/whoami")).body, "none");
}

TEST_F(HttpClientTest, PostsUrlEncodedForms) {
  const std::string body = "client_id=abc&redirect_uri=" + std::string("https%3A%2F%2Fapp.example%2Fcb");
  const HttpResponse form =
      HttpClient().PostForm(server_.Url("/form"), {{"username", "dj mix"}, {"password", "p&ss=ü"}});
  // A space becomes %20 and not a plus sign, & and = inside a value are escaped so that they
  // cannot split the form, and ü becomes its two UTF-8 bytes. The server must report the length of
  // this encoded text, 42 bytes, not that of the raw values.
  const std::string encoded = "username=dj%20mix&password=p%26ss%3D%C3%BC";
  EXPECT_EQ(form.body, "application/x-www-form-urlencoded|" + std::to_string(encoded.size()) + "|" + encoded);

  HttpRequest raw;
  raw.method = "POST";
  raw.url = server_.Url("/form");
  // This body is encoded already and has to pass through untouched. Encoding it again would turn
  // %3A into %253A.
  raw.body = body;
  raw.contentType = "application/x-www-form-urlencoded";
  EXPECT_EQ(HttpClient().Send(raw).body,
            "application/x-www-form-urlencoded|" + std::to_string(body.size()) + "|" + body);
}

TEST_F(HttpClientTest, PostsMultipartWithAFile) {
  const auto path = std::filesystem::temp_directory_path() / ("upload-" + std::to_string(getpid()) + ".wav");
  // The explicit length of 9 keeps the zero byte and what follows it. The temporary stream closes
  // at the end of the statement, so the file is complete before the upload reads it.
  std::ofstream(path, std::ios::binary) << std::string("RIFF\0data", 9);

  HttpRequest request;
  request.method = "POST";
  request.url = server_.Url("/upload");
  // Each part gives its name, value, file path, reported file name and content type. The first is
  // a plain field without a file; the second takes its content from the path and is announced as
  // mix.wav, whatever the file is called on disk.
  request.multipart = {{"title", "My Mix", "", "", ""}, {"asset_data", "", path.string(), "mix.wav", "audio/wav"}};
  const HttpResponse res = HttpClient().Send(request);
  EXPECT_TRUE(res.ok()) << res.error;
  EXPECT_EQ(res.body, "My Mix|mix.wav|audio/wav|" + std::string("RIFF\0data", 9));

  // A file that cannot be read must fail the request with an error naming the part it belongs to.
  request.multipart[1].filePath += ".missing";
  EXPECT_NE(HttpClient().Send(request).error.find("form part \"asset_data\""), std::string::npos);
  std::filesystem::remove(path);
}

TEST_F(HttpClientTest, DownloadsIntoASinkAndStopsWhenItSaysSo) {
  HttpRequest request;
  request.url = server_.Url("/big");
  const HttpResponse whole = HttpClient().Send(request);
  ASSERT_EQ(whole.body.size(), 1u << 20);

  std::string received;
  int blocks = 0;
  const HttpResponse streamed = HttpClient().Download(request, [&](std::string_view block) {
    received += block;
    ++blocks;
    return true;
  });
  EXPECT_TRUE(streamed.ok()) << streamed.error;
  // The sink has taken the bytes, so the response does not hold a second copy.
  EXPECT_EQ(streamed.body, "");
  EXPECT_EQ(received, whole.body);
  // More than one call shows that the body was handed over in pieces and not collected first.
  EXPECT_GT(blocks, 1);

  size_t kept = 0;
  const HttpResponse stopped = HttpClient().Download(request, [&](std::string_view block) {
    kept += block.size();
    // Refusing the first block ends the transfer, which counts as a failure, and less than the
    // full 1 MiB has been delivered by then.
    return false;
  });
  EXPECT_FALSE(stopped.ok());
  EXPECT_LT(kept, whole.body.size());
}

TEST_F(HttpClientTest, WorksFromSeveralThreadsAtOnce) {
  auto jar = std::make_shared<CookieJar>();
  // One const client and its jar are shared by all four threads. Each thread writes only its own
  // slot in bodies, and the slots are read after the joins, so the test itself needs no lock.
  const HttpClient client(jar);
  std::string bodies[4];
  std::thread threads[4];
  for (int i = 0; i < 4; ++i)
    threads[i] = std::thread([&, i] { bodies[i] = client.Get(server_.Url("/echo?q=" + std::to_string(i))).body; });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bodies[i], "||" + std::to_string(i));
}

}  // namespace
