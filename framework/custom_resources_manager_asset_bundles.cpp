/*
 * Works out the package folder for the running platform, reads the package's description, fetches
 * and mounts the package, then opens the next scene. Awake claims the single instance, sets
 * outputPath and starts Control, which awaits ReadInfo before FetchPackage because the fetch needs
 * the version, checksum and byte size stored by the former. During a download two side routines
 * run: CountSeconds advances currentLoadingTime, and ReportProgress turns it and the shared fetch_
 * into event values. Failures are logged and the flow goes on, so both paths through Control end
 * in OpenNextScene.
 */
#include "framework/custom_resources_manager_asset_bundles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/content/content_cache.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/core/single_instance.h"
#include "engine/json/json_value.h"
#include "engine/web/web_fetch.h"
#include "framework/custom_resources_manager.h"
#include "framework/velto_logger.h"

namespace framework {
namespace {

using Self = CustomResourcesManagerAssetBundles;

// Every rounding here rounds halves to even (the default floating-point rounding mode).
double RoundHalfEven(double value, int digits) {
  // Example: 2.25 with one digit becomes 22.5, rounds to the even 22 and gives 2.2.
  const double scale = std::pow(10.0, digits);
  return std::nearbyint(value * scale) / scale;
}

// The host's logger; nothing is logged without a host.
const VeltoLogger* HostLogger() {
  return CustomResourcesManager::Instance ? &CustomResourcesManager::Instance->logger() : nullptr;
}

// The info file's value under `key` in its text form, or why there is none.
bool TextOf(const engine::JsonValue& info, const char* key, std::string& text, std::string& failure) {
  if (!info.IsObject()) {
    failure = "the info file is not a JSON object";
    return false;
  }
  const engine::JsonValue* value = info.Find(key);
  if (!value) {
    failure = std::string("the key '") + key + "' is missing";
    return false;
  }
  text = value->ToText();
  return true;
}

// Accepts a text only when the number uses all of it, so "12abc" fails, and leaves `out` untouched
// on failure. The type of `out` sets the limits: "2.0" fails for an integer, and "-1" or an
// overflowing value fails for an unsigned one.
template <typename T>
bool ParseWhole(const std::string& text, T& out, std::string& failure) {
  if constexpr (std::is_floating_point_v<T>) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // An empty text needs its own test, since strtod then stops at the end of the text as if all
    // was read. The isfinite test refuses "inf", "nan" and overflow.
    if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(v)) {
      out = v;
      return true;
    }
  } else {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) {
      out = v;
      return true;
    }
  }
  failure = "'" + text + "' is not a valid number here";
  return false;
}

std::string NumberText(double value) { return engine::JsonValue::NumberText(value); }

}  // namespace

engine::Event<float> Self::loadingProgress;
engine::Event<const std::string&> Self::loadingSpeed;
engine::Event<const std::string&> Self::loadingTime;

std::optional<PlatformFolder> Self::PlatformFolderOf(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::OSXPlayer:
      return PlatformFolder{"OSX", true};
    case RuntimePlatform::WindowsPlayer:
      return PlatformFolder{"Windows", false};
    case RuntimePlatform::IPhonePlayer:
      return PlatformFolder{"iOS", true};
    case RuntimePlatform::Android:
      return PlatformFolder{"Android", false};
    case RuntimePlatform::WSAPlayerX86:
    case RuntimePlatform::WSAPlayerX64:
    case RuntimePlatform::WSAPlayerARM:
      return PlatformFolder{"WSA", true};
    case RuntimePlatform::tvOS:
      return PlatformFolder{"tvOS", true};
    // Our own row: the data folder is a plain folder, read through "file://" addresses.
    case RuntimePlatform::LinuxPlayer:
      return PlatformFolder{"Linux", true};
    case RuntimePlatform::Other:
      break;
  }
  return std::nullopt;
}

// Platforms other than Linux become Other, which has no folder; outputPath then stays empty and
// Control skips the package.
RuntimePlatform Self::CurrentPlatform() {
  return engine::Device::Platform() == "linux" ? RuntimePlatform::LinuxPlayer : RuntimePlatform::Other;
}

std::optional<std::string> Self::GetPlatform(RuntimePlatform platform) {
  const auto row = PlatformFolderOf(platform);
  if (!row) return std::nullopt;
  return std::string(row->folder);
}

std::string Self::StreamingAssetsPathPrefix(RuntimePlatform platform, bool inDevelopmentHost) {
  const auto row = PlatformFolderOf(platform);
  // The conditional binds last: either the development host or the table row is enough for the
  // prefix.
  return inDevelopmentHost || (row && row->fileScheme) ? "file://" : "";
}

std::string Self::GetAssetBundlePath(bool isForEditor, RuntimePlatform platform, bool inDevelopmentHost) {
  const auto folder = GetPlatform(platform);
  if (!folder) return "";
  const std::string dataPath = engine::Paths::DataPath();
  // A data folder that is itself an address (as the configuration reader allows) needs no prefix.
  if (dataPath.find("://") != std::string::npos) return dataPath + "/" + kFolder + "/" + *folder;
  // With the error_code form, a failure to resolve the path is not thrown as a filesystem error.
  std::error_code ec;
  const std::string path = (std::filesystem::absolute(dataPath, ec) / kFolder / *folder).string();
  return isForEditor ? path : StreamingAssetsPathPrefix(platform, inDevelopmentHost) + path;
}

// Steps up from the unit passed in, so `size` must be in that unit. 5242880 B goes to 5120 KB,
// then 5 MB, and stops because the next quotient is below 1. A size under 1024 stays as it is,
// unrounded, and GB is the last step however large the value.
void Self::ScaleSize(double& size, SizeUnit& unit) {
  // The loop goes on the unrounded quotient: 1048575 B is 1024 KB, not 1 MB.
  for (double quotient = size / 1024; quotient >= 1 && unit != SizeUnit::GB; quotient /= 1024) {
    unit = static_cast<SizeUnit>(static_cast<int>(unit) + 1);
    size = RoundHalfEven(quotient, 2);
  }
}

const char* Self::UnitName(SizeUnit unit) {
  // Indexed by the SizeUnit value, so the order must match the enum.
  static const char* const names[] = {"B", "KB", "MB", "GB"};
  return names[static_cast<int>(unit)];
}

std::string Self::SpeedText(double size, double progress, double loadingTime, int packagesCount) {
  // The rounded rate picks the branch. Size 10 at progress 0.5 after 2.5 s gives "2 MB/s"; size 4
  // at 0.25 after 2 s gives 0.5 and so "500 KB/s". A rate of 1.04 rounds to 1 and is also shown in
  // KB/s. A zero time or package count yields infinity or NaN, caught by the finite test.
  const double rate = RoundHalfEven(size * progress / (loadingTime * packagesCount), 1);
  if (!std::isfinite(rate)) return "--:--";
  if (rate > 1) return NumberText(rate) + " MB/s";
  const double kilo = RoundHalfEven(size * 1000 * progress / (loadingTime * packagesCount), 1);
  return std::isfinite(kilo) ? NumberText(kilo) + " KB/s" : "--:--";
}

std::string Self::TimeText(double size, double progress, double loadingTime, int packagesCount) {
  // The size cancels out of the estimate, so its unit does not matter, but a size of 0 gives NaN
  // and no estimate. Size 10 at progress 0.25 after 5 s leaves 7.5 at a rate of 0.5, which is 15 s
  // or "00:15".
  const double remaining = size * (1 - progress / packagesCount);
  const double rate = size * progress / (loadingTime * packagesCount);
  const double seconds = std::nearbyint(remaining / rate);
  // Nothing arrived yet (or nothing to measure): no estimate rather than an infinite one.
  if (!std::isfinite(seconds) || seconds > 1e12) return "--:--";
  // The limit above keeps this cast in range. Minutes are not split into hours, so 3600 s reads
  // "60:00", and the clamps turn a negative remainder, from progress beyond packagesCount, into
  // zeros.
  const long long s = static_cast<long long>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld", std::max(s / 60, 0LL), std::max(s % 60, 0LL));
  return text;
}

std::string Self::ReceivedText(std::uint64_t bytes) {
  double amount = static_cast<double>(bytes);
  SizeUnit unit = SizeUnit::B;
  ScaleSize(amount, unit);
  return NumberText(amount) + " " + UnitName(unit) + " received";
}

void Self::LogInfo(const std::string& text) const {
  if (const VeltoLogger* logger = HostLogger()) logger->Log(text);
}
void Self::LogError(const std::string& text) const {
  if (const VeltoLogger* logger = HostLogger()) logger->LogError(text);
}
void Self::LogWarning(const std::string& text) const {
  if (const VeltoLogger* logger = HostLogger()) logger->LogWarning(text);
}

void Self::Awake() {
  if (!engine::ClaimSingleInstance(*this, Instance, false)) return;
  // Taken before the first wait, so that OpenNextScene can tell whether the active scene has
  // changed meanwhile.
  startScene_ = engine::SceneManager::ActiveSceneName();
  // This desktop build never runs inside a development host, whose start would clear the cache.
  outputPath = GetAssetBundlePath(false);
  StartCoroutine(Control());
}

// FetchPackage holds its own reference, so this does not end the fetch it waits for;
// ReportProgress finds the pointer empty and leaves its loop.
void Self::OnDisable() { fetch_.reset(); }

void Self::OnDestroy() {
  // A duplicate turned away in Awake must not clear the pointer to the live instance when it is
  // destroyed.
  if (Instance == this) Instance = nullptr;
}

engine::Routine Self::Control() {
  if (outputPath.empty()) {
    LogError("This platform has no content package folder; the package is skipped");
    OpenNextScene();
    co_return;
  }
  co_await ReadInfo();
  std::string error;
  isCached = engine::ContentCache::IsCached(outputPath + "/" + kPackageFile, &error);
  // A cache error is only reported; the fetch below is still tried.
  if (!error.empty()) {
    engine::Log::Error(error);
    LogError("AssetBundle loading error!\n" + error);
  }
  // Awaited before the scene opens, so that a fetched package is already mounted by then.
  co_await FetchPackage();
  OpenNextScene();
}

engine::Routine Self::ReadInfo() {
  engine::HttpRequest request;
  request.url = outputPath + "/" + kInfoFile;
  request.maxBodyBytes = kMaxInfoBytes;
  engine::WebFetch info(request);
  co_await info;
  // On an error version, checksum and size keep their values, by default 1, 0 and 0, and the
  // package is still requested with them.
  if (!info.error().empty()) {
    LogError(info.error());
  } else {
    ApplyInfo(info.text());
  }
  LogInfo("AssetBundle size: " + NumberText(size) + " " + UnitName(sizeUnit) + ", version: " + std::to_string(version));
}

void Self::ApplyInfo(const std::string& infoText) {
  engine::JsonValue info;
  // Preset for undecodable text: the && chains below then stop before TextOf could set a reason,
  // so all three messages carry this one.
  std::string failure = "the info file is not valid JSON";
  const bool decoded = engine::JsonValue::Parse(infoText, info);
  std::string text;
  double bytes = 0;
  if (decoded && TextOf(info, "size", text, failure) && ParseWhole(text, bytes, failure)) {
    size = bytes;
    // Kept in bytes before ScaleSize changes `size`: 5242880 stays here while `size` becomes 5
    // with unit MB. A negative number becomes 0, which counts as unknown, because converting it to
    // unsigned would be undefined.
    sizeBytes_ = bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
  } else {
    LogError("Key 'size' not found at info.json!\n" + failure);
  }
  ScaleSize(size, sizeUnit);
  // Each key is handled on its own, so one bad key does not keep the others from being applied.
  if (!(decoded && TextOf(info, "version", text, failure) && ParseWhole(text, version, failure)))
    LogError("Key 'version' not found at info.json!\n" + failure);
  if (!(decoded && TextOf(info, "checksum", text, failure) && ParseWhole(text, checksum, failure)))
    LogError("Key 'checksum' not found at info.json!\n" + failure);
}

engine::Routine Self::FetchPackage() {
  // Only on a miss; on a hit this would discard the package about to be loaded.
  if (!isCached) engine::ContentCache::ClearCache();
  if (checksum == 0) LogWarning("The package has no checksum; it is fetched unverified");
  // The routine keeps the fetch alive while it waits, even when disabling drops the component's reference.
  const auto fetch = std::make_shared<engine::ContentFetch>(
      engine::ContentCache::LoadFromCacheOrDownload(outputPath + "/" + kPackageFile, version, checksum, sizeBytes_));
  // Must be set before ReportProgress starts, whose loop ends at once on an empty fetch_.
  fetch_ = fetch;
  if (!isCached) {
    StartCoroutine(ReportProgress());
    StartCoroutine(CountSeconds());
  }
  // A cached package is there at once: no frame is spent waiting for it.
  if (!fetch->isDone()) co_await *fetch;
  // Ends ReportProgress; the local `fetch` still gives access to the result.
  fetch_.reset();
  if (const engine::ContentPackagePtr package = fetch->package()) {
    const auto& scenes = package->GetAllScenePaths();
    if (scenes.empty()) {
      LogError("AssetBundle is empty!");
    } else {
      std::string list;
      for (const std::string& path : scenes) {
        const auto slash = path.find_last_of('/');
        // Keeps the slash and the file name: "Scenes/Main" is listed as "/Main", and a bare "Main"
        // also as "/Main".
        list += (slash == std::string::npos ? "/" + path : path.substr(slash)) + "\n";
      }
      LogInfo("AssetBundle successfully cached: \n" + list);
    }
    package->Mount();
  } else {
    LogError(fetch->error());
  }
}

engine::Routine Self::ReportProgress() {
  while (fetch_ && !fetch_->isDone()) {
    const std::uint64_t received = fetch_->bytesReceived();
    double progress = fetch_->progress();
    // Without an announced length the info file's size measures the progress.
    if (progress == 0 && sizeBytes_ > 0)
      progress = std::min(1.0, static_cast<double>(received) / static_cast<double>(sizeBytes_));
    // False when neither the fetch nor the info file gives a size; the speed event then carries
    // the received amount instead of a rate.
    const bool measured = progress > 0 || sizeBytes_ > 0;
    if (loadingProgress.HasSubscribers()) loadingProgress.Raise(static_cast<float>(progress));
    if (loadingSpeed.HasSubscribers()) {
      loadingSpeed.Raise(received == 0 ? std::string(kWaitingText)
                         : measured    ? SpeedText(size, progress, currentLoadingTime, packagesCount)
                                       : ReceivedText(received));
    }
    if (loadingTime.HasSubscribers()) loadingTime.Raise(TimeText(size, progress, currentLoadingTime, packagesCount));
    co_await engine::NextFrame();
  }
}

// Has no exit of its own. The count starts at 0.01 rather than 0, so the rates in the first second
// do not divide by zero.
engine::Routine Self::CountSeconds() {
  while (true) {
    co_await engine::Seconds(1);
    currentLoadingTime += 1;
  }
}

void Self::OpenNextScene() {
  // An empty name is never passed to LoadScene; it takes the same fallback as a scene that fails
  // to load.
  const bool known = !nextSceneName.empty() && engine::SceneManager::LoadScene(nextSceneName);
  if (!known) {
    // Rather than leave the app on the bootstrap scene, the first app scene opens (unless the host
    // has already moved on to it).
    const bool stillStarting = engine::SceneManager::ActiveSceneName() == startScene_;
    LogError("The scene to open after the package, '" + nextSceneName + "', is not in the build" +
             (stillStarting ? "; opening scene 1" : ""));
    if (stillStarting) engine::SceneManager::LoadScene(1);
  }
  engine::Node::Destroy(this);
}

}  // namespace framework
