/*
 * Fetches the tagged logger on the first call and hands out that same object afterwards.
 */
#include "analytics/omnistat_logger.h"

namespace Omnistat {

const framework::VeltoLogger& Logger() {
  static const auto logger = framework::VeltoLogger::GetInstance("Omnistat: ");
  return *logger;
}

}  // namespace Omnistat
