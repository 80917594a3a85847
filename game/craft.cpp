#include "game/craft.h"

#include "game/objects.h"

void CRAFT_Process() {
    for (;;) OBJ_Wait(1);
}

void CRAFT_RingProcess() {
    for (;;) OBJ_Wait(1);
}

void CRAFT_RamBlock(GameObject* instance) { (void)instance; }
