/*
 * Turns the level's spawner records into live objects and lets the editor change those records.
 * SPAWN_Update runs the level-end sequence and then either fires the spawners near the scroll row
 * or, in the editor, draws previews and handles selection. SPAWN_Trigger gives each baddie a
 * pointer to its record, and SPAWN_FollowPath moves the current object along a record's path. The
 * editing functions share spawnerTable.selected and selectedPoint. Path points are offsets from
 * the spawner, and point 0 stands for its own cell, so a selectedPoint of 0 means that no point is
 * selected.
 */
#include "game/spawners.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <strings.h>

#include "core/timer.h"
#include "editor/editor.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "core/input.h"
#include "game/picking.h"
#include "render/camera.h"
#include "render/fades.h"
#include "render/lines.h"
#include "render/materials.h"
#include "render/meshes.h"
#include "ui/widgets.h"

SpawnerTable spawnerTable;

namespace {

// Segments shorter than this have no direction: path following passes over them.
constexpr float kMinSegment = 1e-6f;

bool HasPrefix(const char* name, const char* prefix) {
    return name && strncasecmp(name, prefix, std::strlen(prefix)) == 0;
}

// Where a spawner puts what it creates: the cell centre on the surface for
// types that do not follow the ground, else the cell corner on the terrain.
Vect StartPosition(const Spawner& sp, const BaddieType& T) {
    if (T.noGroundFollow) {
        const float x = (float)sp.x + 0.5f, y = (float)sp.y + 0.5f;
        return Vect(x, y, BLK_SurfaceHeight(x, y));
    }
    return Vect((float)sp.x, (float)sp.y, MAP_GetHeight((float)sp.x, (float)sp.y));
}

void RunLevelEnd(float dt) {
    BaddieState& b = baddieState;
    if (b.levelEndTimer > 0.01f) {
        float t = b.levelEndTimer - dt / 6.0f;
        // Slows the scrolling to a stop: t = 1 gives 1, 0.85 gives 0.5, and from 0.7 down the
        // target is 0.
        const float target = (t - 0.7f) / 0.3f;
        gameState.scrollTarget = target > 0 ? target : 0;
        // Both ramps start at t = 0.8; the first reaches 1 at t = 0.5, while the second keeps
        // climbing until t nears 0.
        float a = 1 - (t - 0.5f) / 0.3f, e = 1 - t / 0.8f;
        b.endRampA = a < 0 ? 0 : a > 1 ? 1 : a;
        b.endRampB = e < 0 ? 0 : e > 1 ? 1 : e;
        if (t < 0.15f) FADE_SetLevel(t / 0.15f);
        if (t <= 0.01f) {
            // Parking the timer at exactly 0.01 fails the test at the top, so this closing step
            // runs once and later calls go on to the retry below.
            t = 0.01f;
            b.levelEndDone = LEV_Complete() ? 2 : 1;
            FADE_Start(0, 1, 1);
        }
        b.levelEndTimer = t;
        return;
    }
    // The stage-complete request is repeated until it is taken: a pause or a
    // lost focus at the very end must not leave a level that never ends.
    if (b.levelEndDone == 1 && LEV_Complete()) b.levelEndDone = 2;
}

// Counts live baddies strictly between 2 and 12 rows ahead of the scroll row; empty slots are null
// and skipped.
void CountOnScreen(float s) {
    int32_t n = 0;
    for (GameObject* b : liveBaddies)
        if (b && b->position.y > s + 2 && b->position.y < s + 12) ++n;
    baddieState.onScreen = n;
}

void FireSpawners(float s) {
    for (int32_t i = 0; i < spawnerTable.count && i < SPAWN_MAX; ++i) {
        Spawner& sp = spawnerTable.spawners[i];
        if (sp.spawned || sp.type <= 0 || sp.type >= BAD_TYPE_COUNT) continue;
        const float y = (float)sp.y;
        // At scroll row 40 the rows 37 to 63 qualify. A spawner passed over here or below stays
        // unspawned and is tested again next frame.
        if (!(y > s - 4 && y < s + 24)) continue;
        const char* name = baddieTypes[sp.type].name;
        if (HasPrefix(name, "BOT")) {
            // Together with the window above this leaves a band one row wide behind the view: row
            // 36 fires while the scroll row is between 39 and 40, and only when scrolling forward.
            if (!(gameState.scrollTarget > 0 && y < s - 3)) continue;
        } else if (HasPrefix(name, "REV")) {
            // These wait until the level scrolls backwards; with a scroll target of 0 neither
            // prefix fires.
            if (!(gameState.scrollTarget < 0)) continue;
        }
        SPAWN_Trigger(&sp);
    }
}

// The editor's preview objects: records outside any list, set up like new
// objects, one per spawner shown this frame.
GameObject g_previews[SPAWN_MAX_PREVIEWS];

// A preview slot goes to a different spawner from frame to frame, so everything from its last use
// is cleared before it is filled.
void ResetPreview(GameObject& p) {
    p = GameObject{};
    p.forward = Vect(0, 1, 0);
    p.up = Vect(0, 0, -1);
    p.scale = Vect(1, 1, 1);
    p.colour = Colour(128, 128, 128, 255);
}

// A path segment 0.2 above the terrain at both ends.
void PathSegment(float ax, float ay, float bx, float by) {
    // Up is negative z, so subtracting lifts the line.
    const Vect a(ax, ay, MAP_GetHeight(ax, ay) - 0.2f), b(bx, by, MAP_GetHeight(bx, by) - 0.2f);
    LINE_DrawSegment(&a, &b);
}

void EditorPass(float s) {
    SpawnerTable& T = spawnerTable;
    const bool baddiesMode = editorState.mode == EDITOR_BADDIES;
    // A click that a widget has taken must not change the selection in the level behind it.
    const bool click = inputState.leftClicked && !widgetState.mouseTakenLastFrame;
    // Clearing before the picking loop makes a click on empty ground deselect.
    if (!baddiesMode || click) {
        T.selected = nullptr;
        T.selectedPoint = 0;
    }
    // Alternates every third of a second: at 0.4 s the value is 1 and the selected preview shows,
    // at 0.7 s it is 2 and the preview is hidden.
    const bool blinkOn = ((int32_t)(3 * frameTimer.gameTime)) % 2 == 1;
    Spawner* picked = nullptr;
    float pickedDepth = 1e30f;
    T.previewsUsed = 0;
    for (int32_t i = 0; i < T.count && i < SPAWN_MAX && T.previewsUsed < SPAWN_MAX_PREVIEWS; ++i) {
        Spawner& sp = T.spawners[i];
        if (sp.type <= 0 || sp.type >= BAD_TYPE_COUNT) continue;
        const float y = (float)sp.y;
        // The selected spawner gets a preview even out of view, the others only from just behind
        // the scroll row to 18 rows ahead.
        if (&sp != T.selected && !(y > s - 2 && y < s + 18)) continue;
        const BaddieType& type = baddieTypes[sp.type];
        GameObject& p = g_previews[T.previewsUsed++];
        ResetPreview(p);
        objectLists.current = &p;
        p.mesh = type.meshId;
        p.position = StartPosition(sp, type);
        MATH_YawBasis(&p.forward, &p.up, sp.rotation * MATH_TWO_PI);
        const float k = type.scale * sp.scale;
        p.scale = Vect(k, k, k);
        if (&sp != T.selected || blinkOn) MESH_Draw(p.mesh);
        if (baddiesMode && click && PICK_PointInObject(inputState.mouseX, inputState.mouseY, &p)) {
            const float depth = (p.position - camera.position).Length();
            // Of several previews under the pointer the one nearest to the camera wins.
            if (depth < pickedDepth) {
                pickedDepth = depth;
                picked = &sp;
            }
        }
    }
    if (picked) {
        T.selected = picked;
        T.selectedPoint = 0;
    }

    if (Spawner* sp = T.selected) {
        LINE_SetColour(0.5f, 0.5f, 0.5f);
        LINE_SetMaterial(MTL_Find("MTL_PATHLINE"), LINE_TEX_STRETCH);
        LINE_SetWidth(0.2f);
        // Draws the legs between neighbouring points; the closing leg of a looping path is not
        // drawn.
        for (int32_t i = 0; i + 1 < sp->pointCount && i + 1 < SPAWN_MAX_POINTS; ++i)
            PathSegment((float)(sp->x + sp->points[i].dx), (float)(sp->y + sp->points[i].dy),
                        (float)(sp->x + sp->points[i + 1].dx), (float)(sp->y + sp->points[i + 1].dy));
        const int32_t k = T.selectedPoint;
        if (k > 0 && k < sp->pointCount) {
            LINE_SetWidth(0.1f);
            const float px = (float)(sp->x + sp->points[k].dx), py = (float)(sp->y + sp->points[k].dy);
            // Marks the selected point with four short diagonals, which form a cross one cell
            // wide.
            for (float dx : {-0.5f, 0.5f})
                for (float dy : {-0.5f, 0.5f}) PathSegment(px, py, px + dx, py + dy);
        }
    }

    objectLists.current = nullptr;
    Spawner* sp = T.selected;
    if (!sp) return;
    if (inputState.pressed[(int)'G']) T.currentType = sp->type;
    if (inputState.pressed[0x2E]) {
        // The key removes the selected path point if there is one, else the whole spawner.
        const int32_t k = T.selectedPoint;
        if (k > 0 && k < sp->pointCount) {
            for (int32_t i = k; i + 1 < sp->pointCount; ++i) sp->points[i] = sp->points[i + 1];
            // A lone remaining point would be the spawner's own cell, which makes no path, so the
            // count drops to 0, meaning no path.
            if (--sp->pointCount < 2) sp->pointCount = 0;
            T.selectedPoint = 0;
        } else {
            SPAWN_Delete(sp);
        }
    }
}

}  // namespace

void SPAWN_ClearAll() {
    BAD_ResetLevel();
    spawnerTable.count = 0;
}

Spawner* SPAWN_New(int32_t x, int32_t y) {
    // Deselects before the limit check, so a full table returns null with nothing selected.
    spawnerTable.selected = nullptr;
    if (spawnerTable.count >= SPAWN_MAX) return nullptr;
    Spawner& s = spawnerTable.spawners[spawnerTable.count++];
    // The slot may still hold a deleted spawner's data, so it goes back to the defaults first.
    s = Spawner{};
    s.type = spawnerTable.currentType;
    s.x = x;
    s.y = y;
    spawnerTable.selected = &s;
    return &s;
}

void SPAWN_Update() {
    const float dt = frameTimer.gameDt;
    const float s = levelState.scrollRow;
    baddieState.startGrace -= dt;
    baddieState.bossInvulnerable -= dt;
    // Runs before the spawners fire, because it can change the scroll target that they test.
    RunLevelEnd(dt);
    CountOnScreen(s);
    if (!editorState.active)
        FireSpawners(s);
    else
        EditorPass(s);
}

void SPAWN_Trigger(Spawner* sp) {
    // Marked before any check, so a spawner that ends up creating nothing is not tried again each
    // frame.
    sp->spawned = 1;
    if (sp->type <= 0 || sp->type >= BAD_TYPE_COUNT || !baddieTypes[sp->type].name) return;
    const BaddieType& T = baddieTypes[sp->type];
    // For the checkpoint test below: at scroll row 40 a baddie in row 58 is dropped and one in row
    // 59 appears. In forward scrolling a spawner normally fires near s + 24, so this affects those
    // already close at the restart.
    const float s = levelState.scrollRow;

    // Capsules return early: they ignore count and the checkpoint test, and take no slot in
    // liveBaddies.
    if (T.kind == BADDIE_CAPSULE) {
        GameObject* capsule = OBJ_New(PWR_Process);
        capsule->position = StartPosition(*sp, T);
        capsule->userI1 = T.score;
        // On hard this capsule carries the value of the 25 type instead of its own.
        if (gameState.difficulty == 2 && sp->type == BAD_FindType("C_50Power"))
            capsule->userI1 = baddieTypes[BAD_FindType("C_25Power")].score;
        capsule->userI2 = 1;
        return;
    }

    // After a restart from a checkpoint, baddies that would appear right on top
    // of the craft are dropped. Turrets stay; so do the boss (the level could
    // never end without it) and the baddies that come in from behind (they
    // can never be that far ahead).
    if (T.kind != BADDIE_TURRET && T.kind != BADDIE_BOSS && !HasPrefix(T.name, "BOT") &&
        gameState.checkpointRow > 8 && !((float)sp->y > s + 18))
        return;

    for (int32_t i = 0; i < sp->count; ++i) {
        // The slot is looked up before the object is created, so no baddie exists outside
        // liveBaddies; without a free slot that member of the group is left out.
        const int32_t slot = BAD_FreeSlot();
        if (slot < 0) continue;
        GameObject* b = OBJ_New(BAD_Process);
        b->source = sp;
        b->userI1 = sp->type;
        // All members start at the same place and differ in this value: with both scales at 1 and
        // a spacing of 0.5, they get 0, 1.5, 3 and so on.
        b->userF2 = T.scale * sp->scale * 3.0f * (float)i * T.spacing;
        b->position = StartPosition(*sp, T);
        MATH_YawBasis(&b->forward, &b->up, sp->rotation * MATH_TWO_PI);
        const float k = T.scale * sp->scale;
        b->scale = Vect(k, k, k);
        baddieState.spawned++;
        liveBaddies[slot] = b;
    }
}

// Advances distance along the path and eases the current object toward that point. True means that
// the end of an open path was reached; position and direction are then left as they were. False
// also covers having no path or no current object.
bool SPAWN_FollowPath(Spawner* sp, float speed, float smoothing, float* distance, Vect* direction, float offsetX,
                      float offsetY) {
    GameObject* obj = objectLists.current;
    const int32_t n = sp->pointCount < SPAWN_MAX_POINTS ? sp->pointCount : SPAWN_MAX_POINTS;
    if (!obj || n <= 0) return false;
    const float dt = frameTimer.gameDt;
    // Each point's length belongs to the leg that starts at it, so the last point's length is that
    // of the closing leg; a short enough one makes the path a loop.
    const bool loop = sp->points[n - 1].length < SPAWN_LOOP_LENGTH;
    *distance += speed * dt;
    float r = *distance;
    int32_t k = 0;
    // Uses up whole legs until the rest falls inside one: with lengths 4 and 3 on a loop, distance
    // 5 leaves r = 1 on the second leg, a third of the way along.
    while (sp->points[k].length < r) {
        r -= sp->points[k].length;
        ++k;
        if (!loop) {
            if (k >= n - 1) return true;
        } else if (k >= n) {
            // Past the closing leg the walk restarts at point 0, and distance keeps just the
            // remainder, so it does not grow with each lap.
            k = 0;
            *distance = r;
            break;
        }
    }
    const PathPoint& A = sp->points[k];
    // From the last point the leg leads back to point 0.
    const PathPoint& B = sp->points[k + 1 < n ? k + 1 : 0];
    // A segment without length (a one-point path, or two equal points in a
    // row) holds the object at its start instead of dividing by zero.
    const float f = A.length > kMinSegment ? r / A.length : 0.0f;
    Vect dir((float)(B.dx - A.dx), (float)(B.dy - A.dy), 0);
    dir.Normalise();
    *direction = dir;
    const float tx = (float)sp->x + offsetX + (float)A.dx + (float)(B.dx - A.dx) * f;
    const float ty = (float)sp->y + offsetY + (float)A.dy + (float)(B.dy - A.dy) * f;
    // Covers a share of the remaining gap: dt 0.02 with smoothing 0.2 closes a tenth of it, and
    // smoothing 0 lands on the target at once. The height is not changed here.
    const float ease = smoothing > 0 ? dt / smoothing : 1.0f;
    obj->position.x += (tx - obj->position.x) * ease;
    obj->position.y += (ty - obj->position.y) * ease;
    return false;
}

Spawner* SPAWN_Copy(int32_t x, int32_t y) {
    Spawner* from = spawnerTable.selected;
    // Unlike SPAWN_New, a failed copy keeps the current selection.
    if (!from || spawnerTable.count >= SPAWN_MAX) return nullptr;
    Spawner& s = spawnerTable.spawners[spawnerTable.count++];
    // The path comes along and shifts with the copy, as its points are relative: a point with dx 3
    // lies at x 13 for a spawner at 10 and at x 23 for a copy at 20.
    s = *from;
    s.x = x;
    s.y = y;
    // The original may have fired already; the copy has to be able to fire itself.
    s.spawned = 0;
    spawnerTable.selected = &s;
    spawnerTable.selectedPoint = 0;
    return &s;
}

void SPAWN_Delete(Spawner* spawner) {
    const int32_t i = (int32_t)(spawner - spawnerTable.spawners);
    // A pointer outside the used part of the table is ignored.
    if (i < 0 || i >= spawnerTable.count) return;
    // Closes the gap and keeps the order. Pointers to the deleted or a later slot now refer to
    // another record, which is why the selection is dropped.
    for (int32_t k = i; k + 1 < spawnerTable.count; ++k) spawnerTable.spawners[k] = spawnerTable.spawners[k + 1];
    spawnerTable.count--;
    spawnerTable.selected = nullptr;
    spawnerTable.selectedPoint = 0;
}

void SPAWN_AddPathPoint(int32_t x, int32_t y) {
    Spawner* sp = spawnerTable.selected;
    if (!sp || sp->pointCount >= SPAWN_MAX_POINTS) return;
    // The first added point also creates point 0 on the spawner's cell, so one click already makes
    // a path of two points.
    if (sp->pointCount == 0) {
        sp->points[0] = PathPoint{};
        sp->pointCount = 1;
    }
    if (sp->pointCount >= SPAWN_MAX_POINTS) return;
    PathPoint p;
    p.dx = (int16_t)(x - sp->x);
    p.dy = (int16_t)(y - sp->y);
    int32_t& sel = spawnerTable.selectedPoint;
    // With no point selected the new one goes to the end.
    if (sel <= 0 || sel >= sp->pointCount) {
        sp->points[sp->pointCount++] = p;
        return;
    }
    // Inserting on a cell that already has a point does nothing.
    for (int32_t i = 0; i < sp->pointCount; ++i)
        if (sp->points[i].dx == p.dx && sp->points[i].dy == p.dy) return;
    // Shifts from the end down so that nothing is overwritten: with point 1 selected, points 2 and
    // 3 move to 3 and 4 and the new one becomes 2.
    for (int32_t i = sp->pointCount; i > sel + 1; --i) sp->points[i] = sp->points[i - 1];
    sp->points[sel + 1] = p;
    sp->pointCount++;
    // Selecting the new point lets the next insertion carry on from it.
    sel = sel + 1;
}

int32_t SPAWN_PickPathPoint(int32_t x, int32_t y) {
    Spawner* sp = spawnerTable.selected;
    if (!sp) return 0;
    const int32_t dx = x - sp->x, dy = y - sp->y;
    // Starts at 1 because point 0 stays on the spawner and can be neither picked nor moved.
    for (int32_t i = 1; i < sp->pointCount; ++i) {
        if (sp->points[i].dx == dx && sp->points[i].dy == dy) {
            spawnerTable.selectedPoint = i;
            return i;
        }
    }
    // A click on a free cell moves the selected point there. The result is 0 in this case too, so
    // 0 does not mean that nothing changed.
    const int32_t sel = spawnerTable.selectedPoint;
    if (sel > 0 && sel < sp->pointCount) {
        sp->points[sel].dx = (int16_t)dx;
        sp->points[sel].dy = (int16_t)dy;
    }
    return 0;
}

void SPAWN_EditorPanel(float x, float* y, float buttonOffset, float rowStep, float step) {
    SpawnerTable& T = spawnerTable;
    // Named types are expected in one run from index 1; the first one without a name ends the
    // range.
    int32_t last = 1;
    while (last + 1 < BAD_TYPE_COUNT && baddieTypes[last + 1].name) ++last;
    if (T.currentType < 1 || T.currentType > last) T.currentType = 1;
    UI_Label(baddieTypes[T.currentType].name, x, *y);
    int32_t pressed = 0;
    ButtonArgs minus;
    minus.result = &pressed;
    minus.value = -1;
    minus.text = "-";
    minus.x = x + buttonOffset;
    minus.y = *y;
    minus.hotKey = 0xBD;
    UI_Button(minus);
    ButtonArgs plus = minus;
    plus.value = 1;
    plus.text = "+";
    plus.x = x + 2 * buttonOffset;
    plus.hotKey = 0xBB;
    UI_Button(plus);
    // Steps through the types and wraps at both ends; the selected spawner changes type along with
    // it.
    if (pressed != 0) {
        T.currentType += pressed;
        if (T.currentType < 1) T.currentType = last;
        if (T.currentType > last) T.currentType = 1;
        if (T.selected) T.selected->type = T.currentType;
    }
    Spawner* sp = T.selected;
    // Without a selection y stays as it was; otherwise it moves down three rows, for rotation,
    // scale and count.
    if (!sp) return;

    *y += rowStep;
    SliderArgs rot;
    rot.value = &sp->rotation;
    rot.text = "Z Rot";
    rot.x = x;
    rot.y = *y;
    UI_Slider(rot);

    char text[32];
    *y += rowStep;
    std::snprintf(text, sizeof text, "Sc : %0.2f", sp->scale);
    UI_Label(text, x, *y);
    int32_t scaleStep = 0;
    ButtonArgs b = minus;
    // The copied arguments still point at the type step, so the result must be redirected, and the
    // hot key cleared, or these buttons would react to the type keys.
    b.result = &scaleStep;
    b.hotKey = 0;
    b.y = *y;
    UI_Button(b);
    b.value = 1;
    b.text = "+";
    b.x = x + 2 * buttonOffset;
    UI_Button(b);
    sp->scale += 0.1f * step * (float)scaleStep;

    *y += rowStep;
    std::snprintf(text, sizeof text, "Cnt : %d", sp->count);
    UI_Label(text, x, *y);
    int32_t countStep = 0;
    b = minus;
    b.result = &countStep;
    b.hotKey = 0;
    b.y = *y;
    UI_Button(b);
    b.value = 1;
    b.text = "+";
    b.x = x + 2 * buttonOffset;
    UI_Button(b);
    sp->count += countStep;
    // Keeps at least one baddie per spawner, since SPAWN_Trigger creates none for a count of 0.
    if (sp->count < 1) sp->count = 1;
}
