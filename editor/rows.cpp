#include "editor/rows.h"

#include <algorithm>

#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/scenery.h"
#include "game/spawners.h"

// What an insertion would push past the last row is dropped: blocks may only
// be linked inside the cell grid, and nothing else may stand outside the map.
// Decals move with the rows they lie on, as the grid does.
void EDT_InsertRows(int32_t row) {
    const int32_t r0 = row - (row % 4);

    for (int32_t i = 0; i < levelState.blockCount; ++i) {
        Block& b = blockPool[i];
        if (!b.shape || b.y <= r0) continue;
        if (b.y + 4 + blockShapes[b.shape].sizeY > MAP_HEIGHT)
            b.shape = 0;
        else
            b.y = (int16_t)(b.y + 4);
    }
    BLK_RebuildGrid();

    const int32_t existing = levelState.objectCount;
    for (int32_t i = 0; i < existing; ++i) {
        LevelObject& o = levelState.objects[i];
        if (o.y >= r0 + 1 && o.y <= r0 + 4) {
            if (levelState.objectCount < SCN_MAX_OBJECTS && o.y + 4 < MAP_HEIGHT) {
                LevelObject& copy = levelState.objects[levelState.objectCount++];
                copy.SCN_Copy(&o);
                copy.y += 4;
            }
        } else if (o.y > r0 + 4) {
            o.y += 4;
        }
    }
    // Objects pushed off the map go, and the ones after them close up.
    int32_t kept = 0;
    for (int32_t i = 0; i < levelState.objectCount; ++i)
        if (levelState.objects[i].y < MAP_HEIGHT) levelState.objects[kept++] = levelState.objects[i];
    levelState.objectCount = kept;
    levelState.selectedObject = nullptr;

    kept = 0;
    for (int32_t i = 0; i < levelState.markCount; ++i) {
        LevelMark m = levelState.marks[i];
        if (m.row > r0) m.row += 4;
        if (m.row < MAP_HEIGHT) levelState.marks[kept++] = m;
    }
    levelState.markCount = kept;
    levelState.currentMark = nullptr;

    kept = 0;
    for (int32_t i = 0; i < spawnerTable.count; ++i) {
        Spawner s = spawnerTable.spawners[i];
        if (s.y > r0) s.y += 4;
        if (s.y < MAP_HEIGHT) spawnerTable.spawners[kept++] = s;
    }
    spawnerTable.count = kept;
    spawnerTable.selected = nullptr;

    // Decals follow their squares: one past the band moves with the rows
    // after it, one reaching across the band's end grows by the band.
    const int32_t bandEnd = r0 + 4;
    kept = 0;
    for (int32_t i = 0; i < levelState.decalCount; ++i) {
        LevelDecal d = levelState.decals[i];
        if (d.y0 >= bandEnd) {
            d.y0 += 4;
            d.y1 += 4;
            if (d.y1 > MAP_HEIGHT - 1) continue;
        } else if (d.y1 > bandEnd) {
            d.y1 = std::min(d.y1 + 4, MAP_HEIGHT - 1);
        }
        levelState.decals[kept++] = d;
    }
    levelState.decalCount = kept;
    levelState.selectedDecal = nullptr;

    if (r0 + 4 <= MAP_HEIGHT - 1)
        for (int32_t y = MAP_HEIGHT - 1; y >= r0 + 4; --y)
            for (int32_t x = 0; x < MAP_WIDTH; ++x) mapGrid[y][x] = mapGrid[y - 4][x];
}
