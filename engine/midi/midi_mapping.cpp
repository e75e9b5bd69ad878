/*
 * Converts controller mappings between JSON text and a list of bindings. Load checks and reads the
 * file and hands its text to Parse, which lets the JSON library validate it, scans it again with
 * EntryLines for line numbers, and passes each entry to ReadEntry; the first wrong entry rejects
 * the whole mapping. Text writes the list back as JSON and Save puts that on disk through a
 * temporary file. Learn edits the list so that the new binding shares neither its target nor a
 * message with those that stay.
 */
#include "engine/midi/midi_mapping.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {
namespace {

// In the order of MidiAction, because ReadEntry turns a position into an action and ActionName
// does the reverse: "sync" is at position 2, as is MidiAction::Sync. A new action needs its name
// at the same place.
constexpr const char* kActionNames[] = {"play",  "cue", "sync", "tempo",   "volume", "crossfader",
                                        "low",   "mid", "high", "flanger", "echo",   "distortion",
                                        "pitch", "jog", "pad",  "loop",    "load"};
constexpr size_t kMaxFileBytes = 1 << 20;

int LineAt(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// The line each entry of the top-level "mappings" array starts on: the objects that open two
// containers deep (inside the top object and its array), in order.
std::vector<int> EntryLines(std::string_view text) {
  std::vector<int> lines;
  std::vector<char> open;
  bool inString = false;
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      // Brackets inside strings are not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') inString = true;
    // Tested before the brace itself is pushed: in {"mappings":[{ the last brace finds exactly {
    // and [ open.
    if (c == '{' && open.size() == 2 && open[0] == '{' && open[1] == '[') lines.push_back(line);
    if (c == '{' || c == '[') open.push_back(c);
    if ((c == '}' || c == ']') && !open.empty()) open.pop_back();
  }
  return lines;
}

bool NeedsDeck(MidiAction a) { return a != MidiAction::Crossfader && a != MidiAction::Pad; }

// One entry, or the reason it is wrong.
std::optional<MidiBinding> ReadEntry(const nlohmann::json& entry, std::string& why) {
  // The comma expression sets the reason and then returns nothing; the other refusals below work
  // the same way.
  if (!entry.is_object()) return why = "a mapping must be an object", std::nullopt;
  MidiBinding b;
  const auto action = entry.find("action");
  if (action == entry.end() || !action->is_string()) return why = "a mapping needs an \"action\"", std::nullopt;
  const auto* found = std::find(std::begin(kActionNames), std::end(kActionNames), action->get<std::string>());
  if (found == std::end(kActionNames))
    return why = "unknown action \"" + action->get<std::string>() + "\"", std::nullopt;
  b.action = MidiAction(found - std::begin(kActionNames));
  // A missing key gives the fallback, which skips the range check, so -1 can mark an absent lsb or
  // touch although the file may only say 0 to 127.
  auto number = [&](const char* key, int lo, int hi, int fallback) -> std::optional<int> {
    const auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    if (!it->is_number_integer() || it->get<int>() < lo || it->get<int>() > hi) {
      why = std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
            std::to_string(hi);
      return std::nullopt;
    }
    return it->get<int>();
  };
  const auto deck = entry.find("deck");
  if (deck != entry.end()) {
    if (*deck == "left")
      b.deck = MidiDeck::Left;
    else if (*deck == "right")
      b.deck = MidiDeck::Right;
    else
      return why = "\"deck\" must be \"left\" or \"right\"", std::nullopt;
  }
  if (NeedsDeck(b.action) && b.deck == MidiDeck::None)
    return why = std::string("\"") + kActionNames[int(b.action)] + "\" needs a \"deck\"", std::nullopt;
  const bool hasNote = entry.contains("note"), hasCc = entry.contains("cc");
  if (hasNote == hasCc) return why = "a mapping needs either a \"note\" or a \"cc\"", std::nullopt;
  b.kind = hasNote ? MidiBinding::Kind::Note : MidiBinding::Kind::Control;
  const auto channel = number("channel", 1, 16, 1);
  const auto value = number(hasNote ? "note" : "cc", 0, 127, 0);
  const auto lsb = number("lsb", 0, 127, -1);
  const auto touch = number("touch", 0, 127, -1);
  const auto ticks = number("ticksPerTurn", 1, 100000, 128);
  const auto index = number("index", 0, 127, 0);
  // Each failed read leaves its reason in why, so with several bad numbers the last one read is
  // reported.
  if (!channel || !value || !lsb || !touch || !ticks || !index) return std::nullopt;
  if (*lsb >= 0 && hasNote) return why = "\"lsb\" pairs controls, not notes", std::nullopt;
  if (b.action == MidiAction::Jog && hasNote) return why = "a jog wheel sends a \"cc\"", std::nullopt;
  // The file's channel 1 becomes 0, the form a channel has in the low four bits of a status byte.
  b.channel = *channel - 1;
  b.number = *value;
  b.lsb = *lsb;
  b.touch = *touch;
  b.ticksPerTurn = *ticks;
  b.index = *index;
  if (const auto led = entry.find("led"); led != entry.end()) {
    if (!led->is_boolean()) return why = "\"led\" must be true or false", std::nullopt;
    b.led = led->get<bool>();
  }
  return b;
}

// Whether a message meant for `b` could reach `other`.
bool SharesAMessage(const MidiBinding& b, const MidiBinding& other) {
  if (b.channel != other.channel) return false;
  // A touch note counts beside the main number, and below a low half counts beside the high half,
  // so control 39 meets a 7/39 pair. Note 7 and control 7 do not meet.
  auto notes = [](const MidiBinding& x) {
    std::vector<int> n;
    if (x.kind == MidiBinding::Kind::Note) n.push_back(x.number);
    if (x.touch >= 0) n.push_back(x.touch);
    return n;
  };
  auto controls = [](const MidiBinding& x) {
    std::vector<int> c;
    if (x.kind == MidiBinding::Kind::Control) c.push_back(x.number);
    if (x.lsb >= 0) c.push_back(x.lsb);
    return c;
  };
  auto meet = [](const std::vector<int>& a, const std::vector<int>& b) {
    return std::any_of(a.begin(), a.end(), [&](int x) { return std::find(b.begin(), b.end(), x) != b.end(); });
  };
  return meet(notes(b), notes(other)) || meet(controls(b), controls(other));
}

bool HasIndex(MidiAction a) { return a == MidiAction::Pad || a == MidiAction::Loop; }

}  // namespace

std::string MidiMappingError::Text() const {
  return file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
}

const char* MidiMapping::ActionName(MidiAction action) { return kActionNames[int(action)]; }

std::optional<MidiMapping> MidiMapping::Parse(std::string_view text, const std::string& file, MidiMappingError& error) {
  error = {file, 0, ""};
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    error.line = LineAt(text, e.byte > 0 ? e.byte - 1 : 0);
    error.message = "not valid JSON";
    return std::nullopt;
  }
  error.line = 1;
  const auto list = root.is_object() ? root.find("mappings") : root.end();
  if (!root.is_object() || list == root.end() || !list->is_array()) {
    error.message = "the file needs a \"mappings\" list";
    return std::nullopt;
  }
  MidiMapping mapping;
  // A name that is missing or not text is no error; the mapping stays unnamed.
  if (const auto name = root.find("name"); name != root.end() && name->is_string()) mapping.name_ = *name;
  const std::vector<int> lines = EntryLines(text);
  for (size_t i = 0; i < list->size(); ++i) {
    std::string why;
    const auto binding = ReadEntry((*list)[i], why);
    if (!binding) {
      error.line = i < lines.size() ? lines[i] : 1;
      error.message = why;
      return std::nullopt;
    }
    mapping.bindings_.push_back(*binding);
  }
  error = {};
  return mapping;
}

std::string MidiMapping::Text() const {
  std::string text = "{\n  \"name\": " + nlohmann::json(name_).dump() + ",\n  \"mappings\": [\n";
  for (size_t i = 0; i < bindings_.size(); ++i) {
    const MidiBinding& b = bindings_[i];
    // The ordered type keeps keys as they are added, action first, where the plain one would sort
    // them. An absent lsb or touch is left out, and ReadEntry gives it back as -1.
    nlohmann::ordered_json entry;
    entry["action"] = ActionName(b.action);
    if (b.deck != MidiDeck::None) entry["deck"] = b.deck == MidiDeck::Left ? "left" : "right";
    entry["channel"] = b.channel + 1;
    entry[b.kind == MidiBinding::Kind::Note ? "note" : "cc"] = b.number;
    if (b.lsb >= 0) entry["lsb"] = b.lsb;
    if (b.touch >= 0) entry["touch"] = b.touch;
    if (b.action == MidiAction::Jog) entry["ticksPerTurn"] = b.ticksPerTurn;
    if (HasIndex(b.action)) entry["index"] = b.index;
    if (b.led) entry["led"] = true;
    text += "    " + entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            (i + 1 < bindings_.size() ? ",\n" : "\n");
  }
  return text + "  ]\n}\n";
}

bool MidiMapping::Save(const std::string& path, std::string& error) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const std::string text = Text();
    out.write(text.data(), std::streamsize(text.size()));
    // Closing before the test flushes what is still buffered, so a full disk shows up here, while
    // the old file is still untouched.
    out.close();
    if (!out) {
      error = "could not write " + temporary;
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    // The message is built before remove runs, because remove reuses ec.
    error = "could not replace " + path + ": " + ec.message();
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

void MidiMapping::Learn(const MidiBinding& binding) {
  // Learning a target again, for example once its low half is known, replaces the earlier entry.
  // For pads and loops the index must match too, so a new 4-beat loop leaves the 8-beat one alone
  // unless both use the same note or control.
  std::erase_if(bindings_, [&](const MidiBinding& b) {
    const bool sameControl =
        b.action == binding.action && b.deck == binding.deck && (!HasIndex(b.action) || b.index == binding.index);
    return sameControl || SharesAMessage(binding, b);
  });
  bindings_.push_back(binding);
}

std::optional<MidiMapping> MidiMapping::Load(const std::string& path, MidiMappingError& error) {
  error = {path, 0, ""};
  std::error_code ec;
  // On an error file_size returns the largest value, so a file whose size cannot be read is
  // refused by the same comparison.
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kMaxFileBytes) {
    error.message = "not a mapping file (missing, not a regular file, or larger than 1 MiB)";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    error.message = "could not be read";
    return std::nullopt;
  }
  return Parse(text.str(), path, error);
}

}  // namespace engine
