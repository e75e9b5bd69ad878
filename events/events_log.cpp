/*
 * Holds one logger, built on the first call and shared afterwards.
 */
#include "events/events_log.h"

namespace events {

const framework::VeltoLogger& EventsLog() {
  static const framework::VeltoLogger logger("VeltoEvents: ");
  return logger;
}

}  // namespace events
