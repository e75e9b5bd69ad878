#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/web/web_fetch.h"
#include "engine/web/web_system.h"
#include "local_server.h"
#include "support/world.h"

namespace {

using engine::Routine;
using engine::WebFetch;
using testing_support::World;

// Loads a local file the way the track loader does: "file://" + path twice, then "file:///" +
// path, then the bare path, keeping every error text.
class Loader : public engine::Component {
 public:
  std::vector<std::string> errors;
  std::string body;
  bool finished = false;

  // The path is taken by value so that the routine keeps its own copy while it is suspended. Each
  // failure adds one error and the first success ends the loop, so four errors mean that every
  // address failed.
  Routine Load(std::string path) {
    for (const std::string& address : {"file://" + path, "file://" + path, "file:///" + path, path}) {
      WebFetch fetch(address);
      co_await fetch;
      if (fetch.error().empty()) {
        body = fetch.text();
        break;
      }
      errors.push_back(fetch.error());
    }
    finished = true;
  }

  // Waits by polling isDone instead of awaiting the fetch. The lambda may refer to the local
  // fetch, because that lives in the routine as long as the wait does.
  Routine Fetch(std::string url) {
    WebFetch fetch(url);
    co_await engine::Until([&] { return fetch.isDone(); });
    body = fetch.text();
    finished = true;
  }
};

class WebFetchRoutineTest : public ::testing::Test {
 protected:
  WebFetchRoutineTest() { world_.engine().AddSystem(std::make_unique<engine::WebSystem>()); }

  Loader& MakeLoader() {
    Loader* loader = nullptr;
    // The node owns the loader. The reference handed out is valid only until that node is
    // destroyed.
    world_.Load([&] { loader = &engine::Node::Create("Loader").AddComponent<Loader>(); });
    world_.Step(1);
    return *loader;
  }

  // Local files are read on a worker thread, so frames pause briefly while it works.
  bool StepUntilFinished(const Loader& loader) {
    return world_.StepUntil([&] { return loader.finished; });
  }

  World world_;
};

TEST_F(WebFetchRoutineTest, RoutineAwaitsEachAttemptOfTheTrackLoader) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string path = (dir / ("routine track " + std::to_string(::getpid()) + ".mp3")).string();
  std::ofstream(path) << "frames";
  Loader& loader = MakeLoader();

  loader.StartCoroutine(loader.Load(path));
  // Starting the routine must not complete it: the first fetch still has to wait for frames.
  EXPECT_FALSE(loader.finished);
  ASSERT_TRUE(StepUntilFinished(loader));
  EXPECT_TRUE(loader.errors.empty());
  EXPECT_EQ(loader.body, "frames");
  std::filesystem::remove(path);

  // A missing file fails all four attempts with curl's message every time.
  loader.finished = false;
  loader.StartCoroutine(loader.Load(path));
  ASSERT_TRUE(StepUntilFinished(loader));
  ASSERT_EQ(loader.errors.size(), 4u);
  EXPECT_EQ(loader.errors[0], "Couldn't open file " + path);
  EXPECT_EQ(loader.errors[1], "Couldn't open file " + path);
  EXPECT_EQ(loader.errors[2], "Couldn't open file /" + path);
  EXPECT_EQ(loader.errors[3], "Couldn't open file " + path);
}

TEST_F(WebFetchRoutineTest, DestroyingTheComponentCancelsItsFetch) {
  // Declared before the server, so it still exists when the server's destructor waits for the
  // handler.
  web_test::Gate gate;
  web_test::LocalServer server;
  server.routes().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    gate.Wait();
    res.set_content("late", "text/plain");
  });
  server.Start();
  Loader& loader = MakeLoader();

  loader.StartCoroutine(loader.Fetch(server.Url("/slow")));
  // The closed gate keeps the fetch from finishing during these steps.
  world_.Step(2);
  EXPECT_EQ(engine::WebSystem::RunningFetches(), 1u);
  engine::Node::Destroy(&loader.node());
  // The count is read after one more step, which gives the world a frame to carry out the
  // destruction.
  world_.Step(1);
  EXPECT_EQ(engine::WebSystem::RunningFetches(), 0u);
  // Releases the handler before the server goes out of scope, so its shutdown need not wait for
  // the gate's limit.
  gate.Open();
}

}  // namespace
