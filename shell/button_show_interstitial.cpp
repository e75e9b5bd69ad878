/*
 * Requests an interstitial on pointer-down and does nothing on release.
 */
#include "shell/button_show_interstitial.h"

#include "events/ad.h"

namespace shell {

void button_showInterstitial::OnPress(bool pressed) {
  if (pressed) events::Interstitial::Show();
}

}  // namespace shell
