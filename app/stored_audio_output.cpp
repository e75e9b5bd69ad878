/*
 * Copies the stored master and phones devices into the engine options, then turns the stored cue
 * mode into a backend name.
 */
#include "app/stored_audio_output.h"

#include "console/headphone_cue.h"
#include "console/output_device_picker.h"
#include "engine/store/settings_store.h"

namespace app {

void ApplyStoredAudioOutput(engine::EngineOptions& options) {
  using engine::SettingsStore;
  options.masterDevice = SettingsStore::GetString(console::OutputDevicePicker::kMasterKey);
  options.phonesDevice = SettingsStore::GetString(console::OutputDevicePicker::kPhonesKey);
  // The devices are already set by now, so these cases skip only the choice of backend.
  if (!options.audioBackend.empty() || options.headless) return;
  switch (engine::CueOutputMode(SettingsStore::GetInt(console::HeadphoneCue::kModeKey))) {
    case engine::CueOutputMode::TwoDevices:
      options.audioBackend = "two-devices";
      break;
    case engine::CueOutputMode::Jack:
      options.audioBackend = "jack";
      break;
    default:
      break;
  }
}

}  // namespace app
