/*
 * Sets the calling thread's nice value to 10, addressed by Linux thread id.
 */
#include "engine/core/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace engine {

void LowerThisThreadsPriority() {
  constexpr int kBackgroundNice = 10;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
}

}  // namespace engine
