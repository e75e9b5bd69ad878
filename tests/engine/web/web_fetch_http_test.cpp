/*
 * Checks that HTTP fetches advance only as frames are stepped and never hold a frame up. The
 * fixture's server runs on its own thread, and its gates let a handler stall at a known point, so
 * a test can observe a fetch that is surely still running. The tests read responses, errors and
 * progress from the fetch, and the number of running fetches from the web system. Cancelling is
 * covered by aborting, by destroying the fetch and by shutting the system down.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/web/web_fetch.h"
#include "engine/web/web_system.h"
#include "frame_steps.h"
#include "local_server.h"

namespace {

using engine::HttpRequest;
using engine::WebFetch;

class WebFetchHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = server_.routes();
    r.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("agent=" + req.get_header_value("User-Agent") + " token=" + req.get_header_value("X-Token"),
                      "text/plain");
      // Read back in the tests to check header lookup, and to show that headers belong to the last
      // response of a redirect chain.
      res.set_header("X-Reply", "first");
    });
    r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    // The target is a path without a host, so the fetch has to resolve it against the address it
    // asked for.
    r.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
    r.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      // The server decodes the form before echoing it, so the tests compare the original values
      // and not their encoded text.
      res.set_content(
          req.get_header_value("Content-Type") + "|" + req.get_param_value("name") + "|" + req.get_param_value("note"),
          "text/plain");
    });
    r.Post("/raw", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    r.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      slowGate_.Wait();
      res.set_content("late", "text/plain");
    });
    // Sends the first half of a known-length body, then stalls until the gate opens.
    r.Get("/halves", [this](const httplib::Request&, httplib::Response& res) {
      // The server calls this again with a growing offset until the announced length is sent.
      // Offset 0 sends 65536 bytes of 'a' at once; offset 65536 waits for the gate and then sends
      // as many of 'b'.
      res.set_content_provider(kHalf * 2, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset >= kHalf) halfGate_.Wait();
                                 const std::string chunk(kHalf, offset < kHalf ? 'a' : 'b');
                                 return sink.write(chunk.data(), chunk.size());
                               });
    });
    server_.Start();
  }
  // Both gates open before the server is destroyed, as its shutdown would otherwise wait for
  // stalled handlers.
  void TearDown() override {
    slowGate_.Open();
    halfGate_.Open();
  }

  static constexpr size_t kHalf = 64 * 1024;
  engine::WebSystem web_;
  // The gates come before the server so that they are destroyed after it, while its handlers may
  // still use them.
  web_test::Gate slowGate_;
  web_test::Gate halfGate_;
  web_test::LocalServer server_;
};

TEST_F(WebFetchHttpTest, GetSendsCustomHeadersAndReadsTheResponse) {
  HttpRequest request;
  request.url = server_.Url("/echo");
  request.headers = {{"User-Agent", "Mozilla/5.0 Firefox/1.0.7"}, {"X-Token", "t 1"}};
  WebFetch fetch(request);
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, fetch));
  EXPECT_EQ(fetch.error(), "");
  EXPECT_EQ(fetch.responseCode(), 200);
  EXPECT_EQ(fetch.text(), "agent=Mozilla/5.0 Firefox/1.0.7 token=t 1");
  // Sent as X-Reply and found in lower case: the lookup must ignore case.
  EXPECT_EQ(fetch.responseHeader("x-reply"), "first");
  EXPECT_EQ(fetch.progress(), 1.0);
}

TEST_F(WebFetchHttpTest, ErrorStatusIsAnErrorWithTheBodyKept) {
  WebFetch fetch(server_.Url("/missing"));
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, fetch));
  EXPECT_EQ(fetch.error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(fetch.responseCode(), 404);
  EXPECT_EQ(fetch.text(), "no such page");
}

TEST_F(WebFetchHttpTest, FollowsRedirects) {
  WebFetch fetch(server_.Url("/moved"));
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, fetch));
  EXPECT_EQ(fetch.error(), "");
  EXPECT_EQ(fetch.responseCode(), 200);
  EXPECT_EQ(fetch.text().substr(0, 6), "agent=");
  EXPECT_EQ(fetch.responseHeader("X-Reply"), "first");  // headers of the final response only
}

TEST_F(WebFetchHttpTest, PostsFormsAndRawBodies) {
  WebFetch form = WebFetch::Post(server_.Url("/form"), {{"name", "DJ Ünï"}, {"note", "a&b=c d"}});
  WebFetch raw = WebFetch::Post(server_.Url("/raw"), R"({"k":1})", "application/json");
  // The same frames drive both fetches, so they run side by side.
  ASSERT_TRUE(web_test::StepFramesUntil(web_, [&] { return form.isDone() && raw.isDone(); }));
  // The & and = in the note arrive as part of the value, which shows that they were escaped when
  // sent.
  EXPECT_EQ(form.text(), "application/x-www-form-urlencoded|DJ Ünï|a&b=c d");
  EXPECT_EQ(raw.text(), R"(application/json|{"k":1})");
}

TEST_F(WebFetchHttpTest, TimeOutEndsTheFetchWithCurlsMessage) {
  HttpRequest request;
  request.url = server_.Url("/slow");
  // Much shorter than the gate's own limit, so the time-out comes first.
  request.timeoutMs = 100;
  WebFetch fetch(request);
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, fetch));
  EXPECT_NE(fetch.error().find("timed out"), std::string::npos) << fetch.error();
  EXPECT_EQ(fetch.text(), "");
}

// While the server holds the second half back, frames keep coming, the fetch stays running and
// its progress sits at one half; once the rest arrives it finishes on a later frame at 1.
TEST_F(WebFetchHttpTest, AdvancesFrameByFrameWithoutWaiting) {
  WebFetch fetch(server_.Url("/halves"));
  // Creating a fetch must not wait for it: before the first frame it is neither done nor has it
  // progressed.
  EXPECT_FALSE(fetch.isDone());
  EXPECT_EQ(fetch.progress(), 0.0);
  ASSERT_TRUE(web_test::StepFramesUntil(web_, [&] { return fetch.progress() >= 0.5; }));
  // These frames come without pauses. Nothing more can arrive while the gate is closed, so
  // progress has to stay at 65536 of 131072 bytes, exactly 0.5.
  for (int frame = 0; frame < 20; ++frame) web_.BeginFrame();
  EXPECT_FALSE(fetch.isDone());
  EXPECT_DOUBLE_EQ(fetch.progress(), 0.5);
  // The count is asked of the class and not of web_, so a fetch left running elsewhere in the
  // process could change it.
  EXPECT_EQ(engine::WebSystem::RunningFetches(), 1u);

  halfGate_.Open();
  ASSERT_TRUE(web_test::StepFramesUntilDone(web_, fetch));
  EXPECT_EQ(fetch.error(), "");
  EXPECT_EQ(fetch.progress(), 1.0);
  ASSERT_EQ(fetch.text().size(), 2 * kHalf);
  EXPECT_EQ(fetch.text().back(), 'b');
  // A finished fetch no longer counts as running, even though the object still exists.
  EXPECT_EQ(engine::WebSystem::RunningFetches(), 0u);
}

TEST_F(WebFetchHttpTest, AbortAndDestructionCancel) {
  WebFetch aborted(server_.Url("/slow"));
  {
    // Leaving this block destroys the fetch, which alone must cancel it: the count falls from 2 to
    // 1 without another frame.
    WebFetch dropped(server_.Url("/slow"));
    web_.BeginFrame();
    EXPECT_EQ(engine::WebSystem::RunningFetches(), 2u);
  }
  EXPECT_EQ(engine::WebSystem::RunningFetches(), 1u);
  // Aborting takes effect at once; no frame is stepped before the checks.
  aborted.Abort();
  EXPECT_TRUE(aborted.isDone());
  EXPECT_EQ(aborted.error(), "Request aborted");
  EXPECT_EQ(engine::WebSystem::RunningFetches(), 0u);

  // Moving a running fetch keeps it running; shutting the system down cancels it.
  WebFetch moved = WebFetch(server_.Url("/slow"));
  WebFetch target;
  // The target was an empty, finished fetch and now owns the running one.
  target = std::move(moved);
  EXPECT_FALSE(target.isDone());
  // The fetch object outlives the shutdown and must still report how it ended.
  web_.Shutdown();
  EXPECT_EQ(target.error(), "Request aborted");
}

}  // namespace
