#pragma once
// This desktop build's member: the Android wire contract over the same native-class seam (the
// desktop services register "com.qtx.events.Event"), with its own debug prefix.
#include "events/android_bridge.h"

namespace events {

class LinuxBridge : public AndroidBridge {
 public:
  LinuxBridge() : AndroidBridge("Call Linux. ") {}
};

}  // namespace events
