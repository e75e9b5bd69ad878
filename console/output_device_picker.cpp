/*
 * Steps a device name held in the settings store through the system's output list and shows it on
 * a label. The store is the only state: Step reads the old name and saves the next, and Show reads
 * both keys back for the captions. An empty name stands for the default device.
 */
#include "console/output_device_picker.h"

#include <algorithm>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "engine/ui/label.h"

namespace console {
namespace {

// System device names are long ("Built-in Audio Analog Stereo"): the caption shows their start.
constexpr size_t kShownBytes = 9;

std::string Caption(const char* what, const std::string& device) {
  if (device.empty()) return std::string(what) + "DEFAULT";
  if (device.size() <= kShownBytes) return what + device;
  // Index 9 is the first byte dropped. After eight ASCII letters, a two-byte "é" fills indexes 8
  // and 9, so the cut moves back to 8 and the letter is dropped whole.
  size_t cut = kShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(device[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 letter
  return what + device.substr(0, cut) + "…";
}

}  // namespace

std::string OutputDevicePicker::MasterText(const std::string& device) { return Caption("MAIN: ", device); }

std::string OutputDevicePicker::PhonesText(const std::string& device) { return Caption("CUE: ", device); }

void OutputDevicePicker::Start() { Show(); }

void OutputDevicePicker::NextMaster() { Step(kMasterKey, "Master"); }

void OutputDevicePicker::NextPhones() { Step(kPhonesKey, "Headphones"); }

void OutputDevicePicker::Step(const char* key, const char* what) {
  const std::vector<std::string> devices = engine::AudioSystem::OutputDeviceNames();
  const std::string stored = engine::SettingsStore::GetString(key);
  // With devices A and B, presses go from the default to A, to B and back to the default. The end
  // test comes before ++at, since an end iterator must not be advanced.
  auto at = std::find(devices.begin(), devices.end(), stored);
  // A stored device that is no longer there starts again from the first.
  const std::string next = stored.empty() || at == devices.end() ? (devices.empty() ? "" : devices.front())
                           : ++at == devices.end()               ? ""
                                                                 : *at;
  engine::SettingsStore::SetString(key, next);
  engine::Log::Info(std::string(what) + " output device '" + (next.empty() ? "default" : next) +
                    "' takes effect at the next start");
  // Must follow SetString, as the captions are read from the store.
  Show();
}

void OutputDevicePicker::Show() {
  if (masterLabel) masterLabel->text = MasterText(engine::SettingsStore::GetString(kMasterKey));
  if (phonesLabel) phonesLabel->text = PhonesText(engine::SettingsStore::GetString(kPhonesKey));
}

}  // namespace console
