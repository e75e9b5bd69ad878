// GL presenting only the changed areas, in a real window on a virtual X display of the test's
// own: what the X server shows must equal the interface drawn whole, frame after frame.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture_widget.h"
#include "engine/ui/ui_root.h"
#include "support/ui_world.h"
#include "support/x_window_pixels.h"

namespace {

// Xvfb on a display number it picks itself; `display` is empty when it could not start.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes its display number once it accepts clients; end of file: it did not start.
    char text[16] = {};
    const ssize_t n = pid_ > 0 ? ::read(fds[0], text, sizeof text - 1) : -1;
    ::close(fds[0]);
    if (n > 0) display = ":" + std::string(text, size_t(n)).substr(0, std::string(text, size_t(n)).find('\n'));
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::string display;

 private:
  pid_t pid_ = -1;
};

TEST(GlSubBufferPresentTest, TheWindowShowsTheWholeInterfaceAfterFramesThatPresentedOnlyChanges) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "Mesa's GL keeps allocations for the life of the process and runs threads of its own";
#endif
  VirtualDisplay x;
  if (x.display.empty()) GTEST_SKIP() << "Xvfb could not start";
  ::setenv("DISPLAY", x.display.c_str(), 1);
  ::unsetenv("SDL_RENDER_DRIVER");
  bool changesOnly = false;
  auto sub = engine::Log::messageReceived.Subscribe([&](const std::string& text, const std::string&, engine::LogLevel) {
    changesOnly |= text.find("GL presents only the areas that changed") != std::string::npos;
  });
  {
    engine::EngineOptions options = testing_support::World::HeadlessOptions();
    options.headless = false;
    options.renderer = "opengl";
    options.audioBackend = "null";
    options.windowWidth = 640, options.windowHeight = 480;
    testing_support::UiWorld w(options);
    if (!w.ui().hasScreen()) GTEST_SKIP() << "no GL window on the virtual display";
    if (!changesOnly) GTEST_SKIP() << "the display offers no GLX_MESA_copy_sub_buffer";
    testing_support::TempArtwork art;
    art.AddSvg("Sprites", "Back", "#203060");
    art.AddSvg("Sprites", "Box", "#e08020", 40, 40);
    engine::Label* label = nullptr;
    engine::Sprite* box = nullptr;
    w.Load([&] {
      auto& root = engine::Node::Create("UI Root");
      root.AddComponent<engine::UiRoot>();
      auto& back = engine::Node::Create("Back", &root).AddComponent<engine::Sprite>();
      back.spriteName = "Back";
      back.SetSize(640, 480);
      auto& text = engine::Node::Create("Text", &root);
      text.localPosition = {-100, 100};
      label = &text.AddComponent<engine::Label>();
      label->fontSize = 24;
      label->SetSize(300, 40);
      label->depth = 1;
      box = &engine::Node::Create("Box", &root).AddComponent<engine::Sprite>();
      box->spriteName = "Box";
      box->SetSize(40, 40);
      box->depth = 2;
    });
    // Text that grows and shrinks, and a box that moves across the part of the window nearest its
    // bottom and top edges: a stale, unpresented or flipped area shows as differing pixels.
    const std::vector<std::string> texts = {"LONGER TEXT", "Short", "", "MIDDLE"};
    const std::vector<engine::Vec2> places = {{0, 0}, {-280, -220}, {280, 220}, {-100, 100}};
    for (size_t i = 0; i < texts.size(); ++i) {
      label->text = texts[i];
      box->node().localPosition = places[i];
      w.Step();
      w.Step();  // a frame with nothing new after each change
      std::vector<engine::Rgba8> whole;
      int width = 0, height = 0;
      ASSERT_TRUE(w.ui().CapturePixels(whole, width, height));
      EXPECT_EQ(testing_support::ShownPixelsDiffering(whole, width, height), 0) << "after \"" << texts[i] << "\"";
    }
    EXPECT_GE(w.ui().drawnFrames(), long(texts.size()));
  }
  sub.Reset();
}

}  // namespace
