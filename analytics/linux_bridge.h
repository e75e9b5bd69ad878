#pragma once
// This desktop build's member: the Android wire logic over the same native-class seam, where the
// app registers the local analytics service as "com.qtx.analytics.EventGenerator".
#include "analytics/android_bridge.h"

namespace Omnistat {

class LinuxBridge : public AndroidBridge {
 public:
  LinuxBridge() : AndroidBridge("Call Linux. ") {}
};

}  // namespace Omnistat
