#pragma once
// The build's configuration ("velto_builds.txt"), as handed out by VeltoParseJsonConfig: a copy
// owned by whoever asked for it.
#include <string>
#include <vector>

namespace framework {

struct VeltoBuildParams {
  std::string bundle;
  std::string innerID;
  std::string platform;
  std::vector<std::string> language;  // the languages of this build
  std::string payment;                // store or payment channel: decides whether plugins start
  bool hasBanner = false;
  std::string build_type;  // "release", "test" or "screenshot"
  bool _loaded = false;    // the file was parsed without error
};

}  // namespace framework
