/*
 * Turns named calls with loosely typed arguments into analytics rows. A call passes a fixed gate
 * in order: the method must be in the signature table, its argument types must spell one of that
 * method's signatures, and consent must hold at that moment. Only then is a row built from the
 * clock, the session and the arguments as JSON, and queued on the shared writer.
 */
#include "native/analytics_event_generator.h"

#include <chrono>
#include <map>
#include <random>
#include <set>

#include "engine/json/json_value.h"
#include "engine/json/ordered_text_object.h"

namespace native {
namespace {

// Argument types by letter: s text, i 32-bit integer, b boolean, m text map.
char TypeLetter(const engine::NativeArg& arg) {
  // The numbers are the positions of the types inside NativeArg, so reordering that variant would
  // silently change every signature. No entry in the table uses 'f', so a call with an argument of
  // index 3 is refused.
  switch (arg.index()) {
    case 0:
      return 's';
    case 1:
      return 'i';
    case 2:
      return 'b';
    case 3:
      return 'f';
    default:
      return 'm';
  }
}

// Each method maps to the set of argument strings it takes: "ssi" means two texts and an integer,
// and the empty string means no arguments. Two entries, as for generateLogEvent, make the trailing
// map optional.
const std::map<std::string, std::set<std::string>>& Signatures() {
  static const std::map<std::string, std::set<std::string>> signatures{
      {"generateStartSceneEvent", {"is"}},
      {"generateButtonClickEvent", {"s"}},
      {"generateGameOverEvent", {"s"}},
      {"generateLootAppendEvent", {"si"}},
      {"generateLootConsumeEvent", {"ssi"}},
      {"generateStartLevelEvent", {"ss"}},
      {"generateWinLevelEvent", {"ss"}},
      {"generateLevelLoseEvent", {"ss"}},
      {"generateInAppShopButtonClickEvent", {""}},
      {"generateInAppItemButtonClickEvent", {"ss"}},
      {"generateInAppPurchaseCompletedEvent", {"s"}},
      {"generateInAppPurchaseFailedEvent", {"s"}},
      {"generateInAppPurchaseCanceledEvent", {"s"}},
      {"generateInAppPurchaseRefundedEvent", {"s"}},
      {"generateInAppPurchaseRestoredEvent", {"b"}},
      {"generateLogEvent", {"s", "sm"}},
      {"generateLogTimedEvent", {"s", "sm"}},
      {"generateEndTimedEvent", {"s"}},
      {"generateSetCustomData", {"m"}},
  };
  return signatures;
}

std::int64_t WallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

AnalyticsEventGenerator::AnalyticsEventGenerator(std::shared_ptr<AnalyticsWriter> writer, std::function<bool()> consent,
                                                 std::string session, std::function<std::int64_t()> now)
    : writer_(std::move(writer)),
      consent_(std::move(consent)),
      session_(std::move(session)),
      now_(now ? std::move(now) : WallClockMs) {}

engine::NativeResult AnalyticsEventGenerator::CallStatic(const std::string& method,
                                                         const std::vector<engine::NativeArg>& args) {
  const auto it = Signatures().find(method);
  if (it == Signatures().end()) throw engine::NativeCallError(std::string(kClassName) + " has no method " + method);
  std::string signature;
  for (const auto& arg : args) signature += TypeLetter(arg);
  // The match is exact in count and order: generateLootAppendEvent called with a text and an
  // integer gives "si" and passes, while the reverse gives "is" and throws.
  if (!it->second.count(signature)) {
    throw engine::NativeCallError(std::string(kClassName) + "." + method + " does not take (" + signature + ")");
  }
  // Checked after the signature, so a wrong call throws even while consent is missing; a correct
  // one is then dropped with the same empty result as a stored one.
  if (consent_ && !consent_()) return {};
  writer_->Enqueue({0, now_(), session_, method, ArgumentsJson(args)});
  return {};
}

std::string AnalyticsEventGenerator::NewSession() {
  std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string session;
  for (int i = 0; i < 4; ++i) {
    // Each draw supplies 32 bits, used up four at a time from the low end, so four draws of eight
    // digits make the 32 characters.
    std::uint32_t bits = device();
    for (int j = 0; j < 8; ++j, bits >>= 4) session += kDigits[bits & 0xf];
  }
  return session;
}

std::string AnalyticsEventGenerator::ArgumentsJson(const std::vector<engine::NativeArg>& args) {
  std::string out = "[";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    std::visit(
        [&](const auto& value) {
          // The map has its own serializer because its entries must keep their order; the other
          // argument types go through JsonValue. A text "a" and the integer 3 come out as ["a",
          // 3].
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, engine::NativeTextMap>) {
            out += engine::SerializeOrderedTextObject(value);
          } else {
            out += engine::JsonValue(value).Serialize();
          }
        },
        args[i]);
  }
  out += ']';
  return out;
}

}  // namespace native
