#pragma once
// The two sound cards of the "two devices" headphone mode ("MAIN", the master's; "CUE", the
// headphones'): one button each in the settings panel steps through the system's output devices
// (and back to the default), stored by name under `twindeck.` keys and opened at the next start.
// Main thread only.
#include <string>

#include "engine/core/component.h"

namespace engine {
class Label;
}

namespace console {

class OutputDevicePicker : public engine::Component {
 public:
  static constexpr const char* kMasterKey = "twindeck.masterDevice";
  static constexpr const char* kPhonesKey = "twindeck.phonesDevice";

  engine::Label* masterLabel = nullptr;
  engine::Label* phonesLabel = nullptr;

  static std::string MasterText(const std::string& device);
  static std::string PhonesText(const std::string& device);

  // The next output device after the stored one (after the last, the system's default).
  void NextMaster();
  void NextPhones();

  void Start() override;

 private:
  void Step(const char* key, const char* what);
  void Show();
};

}  // namespace console
