// The text edit field of the widget kit: a short text typed in place into the
// caller's wide buffer, with a blinking caret placed by the mouse and keys.
#pragma once
#include <cstdint>

// Edits text (capacity characters including the terminator) in a field centred
// at (x, y); true on the frame Enter is pressed in it.
bool UI_TextEdit(char16_t* text, int32_t capacity, float x, float y, float halfW, float sizeX, float sizeY,
                 char justify, bool password, bool anyChar, bool framed, int32_t caseChange);
// Applies this frame's keys to text; true when Enter ends a single-line edit.
bool UI_EditTextKeys(char16_t* text, int32_t capacity, bool multiLine, bool anyChar, int* caret, int32_t caseChange);
