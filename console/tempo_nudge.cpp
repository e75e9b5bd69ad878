/*
 * Turns press and release into the fader's bend and zero.
 */
#include "console/tempo_nudge.h"

#include "console/tempo_fader.h"

namespace console {

void TempoNudge::OnPress(bool pressed) {
  if (fader) fader->SetBend(pressed ? bend : 0.0);
}

}  // namespace console
