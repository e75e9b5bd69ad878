/*
 * Decides between SDL's software renderer and an accelerated one, and words the reason for the
 * log. ChooseRenderer tries the cheap answers first: an explicit mode, then a missing GPU device,
 * and last the GL probe, whose string goes to IsSoftwareRasterizer. Nothing here calls SDL or GL;
 * the caller supplies the facts.
 */
#include "engine/ui/renderer_choice.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {

std::optional<RendererMode> ParseRendererMode(std::string_view text) {
  if (text == "auto") return RendererMode::Auto;
  if (text == "software") return RendererMode::Software;
  if (text == "opengl") return RendererMode::OpenGl;
  return std::nullopt;
}

bool IsSoftwareRasterizer(std::string_view glRenderer) {
  std::string lower(glRenderer);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Mesa's CPU drivers (also behind zink), and the name older Mesa gives its swrast.
  static constexpr std::array<std::string_view, 5> kNames = {"llvmpipe", "softpipe", "swrast", "lavapipe",
                                                             "software rasterizer"};
  return std::any_of(kNames.begin(), kNames.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

bool HasGpuDeviceNode(const std::filesystem::path& dev) {
  // With an error code, a missing folder or a failed read counts as no device instead of throwing.
  std::error_code ec;
  if (std::filesystem::exists(dev / "nvidia0", ec) || std::filesystem::exists(dev / "nvidiactl", ec)) return true;
  for (std::filesystem::directory_iterator it(dev / "dri", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // rfind from position 0 is a prefix test: "card0" and "renderD128" pass, "by-path" does not.
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
}

RendererChoice ChooseRenderer(RendererMode mode, bool gpuDevice, const std::function<std::string()>& probeGl) {
  constexpr const char* kCheaper = ", where SDL's software renderer costs less (--renderer opengl keeps GL)";
  if (mode == RendererMode::Software) return {true, "asked for with --renderer software"};
  if (mode == RendererMode::OpenGl) return {false, "asked for with --renderer opengl"};
  if (!gpuDevice)
    return {true, std::string("no GPU device (/dev/dri, /dev/nvidia*), so GL would rasterise on the CPU") + kCheaper};
  const std::string gl = probeGl();
  if (IsSoftwareRasterizer(gl)) return {true, "the GL renderer \"" + gl + "\" rasterises on the CPU" + kCheaper};
  // An empty string matches none of the rasteriser names, so it arrives here. The device node
  // speaks for a GPU, so acceleration is still tried, and RenderWindow::Open falls back if that
  // fails.
  if (gl.empty()) return {false, "no GL renderer could be read; SDL's first accelerated renderer is tried"};
  return {false, "GL draws on the GPU (GL renderer \"" + gl + "\")"};
}

}  // namespace engine
