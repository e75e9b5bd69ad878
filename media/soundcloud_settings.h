#pragma once
// Where and as whom the SoundCloud client talks: hosts, the application's identity at the
// service and the sign-in values. Never compiled in: they come from the settings store (keys
// "twindeck.soundcloud.*") or, for the tools, from TWINDECK_SOUNDCLOUD_* environment variables.
// Every address is https; plain http is accepted only for loopback hosts (tests).
#include <string>
#include <string_view>

namespace media {

struct SoundCloudSettings {
  std::string apiHost = "https://api.soundcloud.com";
  std::string webHost = "https://soundcloud.com";
  std::string clientId;
  std::string clientSecret;  // kept, never sent and never logged
  std::string redirectUri;   // the application's registered redirect address (name-and-password sign-in)
  std::string state = "twindeck";
  long timeoutMs = 10000;
  std::string caBundlePath;  // certificate authorities trusted instead of the system's (tests)

  // Main thread (the settings store); missing keys keep the defaults above.
  static SoundCloudSettings FromStore();
  static SoundCloudSettings FromEnvironment();

  // https anywhere, http only to 127.0.0.1, ::1 or localhost.
  static bool IsAllowedAddress(std::string_view url);
};

}  // namespace media
