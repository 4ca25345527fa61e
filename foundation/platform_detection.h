// Which handheld the program runs on: a Smartphone (keypad, two soft keys)
// or a Pocket PC (touch screen), and whether its shell is a new one (soft
// keys in the menu bar) or an old one (a toolbar).
#pragma once

// Asks the system for its platform type text, logs it and answers whether it
// is "smartphone" in any letter case. A missing text counts as a Pocket PC.
bool static_capability_is_smartphone();
// Computed on the first call and kept for the life of the process.
bool is_smartphone();
// A Smartphone, or a Pocket PC whose system major version is above 4;
// computed on the first call and kept.
bool is_new_shell();

// Tests that change the device profile ask again.
void forget_platform_detection_for_testing();
