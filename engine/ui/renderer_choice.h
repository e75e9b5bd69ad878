#pragma once
// Which SDL renderer a window gets. On a machine without a GPU, GL is a software rasteriser
// (llvmpipe and its kin) that spends far more of a core on every frame than SDL's own software
// renderer, which also shows only the areas that changed; there the software renderer wins.
// With a real GPU, GL is taken. `--renderer software|opengl` overrides the choice.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class RendererMode { Auto, Software, OpenGl };

// "auto", "software" or "opengl"; nothing for any other text.
std::optional<RendererMode> ParseRendererMode(std::string_view text);

// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
bool IsSoftwareRasterizer(std::string_view glRenderer);

// Whether `dev` holds a GPU's device node (a DRM card or render node, or NVIDIA's). Without one GL
// can only rasterise on the CPU, so there is no need to load a GL driver to find that out: once
// loaded, its libraries stay in the process for good.
bool HasGpuDeviceNode(const std::filesystem::path& dev = "/dev");

struct RendererChoice {
  bool software = false;
  std::string reason;  // for the log: why this renderer
};

// `gpuDevice`: HasGpuDeviceNode(). `probeGl` gives the GL_RENDERER string a GL window would get
// (empty when none can be read); it is called only for auto with a GPU device.
RendererChoice ChooseRenderer(RendererMode mode, bool gpuDevice, const std::function<std::string()>& probeGl);

}  // namespace engine
