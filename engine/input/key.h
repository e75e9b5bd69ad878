#pragma once
// Keyboard keys by meaning (the symbol on the key), independent of SDL. "Command" is the Super
// (Windows) key on this platform; Escape is also the device's back key.
#include <string>
#include <string_view>

namespace engine {

enum class Key {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  Escape,
  Return,
  Tab,
  Backspace,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  Comma,
  Period,
  Minus,
  Equals,
  Slash,
  Backslash,
  Semicolon,
  Quote,
  BackQuote,
  LeftBracket,
  RightBracket,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  LeftCommand,
  RightCommand,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

// The device's back key.
constexpr Key kBackKey = Key::Escape;

// Lower-case names used by scripts: "a", "0", "space", "escape", "comma", "leftcommand", "f1" ...
std::string KeyName(Key key);
// Accepts the names above in any case, and single characters ("s", ",", "=", "-", "`").
Key KeyFromName(std::string_view name);
// The character the key types without Shift on a US layout ('a', '7', ' ', ','), or 0.
char KeyCharacter(Key key);
// From an SDL key code (SDL_Keycode); Key::None for keys we do not know.
Key KeyFromSdlKeycode(int keycode);

}  // namespace engine
