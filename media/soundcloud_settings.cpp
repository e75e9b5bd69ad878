/*
 * Fills the client's settings from the settings store or the process environment by walking one
 * table that pairs each key with the member it sets. A value the source lacks leaves the member's
 * default in place. The address check stands apart: it reads only the text of an address, and
 * neither loader calls it.
 */
#include "media/soundcloud_settings.h"

#include <cstdlib>

#include "engine/store/settings_store.h"

namespace media {
namespace {

struct Field {
  const char* key;
  std::string SoundCloudSettings::*value;
};

// timeoutMs and caBundlePath have no entry, so both loaders leave them at their defaults.
constexpr Field kFields[] = {
    {"apiHost", &SoundCloudSettings::apiHost},         {"webHost", &SoundCloudSettings::webHost},
    {"clientId", &SoundCloudSettings::clientId},       {"clientSecret", &SoundCloudSettings::clientSecret},
    {"redirectUri", &SoundCloudSettings::redirectUri}, {"state", &SoundCloudSettings::state},
};

std::string EnvironmentName(std::string_view key) {
  std::string name = "TWINDECK_SOUNDCLOUD_";
  for (char c : key) {
    if (c >= 'A' && c <= 'Z') name += '_';
    name += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return name;  // apiHost -> TWINDECK_SOUNDCLOUD_API_HOST
}

}  // namespace

SoundCloudSettings SoundCloudSettings::FromStore() {
  SoundCloudSettings settings;
  for (const Field& f : kFields) {
    const std::string key = std::string("twindeck.soundcloud.") + f.key;
    if (engine::SettingsStore::HasKey(key)) settings.*f.value = engine::SettingsStore::GetString(key);
  }
  return settings;
}

SoundCloudSettings SoundCloudSettings::FromEnvironment() {
  SoundCloudSettings settings;
  for (const Field& f : kFields) {
    // A variable that is set but empty is not null, so it replaces the default.
    if (const char* value = std::getenv(EnvironmentName(f.key).c_str())) settings.*f.value = value;
  }
  return settings;
}

bool SoundCloudSettings::IsAllowedAddress(std::string_view url) {
  if (url.starts_with("https://")) return url.size() > 8;
  if (!url.starts_with("http://")) return false;
  std::string_view rest = url.substr(7);
  const std::size_t end = rest.find_first_of("/?#");
  std::string_view host = rest.substr(0, end);
  if (host.find('@') != std::string_view::npos) return false;
  // Tested before the cut at ":", which would shorten "[::1]" to "[".
  if (host.starts_with("[::1]")) return host.size() == 5 || host[5] == ':';
  host = host.substr(0, host.find(':'));
  return host == "127.0.0.1" || host == "localhost";
}

}  // namespace media
