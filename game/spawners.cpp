#include "game/spawners.h"

#include "game/baddies.h"

SpawnerTable spawnerTable;

void SPAWN_ClearAll() {
    BAD_ResetLevel();
    spawnerTable.count = 0;
}

Spawner* SPAWN_New(int32_t x, int32_t y) {
    spawnerTable.selected = nullptr;
    if (spawnerTable.count >= SPAWN_MAX) return nullptr;
    Spawner& s = spawnerTable.spawners[spawnerTable.count++];
    s = Spawner{};
    s.type = spawnerTable.currentType;
    s.x = x;
    s.y = y;
    spawnerTable.selected = &s;
    return &s;
}

// The spawn window, the level-end sequence and the on-screen count come with
// the baddies.
void SPAWN_Update() {}
