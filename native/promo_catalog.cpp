/*
 * Reads the promo manifest into a list of checked entries and deals them out by kind in rotation.
 * Load fetches the text and Parse checks it; a faulty entry is logged and skipped without losing
 * the others, and an absent or malformed manifest gives an empty catalogue. Users can therefore
 * rely on the ranges checked here.
 */
#include "native/promo_catalog.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/json/json_value.h"

namespace native {
namespace {

// The match is exact and case-sensitive. The manifest says "rewarded", while the listener group is
// called "rewardedVideo".
std::optional<PromoKind> KindOf(const std::string& text) {
  if (text == "interstitial") return PromoKind::Interstitial;
  if (text == "rewarded") return PromoKind::Rewarded;
  if (text == "banner") return PromoKind::Banner;
  return std::nullopt;
}

// Accepts a single file name only, so joining it to the folder cannot lead to another directory.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

void Skip(std::size_t index, const std::string& why) {
  engine::Log::Warning("Promo manifest: entry " + std::to_string(index) + " skipped: " + why);
}

}  // namespace

PromoCatalog PromoCatalog::Load() {
  const auto text = engine::Resources::LoadText(std::string(kFolder) + "/manifest.json");
  if (!text) {
    engine::Log::Info("No house promotions: Promo/manifest.json is not in the data folder");
    return {};
  }
  return Parse(*text);
}

PromoCatalog PromoCatalog::Parse(const std::string& manifestText) {
  PromoCatalog catalog;
  engine::JsonValue root;
  if (!engine::JsonValue::Parse(manifestText, root) || !root["promos"].IsArray()) {
    engine::Log::Warning("Promo manifest: not a JSON object with a \"promos\" list");
    return catalog;
  }
  const auto& list = root["promos"].Elements();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const engine::JsonValue& entry = list[i];
    Promo promo;
    const auto kind = KindOf(entry["kind"].AsString());
    if (!kind) {
      Skip(i, "unknown kind");
      continue;
    }
    promo.kind = *kind;
    promo.image = entry["image"].AsString();
    // The name is checked before the lookup, so a path is never searched for.
    if (!PlainName(promo.image) || !engine::Resources::Find(std::string(kFolder) + "/" + promo.image)) {
      Skip(i, "no image \"" + promo.image + "\" in the Promo folder");
      continue;
    }
    promo.title = entry["title"].AsString();
    promo.text = entry["text"].AsString();
    promo.link = entry["link"].AsString();
    // The prefix is 8 characters long, so a longer text has something after it.
    if (promo.link.rfind("https://", 0) != 0 || promo.link.size() <= 8) {
      Skip(i, "the link is not an https address");
      continue;
    }
    const double view = entry["minViewSeconds"].AsNumber(0);
    // An absent value is allowed and counts as 0, but a present one of another type is refused
    // rather than read as 0.
    if (!entry["minViewSeconds"].IsNull() && !entry["minViewSeconds"].IsNumber()) {
      Skip(i, "minViewSeconds is not a number");
      continue;
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(view >= 0 && view <= kMaxViewSeconds)) {
      Skip(i, "minViewSeconds outside 0..60");
      continue;
    }
    promo.minViewSeconds = view;
    const double reward = entry["reward"].AsNumber(0);
    // The range check comes first and keeps the later cast to int exact; 2.5 is refused because it
    // differs from its floor.
    if (!(reward >= 0 && reward <= kMaxReward) || reward != std::floor(reward)) {
      Skip(i, "reward is not a whole number in 0..1000000");
      continue;
    }
    promo.reward = static_cast<int>(reward);
    catalog.promos_.push_back(std::move(promo));
  }
  return catalog;
}

bool PromoCatalog::Has(PromoKind kind) const {
  for (const auto& p : promos_)
    if (p.kind == kind) return true;
  return false;
}

// Each kind has its own counter, taken modulo the number of its promos: with three banners, calls
// give the first, second, third, then the first again. The result is a copy, so it outlives a
// reload of the catalogue.
std::optional<Promo> PromoCatalog::Next(PromoKind kind) {
  std::vector<const Promo*> ofKind;
  for (const auto& p : promos_)
    if (p.kind == kind) ofKind.push_back(&p);
  if (ofKind.empty()) return std::nullopt;
  std::size_t& turn = turn_[static_cast<std::size_t>(kind)];
  const Promo& chosen = *ofKind[turn % ofKind.size()];
  ++turn;
  return chosen;
}

}  // namespace native
