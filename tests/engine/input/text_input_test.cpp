// Typed text as the window system delivers it: SDL's text-input events reach Input::TextTyped only
// while text input is on (a text field has focus), whole UTF-8 characters of any script, for the
// one frame they arrive in; scripts type the way a keyboard does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/input/input.h"
#include "engine/input/key.h"
#include "support/ui_world.h"

namespace {

using engine::Input;

void PushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST(TextInputTest, SdlTextEventsArriveWhileAFieldHasFocus) {
  testing_support::UiWorld world;
  world.Load([] {});
  world.Step();
  EXPECT_FALSE(Input::TextInputOn());
  EXPECT_FALSE(SDL_IsTextInputActive()) << "off until a field asks";
  PushText("x");
  world.Step();
  EXPECT_EQ(Input::TextTyped(), "") << "no field, no text";

  Input::SetTextInput(true);
  EXPECT_TRUE(SDL_IsTextInputActive());
  // What an input method commits: accented Latin, German, Cyrillic, Japanese, one event each.
  for (const char* text : {"\xC3\xA9", "\xC3\x9F", "\xD0\x96", "\xE6\x97\xA5\xE6\x9C\xAC"}) PushText(text);
  world.Step();
  EXPECT_EQ(Input::TextTyped(), "\xC3\xA9\xC3\x9F\xD0\x96\xE6\x97\xA5\xE6\x9C\xAC") << "in order, in one frame";
  world.Step();
  EXPECT_EQ(Input::TextTyped(), "") << "for one frame only";

  Input::SetTextInput(false);
  EXPECT_FALSE(SDL_IsTextInputActive());
  PushText("y");
  world.Step();
  EXPECT_EQ(Input::TextTyped(), "");
}

TEST(TextInputTest, ScriptKeysTypeTheirCharacterAndTypeTypesText) {
  testing_support::UiWorld world;
  world.Load([] {});
  std::string error;
  ASSERT_TRUE(
      world.ui().PlayScript("key m\nat 0.1 key comma\nat 0.2 keydown leftcontrol\nkey v\nat 0.3 keyup leftcontrol\n"
                            "at 0.4 type \"Жара 日\"\nat 0.5 key up\n",
                            error))
      << error;
  // The text of each frame until the one in which `key` went down.
  const auto typedUntil = [&](engine::Key key) {
    std::string typed;
    for (int frame = 0; frame < 60 && !Input::GetKeyDown(key); ++frame) {
      world.Step();
      typed += Input::TextTyped();
    }
    return typed;
  };
  EXPECT_EQ(typedUntil(engine::Key::M), "") << "text input is off";
  Input::SetTextInput(true);
  EXPECT_EQ(typedUntil(engine::Key::Comma), ",");
  EXPECT_EQ(typedUntil(engine::Key::V), "") << "Ctrl+V is a shortcut, not a 'v'";
  EXPECT_EQ(typedUntil(engine::Key::UpArrow), "Жара 日") << "typed text, and an arrow that types nothing";
  Input::SetTextInput(false);
}

TEST(TextInputTest, KeyCharacters) {
  using engine::Key;
  using engine::KeyCharacter;
  EXPECT_EQ(KeyCharacter(Key::A), 'a');
  EXPECT_EQ(KeyCharacter(Key::Alpha7), '7');
  EXPECT_EQ(KeyCharacter(Key::Space), ' ');
  EXPECT_EQ(KeyCharacter(Key::Quote), '\'');
  EXPECT_EQ(KeyCharacter(Key::Backspace), 0);
  EXPECT_EQ(KeyCharacter(Key::LeftArrow), 0);
  EXPECT_EQ(KeyCharacter(Key::F1), 0);
}

}  // namespace
