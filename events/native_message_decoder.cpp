/*
 * Routes each native message, by the texts it carries, to the matching event of Ad, Policy,
 * Sharing or Internet. Ad and policy messages share one strict reader that leaves "none" in place
 * of what it cannot read; since no branch tests for that word, broken JSON ends where an
 * unfamiliar message does. Share and status messages are read through JsonNode instead, and the
 * remaining ones are compared as plain text. Nothing is kept between calls, so each message is
 * decoded on its own.
 */
#include "events/native_message_decoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "engine/json/json_node.h"
#include "engine/json/json_value.h"
#include "events/ad.h"
#include "events/events_log.h"
#include "events/internet.h"
#include "events/policy.h"
#include "events/sharing.h"

namespace events::native_message_decoder {
namespace {

const framework::VeltoLogger& Log() { return EventsLog(); }

// Sizes are compared first because the three-iterator std::equal reads as many characters from b
// as a has.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII
           // byte can be.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A member's text, or the failure that ends the decoding of a message.
std::string TextMember(const engine::JsonValue& object, std::string_view key) {
  const engine::JsonValue* member = object.Find(key);
  if (!member) throw std::runtime_error("member \"" + std::string(key) + "\" is missing");
  if (!member->IsString()) throw std::runtime_error("member \"" + std::string(key) + "\" is not a text");
  return member->AsString();
}

// Reads "bannerType"/"event" (or "event"/"type") in order; a member after a failure stays "none".
void DecodeTwoTexts(const std::string& text, const char* firstKey, std::string& first, const char* secondKey,
                    std::string& second, const char* errorPrefix) {
  // Set before parsing, so every way out leaves both texts defined. With a readable bannerType but
  // no event, the result is that bannerType and "none", which leads to that format's own unknown
  // event.
  first = second = "none";
  try {
    engine::JsonValue message;
    if (!engine::JsonValue::Parse(text, message) || !message.IsObject()) throw std::runtime_error("not a JSON object");
    first = TextMember(message, firstKey);
    second = TextMember(message, secondKey);
  } catch (const std::exception&) {
    // The failure ends here: callers see only the "none" values and need no handling of their own.
    Log().LogError(errorPrefix + text);
  }
}

// "data"."reward" as a 32-bit integer: numbers round to the nearest, halves to even; a text must
// hold a whole number; a missing or null reward is 0. Anything else, or a value outside the
// 32-bit range, is a failure.
std::int32_t DecodeReward(const std::string& text) {
  // Parses the message a second time, as the first pass kept only the two texts. Each failure is
  // thrown for AdEvent to log.
  engine::JsonValue message;
  if (!engine::JsonValue::Parse(text, message) || !message.IsObject()) throw std::runtime_error("not a JSON object");
  const engine::JsonValue* data = message.Find("data");
  if (!data || !data->IsObject()) throw std::runtime_error("member \"data\" is missing or not an object");
  const engine::JsonValue& reward = (*data)["reward"];
  double value = 0;
  switch (reward.GetKind()) {
    case engine::JsonValue::Kind::Null:
      return 0;
    case engine::JsonValue::Kind::Number:
      // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is checked after
      // rounding, so 2147483647.4 still fits.
      value = std::nearbyint(reward.AsNumber());
      break;
    case engine::JsonValue::Kind::String: {
      const std::string digits = reward.AsString();
      std::size_t used = 0;
      long long parsed = 0;
      try {
        parsed = std::stoll(digits, &used);
      } catch (const std::exception&) {
        // Text without a leading number, or too large for long long, makes std::stoll throw; 0
        // marks it for the test below.
        used = 0;
      }
      // std::stoll stops at the first character it cannot use and skips leading blanks, so both
      // need a test: "12abc" uses 2 of 5 characters and " 12" starts with a blank. Testing used ==
      // 0 first also keeps front() away from an empty text.
      if (used == 0 || used != digits.size() || std::isspace(static_cast<unsigned char>(digits.front())))
        throw std::runtime_error("reward \"" + digits + "\" is not a whole number");
      value = static_cast<double>(parsed);
      break;
    }
    default:
      throw std::runtime_error("reward is not a number");
  }
  // Written as a negated "inside the range" so that NaN, which fails both comparisons, is rejected
  // too. A double holds both 32-bit limits exactly, and the test must precede the cast, which is
  // undefined for a value that does not fit.
  if (!(value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()))
    throw std::runtime_error("reward " + reward.ToText() + " is outside the 32-bit range");
  return static_cast<std::int32_t>(value);
}

}  // namespace

// Picks the format by bannerType first, then the event within it. An unfamiliar event raises the
// unknown event of its format; an unfamiliar format, or an unreadable message, raises the general
// one.
void AdEvent(const std::string& json, bool debugMode) {
  std::string bannerType, event;
  DecodeTwoTexts(json, "bannerType", bannerType, "event", event, "Error Parse Event. json : ");
  auto debug = [debugMode](std::string_view line) {
    if (debugMode) Log().Log(line);
  };
  if (bannerType == "interstitial") {
    if (event == "ready") {
      debug("Interstitial ready event handled");
      Ad::Interstitial::OnReadyEvent();
    } else if (event == "commercialReady") {
      debug("Interstitial commercial ready event handled");
      Ad::Interstitial::OnCommercialReady();
    } else if (event == "imp") {
      debug("Interstitial impression event handled");
      Ad::Interstitial::OnImpressionEvent();
    } else if (event == "closed") {
      debug("Interstitial closed event handled");
      Ad::Interstitial::OnClosedEvent();
    } else {
      Ad::Interstitial::OnUnknownEvent();
    }
  } else if (bannerType == "rewardedVideo") {
    if (event == "ready") {
      debug("Rewarded video ready event handled");
      Ad::RewardedVideo::OnReadyEvent();
    } else if (event == "imp") {
      debug("Rewarded video impression event handled");
      Ad::RewardedVideo::OnImpressionEvent();
    } else if (event == "success") {
      // Stays 0 when decoding fails: the error is logged and the success event is still raised,
      // with a reward of 0.
      std::int32_t reward = 0;
      try {
        reward = DecodeReward(json);
      } catch (const std::exception& error) {
        Log().LogError("Error Parse Event. json : " + json + "\n" + error.what());
      }
      debug("Rewarded video success event handled with value: " + std::to_string(reward));
      Ad::RewardedVideo::OnSuccessEvent(reward);
    } else if (event == "closed") {
      debug("Rewarded video closed event handled");
      Ad::RewardedVideo::OnClosedEvent();
    } else {
      Ad::RewardedVideo::OnUnknownEvent();
    }
  } else {
    Ad::OnAdUnknownEvent();
  }
}

// Unlike AdEvent, an event outside this chain raises nothing. The type is read for every message,
// so one without it logs an error even where it is unused, yet "ready" and "shown" still work
// because event was read first.
void PolicyEvent(const std::string& json, bool debugMode) {
  std::string event, type;
  DecodeTwoTexts(json, "event", event, "type", type, "Error Parse Event. json: ");
  auto debug = [debugMode](const std::string& line) {
    if (debugMode) Log().Log(line);
  };
  if (event == "ready") {
    debug("Policy ready event handled");
    Policy::OnReadyEvent();
  } else if (event == "shown") {
    debug("Policy shown event handled");
    Policy::OnShownEvent();
  } else if (event == "error") {
    debug("Policy error event handled: " + type);
    Policy::OnErrorEvent(type);
  } else if (event == "accepted") {
    debug("Policy accepted event handled: " + type);
    Policy::OnAcceptedEvent(type);
  } else if (event == "revoked") {
    debug("Policy revoked event handled: " + type);
    Policy::OnRevokedEvent(type);
  }
}

void ShareEvent(const std::string& json) {
  const engine::JsonNode message = engine::JsonNode::Parse(json);
  const std::string result = message["result"].ToString();
  // ToString gives the JSON form, so a text keeps its quotes and the comparisons must include
  // them: complete arrives as "complete" with both quote marks.
  if (result == "\"complete\"") {
    Sharing::OnCompletedEvent();
  } else if (result == "\"canceled\"") {
    Sharing::OnCaneledEvent();
  } else if (result == "\"error\"") {
    Sharing::OnErrorEvent(message["errorText"].ToString());
  }
}

void InternetConnection(const std::string& text) {
  // An exact match: "True" or an empty text counts as not established.
  if (text == "true") {
    Internet::OnSucceededEvent();
  } else {
    Internet::OnNotEstablishedEvent();
  }
}

void AdDisabled(const std::string& result, bool debugMode) {
  // Any text other than "success" is reported as false, so the request's outcome is raised either
  // way. The event comes before the log line.
  Ad::OnFinishDisableAd(EqualsIgnoringCase(result, "success"));
  if (debugMode) Log().Log("Disable Ads event handled with message: " + result);
}

void AdEnabled(const std::string& result, bool debugMode) {
  Ad::OnFinishEnableAd(EqualsIgnoringCase(result, "success"));
  if (debugMode) Log().Log("Enable Ads event handled with message: " + result);
}

void CheckStatusPolicy(const std::string& json) {
  // Only the type is taken from the message; Policy::CheckStatus decides which events follow.
  Policy::CheckStatus(engine::JsonNode::Parse(json)["type"].ToString());
}

}  // namespace events::native_message_decoder
