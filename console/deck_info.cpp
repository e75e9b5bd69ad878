/*
 * Fills a deck's labels by polling its voice and the sound pack each frame. Update splits the
 * clip's name with ParseName, formats the position with Clock and hands the texts to Set, which
 * leaves a null label alone and writes only on a difference.
 */
#include "console/deck_info.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "console/sound_pack.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"

namespace console {

DeckInfo::Parsed DeckInfo::ParseName(const std::string& name) {
  const auto space = name.find_last_of(' ');
  if (space == std::string::npos || space + 1 >= name.size()) return {name, 0};
  const std::string last = name.substr(space + 1);
  for (char c : last)
    if (!std::isdigit(static_cast<unsigned char>(c))) return {name, 0};
  // The length test comes before std::stoi, which throws on a number too big for int; four or more
  // digits become 0 and fail the range check.
  const int bpm = last.size() <= 3 ? std::stoi(last) : 0;
  if (bpm < 40 || bpm > 250) return {name, 0};
  return {name.substr(0, space), bpm};
}

std::string DeckInfo::Clock(double elapsed, double length) {
  const int e = static_cast<int>(std::max(0.0, elapsed));
  // Elapsed rounds down and remaining rounds up, so that they add up to a whole-second length:
  // 65.4 s of 195 s gives "1:05 / -2:10".
  const int r = static_cast<int>(std::ceil(std::max(0.0, length - elapsed)));
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d / -%d:%02d", e / 60, e % 60, r / 60, r % 60);
  return text;
}

void DeckInfo::Set(engine::Label* label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

void DeckInfo::Update() {
  if (preset && root)
    if (const auto* pack = root->GetComponent<SoundPack>())
      Set(preset, engine::Localization::Format("deck.preset", "PRESET {0}", {std::to_string(pack->currentPreset())}));
  const auto* voice = disk ? disk->GetComponent<engine::AudioVoice>() : nullptr;
  // Without a voice the labels keep their last texts; a voice without a clip blanks them.
  if (!voice) return;
  const auto& clip = voice->clip();
  if (!clip) {
    Set(title, "");
    Set(time, "");
    Set(tempo, "");
    return;
  }
  const Parsed parsed = ParseName(clip->name());
  Set(title, parsed.title);
  Set(time, Clock(voice->time(), clip->length()));
  Set(tempo, parsed.bpm > 0 ? std::to_string(parsed.bpm) + " BPM" : "");
}

}  // namespace console
