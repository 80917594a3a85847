// A flat empty level with a craft, for the baddie and spawner tests: the
// scheduler, the rules record, the baddie state and the frame timer are reset,
// and frames of a fixed game time step are run by hand.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/timer.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "game/spawners.h"
#include "render/camera.h"
#include "render/meshes.h"
#include "render/puppets.h"
#include "ui/modes.h"

namespace baddie_test {

inline void IdleProcess() {
    for (;;) OBJ_Wait(1);
}

class BaddieWorld : public ::testing::Test {
public:
    void SetUp() override {
        OBJ_Init();
        // No meshes or animations: a baddie type left holding an earlier
        // test's mesh would wait on animations that no frame here runs.
        MESH_Init();
        PAN_Init();
        BAD_LoadMeshes();
        MAP_Clear();
        BLK_ClearAll();
        gameState = GameState{};
        modeState = ModeState{};  // the level end asks the modes for the stage screen
        camera = Camera{};        // balls turn at the top of its screen
        baddieState = BaddieState{};
        spawnerTable = SpawnerTable{};
        for (GameObject*& slot : liveBaddies) slot = nullptr;
        BAD_ResetLevel();
        levelState.scrollRow = 0;
        frameTimer.gameDt = 0.01f;
        frameTimer.gameTime = 0;
        craft = OBJ_New(IdleProcess);
        craft->position = Vect(15, 2, 0);
        gameState.craft = craft;
    }
    // Every object is killed and deleted, so no process stack outlives the test.
    void TearDown() override {
        for (GameObject* o = objectLists.mainList.next; o != &objectLists.mainList; o = o->next) OBJ_Kill(o);
        for (int i = 0; i < 5; ++i) OBJ_RunAll(false);
        for (GameObject*& slot : liveBaddies) slot = nullptr;
    }

    // One frame: the processes, then the spawner pass.
    void Frame() {
        OBJ_RunAll(false);
        SPAWN_Update();
        frameTimer.gameTime += frameTimer.gameDt;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // A baddie of the named type created as a spawner would, without a spawner.
    GameObject* Baddie(const char* type, Vect at, bool inSlot = true) {
        GameObject* b = OBJ_New(BAD_Process);
        b->userI1 = BAD_FindType(type);
        b->position = at;
        const float k = baddieTypes[b->userI1].scale;
        b->scale = Vect(k, k, k);
        if (inSlot) liveBaddies[BAD_FreeSlot()] = b;
        return b;
    }

    static int CountOf(ObjectProcess fn) {
        int n = 0;
        for (GameObject* o = objectLists.mainList.next; o != &objectLists.mainList; o = o->next)
            if (o->process == fn && o->state != OBJSTATE_DYING) ++n;
        return n;
    }

    // Bullets fired since the last call (each is marked once it was counted).
    static int NewShots() {
        int n = 0;
        for (GameObject* o = objectLists.mainList.next; o != &objectLists.mainList; o = o->next)
            if (o->process == BAD_BulletProcess && o->userI2 == 0) {
                o->userI2 = 1;
                ++n;
            }
        return n;
    }

    GameObject* craft = nullptr;
};

}  // namespace baddie_test
