/*
 * Builds the tree of folders and buttons inside the lambda given to the menu, from the inside out:
 * the banner, interstitial and rewarded folders exist as locals before the ad folder takes them
 * in, and the main folder comes last. A click runs a small lambda that calls the plugin directly
 * and drops any result, so the query buttons show nothing here themselves. The buttons keep no
 * state between clicks.
 */
#include "events/velto_events_menu.h"

#include "events/ad.h"
#include "events/events_log.h"
#include "events/fb.h"
#include "events/native_bridge.h"
#include "events/velto_events.h"
#include "events/vk.h"

namespace events {
namespace {

using framework::MenuFolder;

MenuFolder::Ptr Button(const char* label, std::function<void()> click) {
  return MenuFolder::Button(label, std::move(click));
}

// "Add\nListener " and "Remove\nListener " for one listener group.
std::vector<MenuFolder::Ptr> ListenerButtons(const char* bannerType) {
  // The lambdas capture the bannerType pointer, not its text, so the text must outlive the
  // buttons; the callers pass string literals, which do. currentObjectName is read at the click,
  // so a button acts on the object that is current then, not on the one at build time.
  return {Button("Add\nListener ",
                 [bannerType] { NativeBridge::AddAdListener(VeltoEvents::currentObjectName, bannerType); }),
          Button("Remove\nListener ",
                 [bannerType] { NativeBridge::RemoveAdListener(VeltoEvents::currentObjectName, bannerType); })};
}

// Appends to its own copy of the first list, so the order is kept: Back, then the two listener
// buttons, then the folder's own.
std::vector<MenuFolder::Ptr> Join(std::vector<MenuFolder::Ptr> first, std::vector<MenuFolder::Ptr> rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

}  // namespace

std::unique_ptr<framework::Menu> BuildVeltoEventsMenu() {
  return std::make_unique<framework::Menu>("Velto Events", [](framework::Menu& m) {
    auto social =
        m.Folder("Social API", {m.Back(),
                                Button("FB API",
                                       [] {
                                         FB fb;
                                         fb.SetBirthday("10/02/2000").SetGender("male").SetMaritalStatus("single");
                                         fb.SetNativeSDK();
                                       }),
                                Button("VK API", [] {
                                  VK vk;
                                  // Gender 1 is stored as "female", status 6 as "actively
                                  // searching" and the date as "1990:02:20". SetNativeSDK comes
                                  // last because it logs what the fields hold at that moment.
                                  vk.SetBirthday("20.02.1990").SetGender(1).SetMaritalStatus(6);
                                  vk.SetNativeSDK();
                                })});
    auto banner = m.Folder("Banner", Join(Join({m.Back()}, ListenerButtons("banner")),
                                          {Button("Get\nWidth", [] { Banner::GetBannerWidth(); }),
                                           Button("Get\nHeight", [] { Banner::GetBannerHeight(); }),
                                           Button("Show\nBanner", [] { Banner::SetBannerVisible(true); }),
                                           Button("Hide\nBanner", [] { Banner::SetBannerVisible(false); })}));
    auto interstitial = m.Folder(
        "Interstitial",
        Join(Join({m.Back()}, ListenerButtons("interstitial")),
             {Button("Is Ready", [] { Interstitial::IsReady(); }), Button("Show ", [] { Interstitial::Show(); }),
              Button("Time After\nInterstitial ", [] { Interstitial::TimeAfterInterstitial(); })}));
    auto rewarded = m.Folder("Rewarded", Join(Join({m.Back()}, ListenerButtons("rewardedVideo")),
                                              {Button("Show ",
                                                      [] {
                                                        // Show is called only when the ready check succeeds,
                                                        // unlike the interstitial's button, which calls Show
                                                        // directly.
                                                        if (RewardedVideo::IsReady()) RewardedVideo::Show();
                                                      }),
                                               Button("Is Ready", [] { RewardedVideo::IsReady(); })}));
    auto ad =
        m.Folder("AD API", {m.Back(),
                            Button("Disable\nAds",
                                   [] {
                                     if (Banner::IsAdDisabled()) {
                                       EventsLog().Log("Ad is already disabled");
                                     } else {
                                       Banner::DisableAd();
                                     }
                                   }),
                            Button("Enable\nCross", [] { Ad::EnableCross(false); }), banner, interstitial, rewarded});
    // The vector type is spelled out because make_shared cannot deduce a braced list. This top
    // folder has no Back entry.
    return std::make_shared<MenuFolder>("Main", std::vector<MenuFolder::Ptr>{social, ad});
  });
}

}  // namespace events
