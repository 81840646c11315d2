// The kit's text input fields: a line the user types into through the window's
// text input and an input method, with its own edit buffer. Keys that edit
// the line: Backspace, Delete, Left, Right, Home, End; Enter ends the input and
// Esc cancels it (when the field allows that). While the input method composes,
// every key is its own. Characters are held as typed (Unicode); the text is
// handed out as Shift-JIS.
#pragma once

#include <string>
#include <string_view>

namespace koru::platform {

// A new field for up to `maxChars` characters (1 to 255). `cancelValid` lets Esc
// cancel; `singleByteOnly` takes only one-byte characters (ASCII), `numbersOnly`
// only the digits 0-9, `doubleByteOnly` only characters other than those; a line
// ends at Enter whatever `multiline` says. The handle, or -1.
int KitCreateTextInput(int maxChars, int cancelValid, int singleByteOnly, int numbersOnly, int doubleByteOnly,
                       int multiline);
// Makes the field the one typed into (starting the window's text input); -1
// stops text input. 0, or -1 for a bad handle.
int KitActivateTextInput(int handle);
// 0 typing, 1 ended with Enter, 2 cancelled with Esc; -1 for no such field.
int KitGetTextInputState(int handle);
// The field's text in Shift-JIS. 0; -1 for a bad handle or a text with a
// character that has no Shift-JIS form (then `sjis` is empty).
int KitGetTextInputString(int handle, std::string* sjis);
// Puts a Shift-JIS text into the field as if typed there: the characters the field
// takes, up to its length, with the cursor after them. 0; -1 for a bad handle or
// a text that is not Shift-JIS.
int KitSetTextInputString(int handle, std::string_view sjis);
// Draws the field's text at the default font size, white, with its cursor;
// (x, y) is the top-left in back-buffer pixels.
int KitDrawTextInput(int x, int y, int handle);
// Draws the input method's composition (underlined, with its cursor) at (x, y),
// and puts the input method's candidate list there. Nothing to draw when the
// input method composes nothing.
int KitDrawImeText(int x, int y);
// 0, or -1 for a bad handle. Deleting the active field stops text input.
int KitDeleteTextInput(int handle);
int KitDeleteAllTextInputs();

}  // namespace koru::platform
