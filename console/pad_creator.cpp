/*
 * Lays out a row of sample pads and hands them their index, clip and name. PanelSettings calls
 * PadCreation once, after it has sized the widget, because the pad sizes come from that widget's
 * width and height. Without a template nothing is built; a lack of samples is only logged.
 */
#include "console/pad_creator.h"

#include <string>

#include "console/pad.h"
#include "console/sound_pack.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/ui/label.h"
#include "engine/ui/text_fit.h"
#include "engine/ui/widget.h"

namespace console {

void PadCreator::PadCreation() {
  if (!padTemplate) {
    engine::Log::Warning("PadCreator: " + nodeName() + " has no pad template");
    return;
  }
  int W = 0, H = 0;
  if (auto* panel = GetComponent<engine::Widget>()) {
    W = static_cast<int>(panel->width);
    H = static_cast<int>(panel->height);
  }
  engine::Node* root = engine::Node::Find("UI Root");
  SoundPack* pack = root ? root->GetComponent<SoundPack>() : nullptr;
  if (!pack) engine::Log::Warning("PadCreator: no SoundPack on \"UI Root\"; the pads stay silent");

  int missing = 0;
  const int padWidth = W / kPadsPerRow;
  const int padHeight = H * 2 / 3;
  for (int i = 0; i < kPadsPerRow; ++i) {
    engine::Node& pad = engine::Node::Instantiate(padTemplate, &node());
    pad.localScale = {1, 1};
    if (auto* widget = pad.GetComponent<engine::Widget>())
      widget->SetSize(static_cast<float>(padWidth), static_cast<float>(padHeight));
    // With W = 900, padWidth is 90 and x runs from 56 - 450 = -394 for the first pad to 416 for
    // the tenth.
    pad.localPosition = {static_cast<float>(i * padWidth + W / 16 - W / 2), 0};

    const int index = i + numPads;
    // Set before the pack is checked, so a silent pad still reports its index.
    if (auto* control = pad.GetComponent<Pad>()) control->padNum = index;
    if (!pack) continue;
    if (index >= static_cast<int>(pack->padSounds.size()) || !pack->padSounds[index]) {
      // Short lists and empty slots are counted for one warning per row; such a pad keeps the
      // template's label.
      ++missing;
      continue;
    }
    const engine::SoundClipPtr& sample = pack->padSounds[index];
    if (auto* voice = pad.GetComponent<engine::AudioVoice>()) voice->SetClip(sample);
    // A long name wraps onto a second line and is cut there, rather than shrinking to fit one.
    if (auto* label = pad.GetComponentInChildren<engine::Label>(true))
      label->text = engine::WrapToWidth(sample->name(), label->width, static_cast<float>(label->fontSize), kNameLines);
  }
  if (missing > 0)
    engine::Log::Warning("PadCreator: " + nodeName() + " has " + std::to_string(missing) + " pads without a sample");
}

}  // namespace console
