// Keyboard scancodes to the game's virtual-key numbers.
#pragma once
#include <cstdint>

namespace plat {
// SDL scancode (as an int) to a virtual key; 0 for keys the game has no number for.
uint32_t ScancodeToVirtualKey(int scancode);
}
