/*
 * Turns queued input events into the per-frame state that the getters read. The Inject calls
 * append to one queue in a single process-wide State, and NewFrame clears the one-frame fields and
 * then replays the queue in order, so an injected event shows up after the next NewFrame, not
 * before. Held keys, held buttons and the pointer position carry over between frames.
 * Acceleration, the text input flag and the clipboard bypass the queue and change at once.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <array>
#include <bitset>
#include <variant>

#include "engine/ui/ui_canvas.h"

namespace engine {
namespace {

constexpr int kKeyCount = static_cast<int>(Key::Count);
constexpr int kButtons = 3;

struct KeyEvent {
  Key key;
  bool down;
};
struct ScrollEvent {
  float steps;
};
struct TextEvent {
  std::string utf8;
};
using QueuedEvent = std::variant<PointerEvent, KeyEvent, ScrollEvent, TextEvent>;

// The modifier keys, contiguous in Key, one bit each in State::modifiersAtDown.
constexpr int kFirstModifier = static_cast<int>(Key::LeftShift);
// LeftShift to RightCommand gives 8. The bit of a modifier is its distance from LeftShift, so
// these keys must stay together in Key.
constexpr int kModifierCount = static_cast<int>(Key::RightCommand) - kFirstModifier + 1;

struct State {
  std::bitset<kKeyCount> held, down, up;
  // Entries of keys not in `down` are left over from earlier frames, so check `down` before
  // reading one.
  std::array<std::bitset<kModifierCount>, kKeyCount> modifiersAtDown;  // for the keys in `down`
  bool buttonHeld[kButtons] = {};
  bool buttonDown[kButtons] = {};
  bool buttonUp[kButtons] = {};
  Vec2 pointer;
  float scroll = 0;
  std::string text;  // typed this frame
  bool textInput = false;
  Acceleration acceleration;
  std::string clipboard;
  std::vector<QueuedEvent> queue;
  std::vector<PointerEvent> framePointer;
};

// Built on first call, so input can be used before main without depending on the order of static
// initialisation.
State& S() {
  static State s;
  return s;
}

int Index(Key k) { return static_cast<int>(k); }
// Guards the bitset indexes: for None or Count the getters answer false and NewFrame skips the
// event.
bool ValidKey(Key k) { return k != Key::None && Index(k) < kKeyCount; }
bool ValidButton(int b) { return b >= 0 && b < kButtons; }

}  // namespace

bool Input::GetKey(Key key) { return ValidKey(key) && S().held[Index(key)]; }
bool Input::GetKeyDown(Key key) { return ValidKey(key) && S().down[Index(key)]; }
// GetKeyDown comes first because it validates `key` and proves its snapshot is from this frame. If
// LeftControl down, C down, C up and LeftControl up arrive in one frame, C's snapshot has bit 2
// set, so this is true although GetKey(LeftControl) is already false. Left and right modifiers are
// distinct, and a `modifier` outside the range gives false.
bool Input::GetKeyDownWith(Key modifier, Key key) {
  const int m = Index(modifier) - kFirstModifier;
  return GetKeyDown(key) && m >= 0 && m < kModifierCount && S().modifiersAtDown[Index(key)][m];
}
bool Input::GetKeyUp(Key key) { return ValidKey(key) && S().up[Index(key)]; }
bool Input::AnyKeyDown() { return S().down.any(); }

Vec2 Input::PointerPosition() { return S().pointer; }

Vec2 Input::PointerScreenPosition() {
  const Vec2 w = UiCanvas::UiToWindow(S().pointer);
  // Flips y about the window height: in a window 720 high, y 100 from the top becomes 620 from the
  // bottom.
  return {w.x, UiCanvas::WindowHeight() - w.y};
}

bool Input::GetMouseButton(int b) { return ValidButton(b) && S().buttonHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().buttonDown[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().buttonUp[b]; }
float Input::ScrollDelta() { return S().scroll; }

Acceleration Input::acceleration() { return S().acceleration; }
void Input::SetAcceleration(Acceleration a) { S().acceleration = a; }

const std::string& Input::TextTyped() { return S().text; }

void Input::SetTextInput(bool on) {
  // Stored before the SDL check, so TextInputOn answers correctly without a video subsystem too.
  S().textInput = on;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

bool Input::TextInputOn() { return S().textInput; }

std::string Input::ClipboardText() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL allocates the returned string, so it is copied first and then released with SDL_free.
    SDL_free(text);
    return out;
  }
  return S().clipboard;
}

void Input::SetClipboardText(const std::string& text) {
  // Kept even when SDL has a clipboard; ClipboardText falls back to this copy while video is not
  // initialised.
  S().clipboard = text;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

void Input::InjectPointerDown(Vec2 p, int button) {
  S().queue.emplace_back(PointerEvent{PointerEvent::Type::Down, p, button});
}
void Input::InjectPointerMove(Vec2 p) { S().queue.emplace_back(PointerEvent{PointerEvent::Type::Move, p, 0}); }
void Input::InjectPointerUp(Vec2 p, int button) {
  S().queue.emplace_back(PointerEvent{PointerEvent::Type::Up, p, button});
}
void Input::InjectKeyDown(Key key) { S().queue.emplace_back(KeyEvent{key, true}); }
void Input::InjectKeyUp(Key key) { S().queue.emplace_back(KeyEvent{key, false}); }
void Input::InjectScroll(float steps) { S().queue.emplace_back(ScrollEvent{steps}); }
void Input::InjectText(const std::string& utf8) { S().queue.emplace_back(TextEvent{utf8}); }

void Input::NewFrame() {
  State& s = S();
  s.down.reset();
  s.up.reset();
  for (int b = 0; b < kButtons; ++b) s.buttonDown[b] = s.buttonUp[b] = false;
  s.scroll = 0;
  s.text.clear();
  s.framePointer.clear();
  std::vector<QueuedEvent> queue;
  // The swap leaves the shared queue empty, so an event is applied in one frame and not replayed
  // in the next.
  queue.swap(s.queue);
  for (const QueuedEvent& e : queue) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) {
      if (!ValidKey(k->key)) continue;
      const int i = Index(k->key);
      // Acts on changes of the held state alone. A press and release in the same frame set both
      // `down` and `up` and leave `held` false, so short taps are not lost.
      if (k->down && !s.held[i]) {
        s.held[i] = true;
        s.down[i] = true;
        // Taken at the moment of the press, since later events in this loop may release the
        // modifiers. `held` is already set, so a modifier key's own snapshot includes itself.
        for (int m = 0; m < kModifierCount; ++m) s.modifiersAtDown[i][m] = s.held[kFirstModifier + m];
      } else if (!k->down && s.held[i]) {
        s.held[i] = false;
        s.up[i] = true;
      }
    } else if (const auto* p = std::get_if<PointerEvent>(&e)) {
      // Set before the repeat check below, so a press that is dropped still moves the pointer.
      s.pointer = p->position;
      if (p->type != PointerEvent::Type::Move && ValidButton(p->button)) {
        const bool down = p->type == PointerEvent::Type::Down;
        // Also skips framePointer, so the dispatcher sees downs and ups of a valid button
        // alternate.
        if (down == s.buttonHeld[p->button]) continue;  // a second down without an up
        s.buttonHeld[p->button] = down;
        (down ? s.buttonDown : s.buttonUp)[p->button] = true;
      }
      // Moves land here, as do events with a button outside 0 to 2, which change no button state.
      s.framePointer.push_back(*p);
    } else if (const auto* w = std::get_if<ScrollEvent>(&e)) {
      s.scroll += w->steps;
    } else if (const auto* t = std::get_if<TextEvent>(&e)) {
      s.text += t->utf8;
    }
  }
}

const std::vector<PointerEvent>& Input::FramePointerEvents() { return S().framePointer; }

// Also clears the pointer, acceleration, text input flag and clipboard copy, as the whole State is
// replaced.
void Input::Reset() { S() = State{}; }

}  // namespace engine
