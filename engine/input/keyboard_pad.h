// The keyboard pad: the keyboard fills a joystick state every frame, mapped like an unrecognised joystick
// into the keyboard pad's state. Which keys stand for which buttons and stick directions comes from the key
// definitions (defaults, optionally replaced from "bin/keydef.ini"); the player's bindings apply on top.
#pragma once

#include <cstdint>

namespace plat::pad {
struct JoyState;
}

namespace vqd {

constexpr int32_t kKeyDefinitionButtons = 17;

// The key definitions: joystick buttons 0-16, then the left and the right stick's up, down, left and right.
struct key_definitions {
    int32_t buttons[kKeyDefinitionButtons];
    int32_t left_stick[4];
    int32_t right_stick[4];
};

key_definitions& keydefs();
// Puts the built-in definitions back.
void keydef_reset();
// Reads "KEYBOARD_ASSIGN" of the file; a missing key keeps its value. "COMPOUND_KB_JS" turns the keyboard
// pad on or off (default on). A file that cannot be read changes nothing.
void keydef_load(const char* path);

void keyboard_pad_emulate(plat::pad::JoyState* state);
// A key definition's key, through the player's bindings: down?
bool keyboard_pad_key_down(int32_t key);
// The key itself: down? (Mouse pseudo keys 257-262 read the mouse's frame input.)
bool keyboard_key_down_raw(int32_t key);
// Whether the last emulation run produced input.
bool keyboard_pad_activity();
// Forgets the last emulation run's input: a new input layer starts with none.
void keyboard_pad_forget_activity();

}  // namespace vqd
