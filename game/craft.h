// The player's craft: steering, screen limits, collision, crashes, the terrain
// hover and bank, starting balls, and its rings, glow and flames.
#pragma once

struct GameObject;

void CRAFT_Process();
void CRAFT_RingProcess();
// The craft's block callback while ramming.
void CRAFT_RamBlock(GameObject* instance);
