// The static table of the 50 stages of the world map.
#pragma once
#include <cstdint>

inline constexpr int32_t STAGE_COUNT = 50;

struct StageInfo {
    const char* cityTextId;     // language key of the city's name
    const char* levelCid;       // level name; the archive entry is "LEV_" + this
    float mapX, mapY;           // point in pixels of the 512 x 256 map picture
    float population;           // millions; 0 = no figure
    int32_t permanentBombable;  // low byte non-zero: the smart bomb also takes permanent blocks
    const char* stageTextId;    // language key of the stage's description
};

// 50 stages, then one row of zeros that ends the table.
extern const StageInfo stageInfo[STAGE_COUNT + 1];
