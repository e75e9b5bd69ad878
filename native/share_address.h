#pragma once
// The web address that shares on one network, from fixed templates; every parameter value is
// percent-encoded, so no text of the caller can add parameters or change where the address goes.
//   "facebook"  https://www.facebook.com/sharer/sharer.php?u=<url>            (needs "url")
//   "vk"        https://vk.com/share.php?url=<url>&title=<title>&comment=<text>  (needs "url")
//   "twitter"   https://twitter.com/intent/tweet?text=<text>&url=<url>          (needs "text" or "url")
//   "email"     mailto:<to>?subject=<subject>&body=<text and url>                (needs "text" or "url")
// Parameters not given are left out. Pure functions, any thread.
#include <optional>
#include <string>
#include <vector>

#include "engine/native/native_class.h"

namespace native {

struct ShareAddress {
  // The networks in the order the share sheet lists them.
  static const std::vector<std::string>& Networks();
  // The address, or nothing with `error` saying why (unknown network, nothing to share).
  static std::optional<std::string> Build(const std::string& network, const engine::NativeTextMap& parameters,
                                          std::string& error);
};

}  // namespace native
