#pragma once
// The packaged-content downloader. The plugin host adds it to its own node when `enableAssetBundles`
// is on. It reads the package's "info.json" (size, version, checksum) from the platform folder
// under "AssetBundles" in the data folder, brings "package" into the content cache (fetching it
// only when the cache lacks that version), logs the scenes the package lists, mounts the package
// as an extra resource root, opens `nextSceneName` and removes itself. While the package arrives,
// `loadingProgress`, `loadingSpeed` and `loadingTime` report every frame to a loading screen.
// It logs through the host's logger, and not at all without a host. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/content_fetch.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"

namespace framework {

class VeltoLogger;

enum class SizeUnit { B = 0, KB = 1, MB = 2, GB = 3 };

enum class RuntimePlatform {
  OSXPlayer,
  WindowsPlayer,
  IPhonePlayer,
  Android,
  WSAPlayerX86,
  WSAPlayerX64,
  WSAPlayerARM,
  tvOS,
  LinuxPlayer,
  Other,
};

// A platform's folder under "AssetBundles" and whether its folder path is a "file://" address.
struct PlatformFolder {
  std::string_view folder;
  bool fileScheme;
};

class CustomResourcesManagerAssetBundles : public engine::Component {
 public:
  static constexpr const char* kFolder = "AssetBundles";
  static constexpr const char* kPackageFile = "package";
  static constexpr const char* kInfoFile = "info.json";
  // An info file larger than this is refused.
  static constexpr std::uint64_t kMaxInfoBytes = 256 * 1024;
  // The speed text while the server has sent nothing yet.
  static constexpr const char* kWaitingText = "waiting for the server";

  static inline CustomResourcesManagerAssetBundles* Instance = nullptr;
  static inline std::string outputPath;
  // Written every frame by the host.
  static inline std::string nextSceneName;

  static engine::Event<float> loadingProgress;
  static engine::Event<const std::string&> loadingSpeed;
  static engine::Event<const std::string&> loadingTime;

  int packagesCount = 1;
  int version = 1;
  std::uint32_t checksum = 0;
  double size = 0;  // bytes, then `sizeUnit` once scaled
  SizeUnit sizeUnit = SizeUnit::B;
  float currentLoadingTime = 0.01f;
  bool isCached = false;

  // The platform table: none for platforms without a folder.
  static std::optional<PlatformFolder> PlatformFolderOf(RuntimePlatform platform);
  static RuntimePlatform CurrentPlatform();
  // The package folder for `platform`: the data folder joined with "AssetBundles" and the platform
  // folder, with "file://" in front where the table (or the development host) asks for it, unless
  // `isForEditor`. Empty for a platform without a folder.
  static std::string GetAssetBundlePath(bool isForEditor, RuntimePlatform platform, bool inDevelopmentHost = false);
  static std::string GetAssetBundlePath(bool isForEditor) { return GetAssetBundlePath(isForEditor, CurrentPlatform()); }
  static std::string StreamingAssetsPathPrefix(RuntimePlatform platform, bool inDevelopmentHost = false);
  static std::string StreamingAssetsPathPrefix() { return StreamingAssetsPathPrefix(CurrentPlatform()); }
  static std::optional<std::string> GetPlatform(RuntimePlatform platform);
  static std::optional<std::string> GetPlatform() { return GetPlatform(CurrentPlatform()); }

  // The size steps of the info line: 5242880 B gives 5 MB, 1048575 B gives 1024 KB.
  static void ScaleSize(double& size, SizeUnit& unit);
  static const char* UnitName(SizeUnit unit);
  // "2 MB/s", "499.5 KB/s"; "--:--" when the figures give no finite rate.
  static std::string SpeedText(double size, double progress, double loadingTime, int packagesCount);
  // Remaining time "mm:ss"; "--:--" while nothing has arrived yet.
  static std::string TimeText(double size, double progress, double loadingTime, int packagesCount);
  // What the loading screen shows when no size is known to measure progress by: "1.5 MB received".
  static std::string ReceivedText(std::uint64_t bytes);
  // Reads size, version and checksum from the decoded info file, logging each key that fails.
  void ApplyInfo(const std::string& infoText);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine Control();
  engine::Routine ReadInfo();
  engine::Routine FetchPackage();
  engine::Routine ReportProgress();
  engine::Routine CountSeconds();
  void OpenNextScene();
  void LogInfo(const std::string& text) const;
  void LogError(const std::string& text) const;
  void LogWarning(const std::string& text) const;

  // The info file's size in bytes, for the cache's length check.
  std::uint64_t sizeBytes_ = 0;
  std::string startScene_;
  std::shared_ptr<engine::ContentFetch> fetch_;
};

}  // namespace framework
