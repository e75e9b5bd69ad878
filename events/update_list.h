#pragma once
// The list update for automatic-interstitial scenes, used by the events plugin and by the host.
// Main thread.
#include "framework/auto_interstitial_scene.h"

namespace events {

using framework::AutoInterstitialScene;
using framework::AutoInterstitialSceneList;

// fromInspector false: an existing list unchanged, else a new one with an entry per name of the
// project configuration's "auto_interstitial_scenes" (empty without it). fromInspector true: the
// list (created when missing) with `skip` set, in place, on every entry the configuration does
// not name, and cleared on the others.
AutoInterstitialSceneList UpdateList(AutoInterstitialSceneList source, bool fromInspector);

}  // namespace events
