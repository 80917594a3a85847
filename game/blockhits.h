// What a ball or the ramming craft does to a block it touches.
#pragma once

struct GameObject;

// The hit callback of the collision for one block instance (source = Block).
void GAME_HitBlock(GameObject* instance);
