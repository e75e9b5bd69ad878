#pragma once
// Keyboard, pointer, acceleration and clipboard, as components read them each frame. The window
// system feeds the operating system's events through the Inject calls, and tests and scripts use
// the same calls; NewFrame (once per frame, by the window system) applies everything queued
// since the last frame. "Down" and "Up" hold for the one frame in which the change was applied.
// Pointer positions are in UI pixels (origin bottom-left, y upwards) unless stated. Main thread.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key.h"

namespace engine {

struct Acceleration {
  float x = 0, y = 0, z = 0;  // in g
  float SqrMagnitude() const { return x * x + y * y + z * z; }
};

struct PointerEvent {
  enum class Type { Down, Move, Up };
  Type type = Type::Move;
  Vec2 position;   // UI pixels
  int button = 0;  // 0: left mouse button or a touch
};

class Input {
 public:
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static bool AnyKeyDown();
  // `key` went down this frame while the modifier key `modifier` (a Shift, Control, Alt or
  // Command key) was held, even when both were released again before the frame began: a chord
  // typed faster than a frame still counts.
  static bool GetKeyDownWith(Key modifier, Key key);
  // The device's back key went down this frame.
  static bool BackKeyDown() { return GetKeyDown(kBackKey); }

  static Vec2 PointerPosition();
  // The same point in window pixels with y upwards (what a phone calls screen pixels).
  static Vec2 PointerScreenPosition();
  // Button 0 is the left mouse button or a touch, 1 the right and 2 the middle button.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Wheel steps this frame, positive away from the user.
  static float ScrollDelta();

  // Zero on a desktop; tests and scripts may set it.
  static Acceleration acceleration();
  static void SetAcceleration(Acceleration a);

  // What was typed this frame, as UTF-8: the characters the keyboard and the system's input method
  // composed (é, ß, Cyrillic, kana ...), in order. Only while text input is on does the window
  // system deliver any; keys still go down and up as well.
  static const std::string& TextTyped();
  // On while a text field has focus: the window system then takes typed text and lets an input
  // method compose it (SDL_StartTextInput); off (the default) no text arrives from the keyboard.
  static void SetTextInput(bool on);
  static bool TextInputOn();

  static std::string ClipboardText();
  static void SetClipboardText(const std::string& text);

  static void InjectPointerDown(Vec2 position, int button = 0);
  static void InjectPointerMove(Vec2 position);
  static void InjectPointerUp(Vec2 position, int button = 0);
  // A key that is already held does not go down again (key repeat is ignored).
  static void InjectKeyDown(Key key);
  static void InjectKeyUp(Key key);
  static void InjectScroll(float steps);
  // Text as the keyboard or an input method commits it (UTF-8).
  static void InjectText(const std::string& utf8);

  static void NewFrame();
  // The pointer events applied by the last NewFrame, in order (for the pointer dispatcher).
  static const std::vector<PointerEvent>& FramePointerEvents();

  // Forgets every key, button and queued event (tests, engine start).
  static void Reset();
};

}  // namespace engine
