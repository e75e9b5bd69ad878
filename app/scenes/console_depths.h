#pragma once
// Drawing depths shared by the console's scene builders: a deck's controls over the deck, their
// caps and texts over the controls, the settings panel's controls over its panel.
namespace app {

inline constexpr int kDepthControl = 1;
inline constexpr int kDepthCap = 2;
inline constexpr int kDepthText = 3;
inline constexpr int kDepthSettingsControl = 17;

}  // namespace app
