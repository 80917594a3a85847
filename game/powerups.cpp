/*
 * Chooses, moves, draws and applies the collectables. PWR_InitChances has to run before drops are
 * chosen, because ChooseDropType subtracts the weights in powerUpTable from a number on a scale of
 * 100. PWR_Drop stores the chosen type in userI1 of a new object; PWR_Process reads it when it
 * first runs, then moves and draws the collectable frame by frame until it is collected, blocked
 * or left behind. Collect applies the effect and records the type and its time in gameState, where
 * GAME_Tick counts the time down.
 */
#include "game/powerups.h"

#include <cmath>

#include "audio/sound.h"
#include "core/timer.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "game/scenery.h"
#include "game/scores.h"
#include "render/flashes.h"
#include "render/materials.h"
#include "render/particles.h"

namespace {

// The drop weights as designed; PWR_InitChances turns them into percentages.
constexpr float dropWeights[POWERUP_TYPES] = {0, 70, 50, 30, 0, 0, 10, 10, 0, 10, 10, 5, 5, 5, 5, 5};

constexpr int32_t DIFFICULTY_EASY = 0;
constexpr int32_t DIFFICULTY_MEDIUM = 1;
constexpr int32_t DIFFICULTY_HARD = 2;

// The same directions that a new GameObject has at creation.
const Vect kForward(0, 1, 0);
const Vect kUp(0, 0, -1);

void StartEffect(const char* name, const Vect& at) { PFX_Start(PFX_Find(name), &at, &kForward, &kUp); }

// 500 or 1000 points.
int32_t SmallPoints() {
    // The cast cuts off the fraction, so a draw of 0.7 gives 1 and 1.3 gives 2. The limit below
    // catches a draw of exactly 2, which would otherwise become 3, the 5000 points.
    const int32_t type = 1 + int32_t(MATH_RandomFloat(0, 2));
    return type > POWERUP_1000 ? POWERUP_1000 : type;
}

// The help that deaths and low energy give: the first of these chances that
// succeeds decides the type; 0 when none does.
int32_t HelpType() {
    const GameState& g = gameState;
    const int32_t h = g.helpCounter;
    if (h >= 6 && h <= 14) {
        if (MATH_RandomChance(10)) return POWERUP_25POWER;
    } else if (h >= 16 && h <= 24) {
        if (MATH_RandomChance(10)) return POWERUP_25POWER;
        if (MATH_RandomChance(10)) return POWERUP_50POWER;
    } else if (h > 25) {
        if (MATH_RandomChance(10)) return POWERUP_25POWER;
        if (MATH_RandomChance(10)) return POWERUP_50POWER;
        if (MATH_RandomChance(10)) return POWERUP_ENERGYFREEZE;
    }
    // Independent of the death counter. Below 0.1 energy an easy or medium player who misses this
    // chance still gets the next one; a hard player gets help from energy here and nowhere else.
    if (g.energy < 0.1f && MATH_RandomChance(10))
        return g.difficulty == DIFFICULTY_HARD ? POWERUP_25POWER : POWERUP_50POWER;
    if (g.difficulty != DIFFICULTY_HARD && g.energy < 0.5f && MATH_RandomChance(5)) return POWERUP_25POWER;
    return POWERUP_NONE;
}

// Help comes first: it is returned past the cooldown and the replacements below, and it does not
// start a new cooldown.
int32_t ChooseDropType() {
    GameState& g = gameState;
    if (const int32_t help = HelpType()) return help;
    if (g.dropCooldown > 0.01f) return SmallPoints();

    float r = MATH_RandomFloat(0, 100);
    int32_t type = POWERUP_NONE;
    // Walks the percentages until the draw is used up. With r = 40, type 1 (32.6) leaves 7.4 and
    // type 2 (23.3) takes it below zero, so the drop is POWERUP_1000. A weight of 0 cannot use up
    // a positive rest, so such a type is passed over.
    for (int32_t t = 1; t < POWERUP_TYPES; t++) {
        r -= powerUpTable[t].dropWeight;
        if (r <= 0) {
            type = t;
            break;
        }
    }
    // Rounding in the percentages can leave a tiny rest after the last type; that draw becomes
    // points as well.
    if (type == POWERUP_NONE) return SmallPoints();

    if (type == POWERUP_SMARTBOMB && std::fabs(g.scrollTarget) < 0.1f) type = POWERUP_5000;
    if (type == POWERUP_SPEEDBURST && g.scrollTarget != 1.0f) type = POWERUP_500;
    if (type == POWERUP_50POWER && g.energy > 0.6f) type = POWERUP_25POWER;
    if (type == POWERUP_25POWER && g.energy > 0.8f) type = POWERUP_5000;

    // The nasty types become points for players who need the help.
    const int32_t h = g.helpCounter;
    // All five nasty types go here. The milder test below removes just the reversed steering and
    // the power drain, so a medium player from stage 10 on, with a help counter of at most 10, can
    // still meet the three speed and steering types.
    if (g.difficulty == DIFFICULTY_EASY || g.stage < 10 || h > 10) {
        switch (type) {
        case POWERUP_REVERSED: type = POWERUP_500; break;
        case POWERUP_SPEEDBURST: type = POWERUP_1000; break;
        case POWERUP_SLOWSTEER: type = POWERUP_500; break;
        case POWERUP_FASTSTEER: type = POWERUP_1000; break;
        case POWERUP_POWERDRAIN: type = POWERUP_5000; break;
        default: break;
        }
    }
    if (g.difficulty == DIFFICULTY_MEDIUM || h > 5) {
        if (type == POWERUP_REVERSED) type = POWERUP_500;
        if (type == POWERUP_POWERDRAIN) type = POWERUP_5000;
    }
    // Anything better or worse than points starts the cooldown, during which drops are small
    // points unless HelpType steps in. GAME_Tick counts it down in game time.
    if (type > POWERUP_5000) g.dropCooldown = MATH_RandomFloat(10, 10);
    return type;
}

// Runs once per collectable, since PWR_Process starts its collect timer straight after the call.
void Collect(GameObject* me, int32_t type) {
    GameState& g = gameState;
    switch (type) {
    case POWERUP_500:
    case POWERUP_1000:
    case POWERUP_5000: {
        static constexpr int32_t points[4] = {0, 500, 1000, 5000};
        SCORE_BeginPopup(1, 0.8f, 0.8f, 0.4f, 0.9f, 0);
        SCORE_SetPopupVelocity(Vect(0, 0, -1), 1.4f);
        SCORE_SetPopupFade(0.25f, 0.75f);
        SCORE_AddPoints(points[type], me->position);
        SCORE_EndPopup();
        SND_PlayNamed("SND_C_BONUSPOINTS");
        break;
    }
    case POWERUP_50POWER:
        GAME_AddEnergy(0.5f, true);
        SND_PlayNamed("SND_C_ENERGYUP");
        g.energyGainGlow = 4;
        break;
    case POWERUP_25POWER:
        GAME_AddEnergy(0.25f, true);
        SND_PlayNamed("SND_C_ENERGYUP");
        g.energyGainGlow = 2;
        break;
    case POWERUP_SMARTBOMB:
        PWR_SmartBomb();
        SND_PlayNamed("SND_C_SMARTBOMB");
        SND_PlayNamed("SND_EXPLORUMBLE");
        SND_PlayNamed("SND_EXPLORUMBLE", 17000.0f);
        break;
    case POWERUP_POWERDRAIN:
        // Can destroy the craft: 0.3 energy would fall to -0.2, which GAME_AddEnergy turns into 0
        // and an explosion. Exactly 0.5 leaves 0 and the craft survives.
        GAME_AddEnergy(-0.5f, true);
        SND_PlayNamed("SND_C_DEFAULT");
        break;
    default: SND_PlayNamed("SND_C_DEFAULT"); break;
    }
    // Points and energy show their name only while no timed power-up runs;
    // every other type replaces the running one.
    if (type >= POWERUP_CUTTHROUGH || g.activePowerUp <= POWERUP_25POWER) {
        // An instant type from POWERUP_CUTTHROUGH upward also ends a running timed one: a smart
        // bomb taken during cut-through leaves its own name for 1.5 seconds and no cut-through.
        g.activePowerUp = type;
        g.powerUpTime = powerUpTable[type].time;
    }
    StartEffect("PFX_COLLECTED", me->position);
}

// True when a sliding drop has run into the blocks of the cell under it.
bool InsideBlocks(const Vect& p) {
    // Rounds down instead of cutting off, so x = -0.3 becomes cell -1 and is rejected rather than
    // counted as cell 0.
    const int32_t cx = int32_t(std::floor(p.x)), cy = int32_t(std::floor(p.y));
    if (cx < 0 || cx >= MAP_WIDTH || cy < 0 || cy >= MAP_HEIGHT) return false;
    const BlockCell& cell = blockCells[cy][cx];
    // z points down, so the smaller z is the higher one: the drop is blocked when the point 0.4
    // above it lies higher than the z of the first block in the stack.
    return cell.count > 0 && cell.stack[0] && p.z - 0.4f < cell.stack[0]->z;
}

}  // namespace

// The second column holds raw weights with a sum of 215 until PWR_InitChances overwrites it. For
// the instant types the time of 1.5 seconds is just how long they stay active for the HUD; the
// timed ones last 10.
PowerUpRow powerUpTable[POWERUP_TYPES + 1] = {
    {"", 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"T_ING31", 70, 500, 1.5f, 0, 0, 0, 0.5f, 0.5f, 0.1f},
    {"T_ING32", 50, 1000, 1.5f, 0, 0.25f, 0, 0.5f, 0.5f, 0.1f},
    {"T_ING33", 30, 5000, 1.5f, 0, 0.5f, 0, 0.5f, 0.5f, 0.1f},
    {"T_ING34", 0, 50, 1.5f, 0, 0.75f, 0, 0.1f, 0.2f, 0.5f},
    {"T_ING35", 0, 25, 1.5f, 0, 0, 0.25f, 0.1f, 0.2f, 0.5f},
    {"T_ING36", 10, 0, 10, 1, 0.25f, 0.25f, 0.1f, 0.5f, 0.1f},
    {"T_ING37", 10, 0, 10, 1, 0.5f, 0.25f, 0.1f, 0.5f, 0.1f},
    {"T_ING38", 0, 0, 1.5f, 0, 0.75f, 0.25f, 0.1f, 0.5f, 0.1f},
    {"T_ING39", 10, 0, 10, 1, 0, 0.5f, 0.1f, 0.5f, 0.1f},
    {"T_ING40", 10, 0, 10, 1, 0.25f, 0.5f, 0.1f, 0.5f, 0.1f},
    {"T_ING41", 5, 0, 10, 1, 0.5f, 0.5f, 0.5f, 0.1f, 0},
    {"T_ING42", 5, 0, 10, 1, 0.75f, 0.5f, 0.5f, 0.1f, 0.5f},
    {"T_ING43", 5, 0, 10, 1, 0, 0.75f, 0.5f, 0, 0.5f},
    {"T_ING44", 5, 0, 10, 1, 0.25f, 0.75f, 0.5f, 0, 0.5f},
    {"T_ING45", 5, 50, 1.5f, 0, 0.5f, 0.75f, 0.7f, 0.1f, 0.1f},
    {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

void PWR_InitChances() {
    // GAME_StartLevel subtracts 5 from this row, so the level then starts at scroll row 0.
    gameState.checkpointRow = 5;
    gameState.checkpointStage = -1;
    float sum = 0;
    for (int32_t t = 1; t < POWERUP_TYPES; t++) sum += dropWeights[t];
    // Works from the constant weights, not from the table's own column: type 1 gets 70 / 215 * 100
    // = 32.6.
    for (int32_t t = 1; t < POWERUP_TYPES; t++) powerUpTable[t].dropWeight = dropWeights[t] / sum * 100.0f;
}

void PWR_Drop(Vect p) {
    // A block breaking close to the craft, or during a boss fight, drops nothing.
    if (p.y < levelState.scrollRow + 4 || baddieState.bossActive) return;
    GameObject* obj = OBJ_New(PWR_Process, nullptr);
    // Moves x down to the middle of a cell: 7.5 stays 7.5, while 7.3 becomes 6.5.
    obj->position = Vect(std::trunc(p.x - 0.5f) + 0.5f, p.y, p.z);
    obj->userI2 = 0;
    obj->userI1 = ChooseDropType();
}

void PWR_Process() {
    GameObject* me = objectLists.current;
    const int32_t type = me->userI1;
    // A type outside the table (a bad capsule row) makes nothing.
    if (type <= POWERUP_NONE || type >= POWERUP_TYPES) OBJ_Kill(nullptr);
    // OBJ_Kill(nullptr) ends the process, so this line sees types 1 to 15 and the index stays
    // inside the table.
    const PowerUpRow& row = powerUpTable[type];
    const float startY = me->position.y;
    // 0 means not started; a started timer runs from 1 down to 0. Each is started only while both
    // are 0, so a collectable is either collected or expired, not both.
    float collectTimer = 0, expireTimer = 0;

    for (;;) {
        me = objectLists.current;
        const float dt = frameTimer.gameDt;
        // Shrinking away after being collected, or after running into something.
        if (collectTimer != 0 || expireTimer != 0) {
            float& timer = collectTimer != 0 ? collectTimer : expireTimer;
            // A collected item shrinks away in 0.4 seconds of game time, an expired one in 0.2.
            timer -= dt / (collectTimer != 0 ? 0.4f : 0.2f);
            // Ends the process before a finished timer could be taken for one that has not
            // started.
            if (timer <= 0) OBJ_Kill(nullptr);
            me->scale = Vect(timer, timer, timer);
        }

        GameObject* craft = gameState.craft;
        if (collectTimer == 0 && expireTimer == 0 && craft && (me->position - craft->position).Length() < 1.35f) {
            Collect(me, type);
            collectTimer = 1;
        }

        Vect& p = me->position;
        if (me->userI2 == 1) {
            // On the blocks: settles onto the highest surface, falls as the blocks below go.
            const float target = BLK_SurfaceHeight(p.x, p.y) - 0.4f;
            // Adding to z lowers the item, at 3 units per second. The limit holds it 0.4 above the
            // surface and also lifts it at once if the surface is higher.
            p.z += 3 * dt;
            if (p.z > target) p.z = target;
        } else {
            p.y -= 2 * dt;  // slides toward the player
            p.z = MAP_GetHeight(p.x, p.y) - 0.4f;
            // Collisions count only after more than one unit of sliding, so whatever stands around
            // the starting point cannot end the drop immediately.
            if (collectTimer == 0 && expireTimer == 0 && p.y < startY - 1) {
                Vect push(0, 0, 0);
                if (SCN_Collide(&p, &push, 0.1f, nullptr, nullptr, false) || InsideBlocks(p)) expireTimer = 1;
            }
        }
        if (p.x < -10 || p.x > 40 || p.y < levelState.scrollRow - 4) OBJ_Kill(nullptr);

        const float s = me->scale.x;
        FX_DrawGlare(&p, 3 /* bottom right of the atlas */, row.r, row.g, row.b, MATH_RandomFloat(1.5f, 0.5f) * s, 0.5f);
        FX_DrawGlare(&p, 2 /* bottom left */, row.r, row.g, row.b, MATH_RandomFloat(1, 0.6f) * s, 0.3f);
        // Selects the picture for the custom sprite drawn next, so it has to come before that
        // call. A picture covers a quarter of the sheet in each direction.
        FX_SetCustomGlare(MTL_Find("MTL_POWERUPS"), row.u, row.v, row.u + 0.25f, row.v + 0.25f);
        FX_DrawGlare(&p, 4 /* the custom sprite */, 0.8f * row.r + 0.4f, 0.8f * row.g + 0.4f, 0.8f * row.b + 0.4f, 0.5f * s,
                     0.4f);

        me->InvalidateMatrices();
        OBJ_Wait(1);
    }
}

// Without a craft the two explosions are left out, but the flash and the destruction still happen.
void PWR_SmartBomb() {
    if (GameObject* craft = gameState.craft) {
        Vect at;
        StartEffect("PFX_BADDIESEXPLO_BIG", *OBJ_PointTowardCamera(&at, craft, 6));
        StartEffect("PFX_BADDIESEXPLO_BIG", *OBJ_PointTowardCamera(&at, craft, 3));
    }
    FX_Flash(7);
    BLK_SmartBomb();
    BAD_DestroyAll();
}
