/*
 * Decides what becomes of a block when a ball or the ramming craft touches it. GAME_HitBlock takes
 * the block from the collision instance, drops hits that must not count, then either moves a
 * breakable block on to a more damaged type or removes it for points. A strong ball also takes
 * adjoining blocks along, found through the cell stacks in blockCells. Here z grows downward, so a
 * smaller z is higher up.
 */
#include "game/blockhits.h"

#include <cmath>

#include "audio/sound.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "game/scores.h"
#include "game/sfx.h"
#include "render/particles.h"

namespace {

void Sound(const char* cid) { SFX_Play(SND_GetSampleID(cid)); }

// The first block left on a cell, or null; cells outside the grid have none,
// so a chain at the edge of the map never reaches round to the next row.
Block* FirstBlockOf(int32_t x, int32_t y) {
    if (x < 0 || x >= MAP_WIDTH || y < 0 || y >= MAP_HEIGHT) return nullptr;
    const BlockCell& c = blockCells[y][x];
    return c.count > 0 ? c.stack[0] : nullptr;
}

// Breaks a neighbour taken along by a strong hit: points, no effects.
void ChainBreak(Block* n, float z, float maxDz, int32_t points) {
    if (!n || n->shape == 0 || n->type == BLK_TYPE_PERM) return;
    if (!(std::fabs(n->z - z) < maxDz)) return;
    Vect centre;
    BLK_GetCentre(&centre, n);
    SCORE_AddPoints(points, centre);
    BLK_Destroy(n);
}

// Runs before the type is looked at, so a block that only cracks shows the effect too.
void Explode(const Block* b) {
    const BlockShape& shape = blockShapes[b->shape];
    Vect centre;
    BLK_GetCentre(&centre, b);
    GameObject at{};
    at.position = centre;
    const Vect dir(0, 1, 0), up(0, 0, -1);
    Vect p;
    if (shape.big > 0) {
        OBJ_PointTowardCamera(&p, &at, 1.5f);
        PFX_Start(PFX_Find("PFX_BLOCKEXPLO_BIG"), &p, &dir, &up);
        SND_PlayNamed("SND_EXPLORUMBLE");
    } else {
        OBJ_PointTowardCamera(&p, &at, 0.3f);
        PFX_Start(PFX_Find("PFX_BLOCKEXPLO_SM"), &p, &dir, &up);
    }
}

// A recycling block ahead of the scroll sends its replacement down from 8
// units above. With the block pool used up it breaks without one.
void Recycle(const Block* b) {
    if (!(levelState.scrollRow < (float)b->y)) return;
    Block* n = BLK_Alloc();
    if (!n) return;
    n->type = BLK_TYPE_RECY;
    n->shape = (int16_t)BLK_RandomAlt(b->shape);
    n->x = b->x;
    n->y = b->y;
    n->colour = b->colour;
    n->z = b->z - 8;
    // Only a starting value: the BLK_Destroy call that follows in GAME_HitBlock settles the rows
    // around and gives the replacement its real restZ, towards which BLK_Update then lowers it.
    n->restZ = b->z - 8;
    n->hitLock = 0;
    BLK_Link(n);
    // Balances the old block, which BLK_Destroy is about to add to blocksDestroyed.
    levelState.blocksDestructible += 1;
}

}  // namespace

void GAME_HitBlock(GameObject* instance) {
    GameState& G = gameState;
    G.blockHit = 1;
    Block* B = instance ? (Block*)instance->source : nullptr;
    // A block broken earlier in this frame takes no further hits.
    if (!B || B->shape == 0) return;
    if (B->hitLock > 0) return;
    if (B->type == BLK_TYPE_PERM) {
        Sound("SND_B_METAL");
        return;
    }
    const bool ram = G.ramming != 0;
    const float p = (!ram && G.hittingBall) ? G.hittingBall->userF1 : 0.0f;

    Explode(B);
    switch (B->type) {
    case BLK_TYPE_NORM:
        Sound("SND_B_NORMAL");
        break;
    case BLK_TYPE_BRKA:
        if (ram || p > 0.66f) {
            Sound("SND_B_SHATTERED");
            break;
        }
        Sound("SND_B_SHATTER");
        // At p = 0.5 the block skips B and becomes C; at 0.2 it becomes B. The short lock keeps a
        // contact lasting several frames from using up the next stage at once.
        B->type = p > 0.33f ? BLK_TYPE_BRKC : BLK_TYPE_BRKB;
        B->hitLock = 0.1f;
        return;
    case BLK_TYPE_BRKB:
        Sound("SND_B_SHATTER");
        if (ram || p > 0.33f) {
            Sound("SND_B_SHATTERED");
            break;
        }
        B->type = BLK_TYPE_BRKC;
        B->hitLock = 0.1f;
        return;
    case BLK_TYPE_BRKC:
        Sound("SND_B_SHATTERED");
        break;
    case BLK_TYPE_RECY:
        Sound("SND_B_RECYCLE");
        Recycle(B);
        break;
    default:
        break;
    }

    // The block breaks.
    Vect centre;
    BLK_GetCentre(&centre, B);
    if (!ram && MATH_RandomChance(30)) PWR_Drop(centre);
    int32_t b = 10;
    if (!ram) {
        // With p = 0.5, b is 20 and c is 20 at difficulty 0 or 40 at difficulty 1. The whole
        // division by 5 makes steps: b = 12 counts as 2, so 10 points.
        b = (int32_t)(p * 40);
        if (b < 5) b = 5;
        if (b > 25) b = 25;
    }
    const int32_t c = (G.difficulty + 1) * 5 * (b / 5);
    SCORE_BeginPopup(1, 0.2f, 0.3f, 0.8f, 0.6f, 0);
    const float dx = MATH_RandomFloat(-0.5f, 1);
    const float dz = MATH_RandomFloat(-0.5f, 1);
    SCORE_SetPopupVelocity(Vect(dx, 0, dz), 1.4f);
    SCORE_SetPopupFade(0.25f, 0.75f);
    SCORE_AddPoints(B->type == BLK_TYPE_NORM ? c : 2 * c, centre);
    const int32_t type = B->type;
    const float z = B->z;
    const int32_t x = B->x, y = B->y;
    BLK_Destroy(B);
    if (!ram) {
        // The broken block has left the stack, so its cell now yields the next one, if any. A
        // recycling block is left out because its replacement may already stand in that cell.
        if (type != BLK_TYPE_RECY && p > 0.33f) ChainBreak(FirstBlockOf(x, y), z, 1.5f, c);
        if (p > 0.66f) {
            ChainBreak(FirstBlockOf(x - 1, y), z, 0.5f, c);
            ChainBreak(FirstBlockOf(x, y - 1), z, 0.5f, c);
            ChainBreak(FirstBlockOf(x, y), z, 0.5f, c);
            ChainBreak(FirstBlockOf(x, y + 1), z, 0.5f, c);
            ChainBreak(FirstBlockOf(x + 1, y), z, 0.5f, c);
        }
    }
    SCORE_EndPopup();
}
