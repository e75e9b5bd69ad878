/*
 * Checks how the renderer is chosen from the requested mode, the presence of a GPU device and the
 * GL renderer string, and what reason is given for it. The GL string comes from a callback, so the
 * tests can feed in any driver and count how often it is asked. The search for GPU device nodes
 * and the parsing of the mode words are tested on their own.
 */
#include "engine/ui/renderer_choice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.h"

namespace engine {
namespace {

struct GlCase {
  const char* glRenderer;
  bool software;
};

// GL_RENDERER strings as drivers report them. A GPU driver built on LLVM (radeonsi) is no CPU
// rasteriser; llvmpipe behind zink is.
TEST(RendererChoiceTest, AutoTakesSoftwareOnlyWhereGlRasterisesOnTheCpu) {
  const GlCase cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 swrast", true},
      {"Software Rasterizer", true},
      {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
      {"LLVMPIPE", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
      {"", false},
  };
  for (const GlCase& c : cases) {
    SCOPED_TRACE(c.glRenderer);
    // `true` says that a GPU device is present, so Auto has to decide by the string.
    const RendererChoice choice = ChooseRenderer(RendererMode::Auto, true, [&] { return std::string(c.glRenderer); });
    EXPECT_EQ(choice.software, c.software);
    EXPECT_EQ(IsSoftwareRasterizer(c.glRenderer), c.software);
    // The empty string is left out because find("") succeeds in any text and would prove nothing.
    if (*c.glRenderer) EXPECT_NE(choice.reason.find(c.glRenderer), std::string::npos) << choice.reason;
  }
}

// GL is looked at only when auto has a GPU to choose: loading a GL driver costs memory for good.
TEST(RendererChoiceTest, TheOverrideWinsAndGlIsProbedOnlyWhereItCanMatter) {
  int probes = 0;
  // The comma operator counts the call, then returns the string. Both callbacks share one counter.
  auto gpu = [&] { return ++probes, std::string("NVIDIA GeForce RTX 3060/PCIe/SSE2"); };
  auto cpu = [&] { return ++probes, std::string("llvmpipe (LLVM 15.0.6, 256 bits)"); };
  // Each override is paired with the driver that would lead Auto to the opposite choice.
  EXPECT_TRUE(ChooseRenderer(RendererMode::Software, true, gpu).software);
  EXPECT_FALSE(ChooseRenderer(RendererMode::OpenGl, true, cpu).software);
  EXPECT_FALSE(ChooseRenderer(RendererMode::OpenGl, false, cpu).software);
  const RendererChoice noDevice = ChooseRenderer(RendererMode::Auto, false, gpu);
  EXPECT_TRUE(noDevice.software);
  EXPECT_NE(noDevice.reason.find("no GPU device"), std::string::npos) << noDevice.reason;
  // None of the four calls above may have asked for the string, not even Auto, since it had no
  // device.
  EXPECT_EQ(probes, 0);
  EXPECT_FALSE(ChooseRenderer(RendererMode::Auto, true, gpu).software);
  EXPECT_EQ(probes, 1);
  EXPECT_NE(ChooseRenderer(RendererMode::Software, true, gpu).reason.find("--renderer software"), std::string::npos);
}

TEST(RendererChoiceTest, GpuDeviceNodes) {
  // An empty folder takes the place of the device folder, and nodes are added to it step by step.
  testing_support::TempFolder dev;
  EXPECT_FALSE(HasGpuDeviceNode(dev.path()));
  std::filesystem::create_directories(dev / "dri/by-path");
  // A `dri` folder with other entries is not enough; the render node added next is what counts.
  std::ofstream(dev / "dri/other");  // NOLINT(bugprone-unused-raii): creates the file
  EXPECT_FALSE(HasGpuDeviceNode(dev.path()));
  std::ofstream(dev / "dri/renderD128");  // NOLINT(bugprone-unused-raii): creates the file
  EXPECT_TRUE(HasGpuDeviceNode(dev.path()));

  // A fresh folder, since the first one already reports a GPU and would hide what `nvidiactl`
  // adds.
  testing_support::TempFolder nvidia;
  std::ofstream(nvidia / "nvidiactl");  // NOLINT(bugprone-unused-raii): creates the file
  EXPECT_TRUE(HasGpuDeviceNode(nvidia.path()));
}

TEST(RendererChoiceTest, ParsesTheCommandLineWords) {
  EXPECT_EQ(ParseRendererMode("auto"), RendererMode::Auto);
  EXPECT_EQ(ParseRendererMode("software"), RendererMode::Software);
  EXPECT_EQ(ParseRendererMode("opengl"), RendererMode::OpenGl);
  // Words must match exactly, case included; others give no mode rather than a default.
  EXPECT_EQ(ParseRendererMode("OpenGL"), std::nullopt);
  EXPECT_EQ(ParseRendererMode(""), std::nullopt);
}

}  // namespace
}  // namespace engine
