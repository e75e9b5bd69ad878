#pragma once
// The configuration reader. It lives on the scene node "VeltoConfigsParser", survives scene
// changes and is a single instance (a second one destroys its own node). When it first runs it
// reads "velto_builds.txt" and "velto_project.txt" from the data folder (fetched when the folder
// is an address with "://"), validates them into the two stores and then runs the callbacks given
// to isParseEnd. A file that cannot be read and a required field that is missing or invalid are
// logged as errors and quit the application with status kConfigurationExitStatus; that store
// stays unloaded and the callbacks never run. Main thread.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "framework/velto_build_params.h"
#include "framework/velto_logger.h"
#include "framework/velto_project_info.h"

namespace framework {

class VeltoParseJsonConfig : public engine::Component {
 public:
  static constexpr int kConfigurationExitStatus = 3;
  static constexpr const char* kNodeName = "VeltoConfigsParser";
  static constexpr const char* kBuildsFile = "velto_builds.txt";
  static constexpr const char* kProjectFile = "velto_project.txt";
  // A configuration file larger than this (read or fetched) is a reading error.
  static constexpr std::size_t kMaxFileBytes = 512 * 1024;

  static VeltoParseJsonConfig* instance;
  static bool isInit;  // both files parsed
  // The stores; read them directly only after isParseEnd's callback ran.
  static VeltoBuildParams VeltoBuildParamsInside;
  static VeltoProjectInfoStore VeltoProjectInfoInside;

  static const std::vector<std::string> bannerPositionX;
  static const std::vector<std::string> bannerPositionY;
  static const std::vector<std::string> buildTypes;
  static const std::vector<std::string> bannerMethods;
  static const std::vector<std::string> orientations;

  // Runs `callback` at once when both files are parsed, else once they are (in the order given).
  // With an `owner`, the callback is dropped if that component is destroyed before.
  static void isParseEnd(std::function<void()> callback, const engine::Component* owner = nullptr);
  // What a component that needs the configuration does first: a reader node unless one exists.
  static void EnsureInstance();

  // Fresh copies, or nothing while that store is not loaded.
  static std::optional<VeltoBuildParams> GetVeltoBuildParams();
  static std::optional<VeltoProjectInfo> GetVeltoProjectInfo();

  static bool IsValid(std::string_view element, const std::vector<std::string>& list);
  // Logs a failed check as an error and asks the application to quit.
  static void Fail(const std::string& message);

  // Parse one file's text into its store; false (after logging the error and asking the
  // application to quit) when a check fails. Nothing after the failing key is read.
  static bool parseBuildParams(std::string_view text);
  static bool parseProjectInfo(std::string_view text);

  // Forgets the stores, the waiting callbacks and the instance (tests; the engine's shutdown).
  static void ResetState();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine ReadFile(std::string fileName, bool (*parse)(std::string_view));
  static void EndInit();
  static VeltoLogger& Logger();
};

}  // namespace framework
