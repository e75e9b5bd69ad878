#pragma once
// The framework's shipped configuration for tests that build their own data folder: the two
// configuration files and the plugin markers, copied from resources/ so they stay in step.
#include <string>

namespace testing_support {

// Copies velto_builds.txt, velto_project.txt and CustomCode/ into `dataFolder` (created if needed).
void CopyVeltoConfig(const std::string& dataFolder);
// The shipped file's text.
std::string ShippedVeltoFile(const std::string& name);

}  // namespace testing_support
