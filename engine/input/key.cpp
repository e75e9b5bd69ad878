/*
 * Translates between Key values, script names, SDL key codes and characters through one table. The
 * lookups scan it from the top and return the first match, so one row serves both directions, and
 * a key without a row has no name, character or SDL code here. A second table holds extra
 * spellings that KeyFromName accepts but KeyName does not return. A failed lookup gives Key::None,
 * "none" or a zero character rather than an error.
 */
#include "engine/input/key.h"

#include <SDL_keycode.h>

#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {

// `name` must be lower case, because KeyFromName lowers its input before comparing.
struct KeyInfo {
  Key key;
  const char* name;
  int sdl;
};

// A new Key needs a row here to be reachable from scripts and from SDL events. Row order does not
// have to follow the enum, since lookups compare values and do not index.
constexpr KeyInfo kKeys[] = {
    {Key::A, "a", SDLK_a},
    {Key::B, "b", SDLK_b},
    {Key::C, "c", SDLK_c},
    {Key::D, "d", SDLK_d},
    {Key::E, "e", SDLK_e},
    {Key::F, "f", SDLK_f},
    {Key::G, "g", SDLK_g},
    {Key::H, "h", SDLK_h},
    {Key::I, "i", SDLK_i},
    {Key::J, "j", SDLK_j},
    {Key::K, "k", SDLK_k},
    {Key::L, "l", SDLK_l},
    {Key::M, "m", SDLK_m},
    {Key::N, "n", SDLK_n},
    {Key::O, "o", SDLK_o},
    {Key::P, "p", SDLK_p},
    {Key::Q, "q", SDLK_q},
    {Key::R, "r", SDLK_r},
    {Key::S, "s", SDLK_s},
    {Key::T, "t", SDLK_t},
    {Key::U, "u", SDLK_u},
    {Key::V, "v", SDLK_v},
    {Key::W, "w", SDLK_w},
    {Key::X, "x", SDLK_x},
    {Key::Y, "y", SDLK_y},
    {Key::Z, "z", SDLK_z},
    {Key::Alpha0, "0", SDLK_0},
    {Key::Alpha1, "1", SDLK_1},
    {Key::Alpha2, "2", SDLK_2},
    {Key::Alpha3, "3", SDLK_3},
    {Key::Alpha4, "4", SDLK_4},
    {Key::Alpha5, "5", SDLK_5},
    {Key::Alpha6, "6", SDLK_6},
    {Key::Alpha7, "7", SDLK_7},
    {Key::Alpha8, "8", SDLK_8},
    {Key::Alpha9, "9", SDLK_9},
    {Key::Space, "space", SDLK_SPACE},
    {Key::Escape, "escape", SDLK_ESCAPE},
    {Key::Return, "return", SDLK_RETURN},
    {Key::Tab, "tab", SDLK_TAB},
    {Key::Backspace, "backspace", SDLK_BACKSPACE},
    {Key::Delete, "delete", SDLK_DELETE},
    {Key::Insert, "insert", SDLK_INSERT},
    {Key::Home, "home", SDLK_HOME},
    {Key::End, "end", SDLK_END},
    {Key::PageUp, "pageup", SDLK_PAGEUP},
    {Key::PageDown, "pagedown", SDLK_PAGEDOWN},
    {Key::Comma, "comma", SDLK_COMMA},
    {Key::Period, "period", SDLK_PERIOD},
    {Key::Minus, "minus", SDLK_MINUS},
    {Key::Equals, "equals", SDLK_EQUALS},
    {Key::Slash, "slash", SDLK_SLASH},
    {Key::Backslash, "backslash", SDLK_BACKSLASH},
    {Key::Semicolon, "semicolon", SDLK_SEMICOLON},
    {Key::Quote, "quote", SDLK_QUOTE},
    {Key::BackQuote, "backquote", SDLK_BACKQUOTE},
    {Key::LeftBracket, "leftbracket", SDLK_LEFTBRACKET},
    {Key::RightBracket, "rightbracket", SDLK_RIGHTBRACKET},
    {Key::UpArrow, "up", SDLK_UP},
    {Key::DownArrow, "down", SDLK_DOWN},
    {Key::LeftArrow, "left", SDLK_LEFT},
    {Key::RightArrow, "right", SDLK_RIGHT},
    {Key::LeftShift, "leftshift", SDLK_LSHIFT},
    {Key::RightShift, "rightshift", SDLK_RSHIFT},
    {Key::LeftControl, "leftcontrol", SDLK_LCTRL},
    {Key::RightControl, "rightcontrol", SDLK_RCTRL},
    {Key::LeftAlt, "leftalt", SDLK_LALT},
    {Key::RightAlt, "rightalt", SDLK_RALT},
    {Key::LeftCommand, "leftcommand", SDLK_LGUI},
    {Key::RightCommand, "rightcommand", SDLK_RGUI},
    {Key::F1, "f1", SDLK_F1},
    {Key::F2, "f2", SDLK_F2},
    {Key::F3, "f3", SDLK_F3},
    {Key::F4, "f4", SDLK_F4},
    {Key::F5, "f5", SDLK_F5},
    {Key::F6, "f6", SDLK_F6},
    {Key::F7, "f7", SDLK_F7},
    {Key::F8, "f8", SDLK_F8},
    {Key::F9, "f9", SDLK_F9},
    {Key::F10, "f10", SDLK_F10},
    {Key::F11, "f11", SDLK_F11},
    {Key::F12, "f12", SDLK_F12},
};

// Searched after kKeys, so an alias equal to a name there would have no effect. Several aliases
// may share a key: "esc" and "back" both give Escape.
constexpr std::pair<const char*, Key> kAliases[] = {
    {",", Key::Comma},
    {".", Key::Period},
    {"-", Key::Minus},
    {"=", Key::Equals},
    {"/", Key::Slash},
    {";", Key::Semicolon},
    {"`", Key::BackQuote},
    {"enter", Key::Return},
    {"esc", Key::Escape},
    {"back", Key::Escape},
    {"command", Key::LeftCommand},
    {"leftsuper", Key::LeftCommand},
    {"rightsuper", Key::RightCommand},
    {"leftctrl", Key::LeftControl},
    {"rightctrl", Key::RightControl},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which bytes of non-ASCII text can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string KeyName(Key key) {
  for (const auto& k : kKeys)
    if (k.key == key) return k.name;
  // Reached for None and Count. KeyFromName has no entry for "none" and so turns it back into
  // Key::None.
  return "none";
}

// "Enter" is lowered to "enter", misses kKeys and matches the alias for Return, whose KeyName is
// "return"; a name therefore need not survive a round trip. An empty name matches nothing and
// gives None.
Key KeyFromName(std::string_view name) {
  const std::string n = Lower(name);
  for (const auto& k : kKeys)
    if (n == k.name) return k.key;
  for (const auto& [alias, key] : kAliases)
    if (n == alias) return key;
  return Key::None;
}

// The range test keeps printable ASCII, 0x20 to 0x7e. Key::A has code 0x61 and gives 'a', and
// Space at 0x20 gives ' '. Tab (0x09), Escape (0x1b) and Delete (0x7f) fall outside and give 0, as
// do arrows, modifiers and function keys, whose SDL codes lie far above ASCII.
char KeyCharacter(Key key) {
  // SDL's key codes of the printable keys are their characters.
  for (const auto& k : kKeys)
    if (k.key == key) return k.sdl >= 0x20 && k.sdl < 0x7f ? static_cast<char>(k.sdl) : '\0';
  return 0;
}

// Matches the key code, which follows the keyboard layout, not the physical scancode. Codes
// without a row, such as the keypad's, give None, which Input ignores if it is injected.
Key KeyFromSdlKeycode(int keycode) {
  for (const auto& k : kKeys)
    if (k.sdl == keycode) return k.key;
  return Key::None;
}

}  // namespace engine
