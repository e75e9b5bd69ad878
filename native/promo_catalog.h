#pragma once
// The house promotions packaged in the data folder's "Promo" folder: "Promo/manifest.json" lists
// them, each with its artwork in the same folder:
//   {"promos": [{"kind": "interstitial", "image": "PromoRecorder", "link": "https://...",
//                "title": "Record your mix", "text": "...", "minViewSeconds": 3},
//               {"kind": "rewarded", "image": "PromoPads", "link": "https://...",
//                "minViewSeconds": 5, "reward": 25},
//               {"kind": "banner", "image": "PromoBanner", "link": "https://..."}]}
// An entry with an unknown kind, an image that is not a plain file name of the folder, a link that
// is not https, a view time outside 0..60 s or a reward outside 0..1,000,000 is skipped (logged).
// Main thread.
#include <optional>
#include <string>
#include <vector>

namespace native {

enum class PromoKind { Interstitial, Rewarded, Banner };

struct Promo {
  PromoKind kind = PromoKind::Interstitial;
  std::string image;  // sprite name in the "Promo" atlas
  std::string link;   // https only
  std::string title;  // drawn over the picture's lower band (the artwork carries no text)
  std::string text;
  double minViewSeconds = 0;
  int reward = 0;
};

class PromoCatalog {
 public:
  static constexpr const char* kFolder = "Promo";
  static constexpr double kMaxViewSeconds = 60;
  static constexpr int kMaxReward = 1000000;

  // Reads the manifest; an empty catalog when the folder or the manifest is missing or broken.
  static PromoCatalog Load();
  static PromoCatalog Parse(const std::string& manifestText);

  bool empty() const { return promos_.empty(); }
  bool Has(PromoKind kind) const;
  // The promos of one kind take turns: each call gives the next one.
  std::optional<Promo> Next(PromoKind kind);

 private:
  std::vector<Promo> promos_;
  std::vector<std::size_t> turn_ = std::vector<std::size_t>(3, 0);
};

}  // namespace native
