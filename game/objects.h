// Game objects and their cooperative processes.
//
// Every moving thing of the world is a GameObject: a heap record with a
// placement, a mesh and a process. A process is a plain function that runs as
// a fibre on its own stack; it gives up control with OBJ_Wait(n) and ends with
// OBJ_Kill(nullptr). OBJ_RunAll resumes the due processes once per frame in
// list order. The same record also serves as a plain drawable without a
// process (scenery and block instances, the hangar of the front end).
#pragma once
#include <cstdint>

#include "render/maths.h"

struct Puppet;
struct GameObject;

// A process: reads and writes the current object, loops with OBJ_Wait and ends
// with OBJ_Kill(nullptr). A process that returns is treated as killed.
using ObjectProcess = void (*)();

// ObjectState: the life of an object.
enum ObjectState : int32_t {
    OBJSTATE_NEW = 1,      // process not started yet
    OBJSTATE_DYING = 2,    // killed; deleted when its wait runs out
    OBJSTATE_RUNNING = 3,  // started; run, drawn and animated
};

// DrawKind: which draw handler OBJ_DrawAll runs for the object.
enum DrawKind : int32_t {
    DRAWKIND_NONE = 0,
    DRAWKIND_MESH = 1,    // MESH_DrawCurrent
    DRAWKIND_PUPPET = 2,  // PUP_Draw
};

// Object flag bits.
inline constexpr int32_t OBJFLAG_HIDDEN = 1;     // not drawn
inline constexpr int32_t OBJFLAG_PAUSEPASS = 8;  // runs in the pause-only pass

struct GameObject {
    Vect position;       // world position
    Vect forward;        // facing direction; (0, 1, 0) at creation
    Vect up;             // up direction; (0, 0, -1) at creation (z points down)
    Vect scale;          // per-axis scale; (1, 1, 1) at creation
    uint8_t worldValid;  // 1 while world matches position, forward, up and scale
    Matrix4 world;       // cached world matrix
    uint8_t inverseValid;
    Matrix4 inverse;     // cached inverse world matrix
    GameObject* next;    // links of the ring that holds the object
    GameObject* prev;
    int32_t mesh;        // mesh id, 0 = none
    int32_t state;       // ObjectState
    int32_t wait;        // frames until the scheduler next handles the object
    ObjectProcess process;  // may be null: the object is then only advanced through its states
    void* context;       // where the process continues when it is resumed
    void* savedStack;    // the process's own stack (from the pool), null before it starts
    int32_t savedSize;   // usable bytes of that stack
    int32_t collisionClass;  // class mask read by the collision tests; nothing sets it
    Puppet* puppet;      // skinned-mesh animation state, null when none
    Colour colour;       // b, g, r, a all 128 at creation
    int32_t drawKind;    // DrawKind; processes set 0 to hide an object
    int32_t flags;       // OBJFLAG_*
    Vect velocity;       // world velocity of the processes that move physically
    GameObject* link;    // another object this one follows
    void* ownedBlock;    // freed when the object is deleted
    void* source;        // the record the object was made from (Spawner, Block, LevelObject)
    float userF1, userF2;    // process-private values
    int32_t userI1, userI2;  // process-private integers

    // The cached world matrix: Scale x Basis(forward, up) x Translation.
    Matrix4* GetWorldMatrix();
    // The cached inverse: Translation(-position) x Basis transposed x Scale(1/scale).
    Matrix4* GetInverseMatrix();
    // Any code that moves, turns or scales the object calls this.
    void InvalidateMatrices() { worldValid = 0; inverseValid = 0; }
    // Gives the object a mesh; a skinned mesh becomes a private copy with a puppet.
    void SetMesh(int32_t id, bool withPuppet);
    // Turns forward about up toward dir (normalised in place) by at most
    // maxAngle; true when it snapped onto dir.
    bool TurnToward(Vect* dir, float maxAngle);
    // Turns forward about up by the angle.
    void Spin(float angle);
};

// The object lists and the scheduler's pointers (one instance).
struct ObjectLists {
    GameObject mainList;     // sentinel of the main list
    GameObject passiveList;  // sentinel of the passive list (nothing in the game fills it)
    GameObject* current;   // the object being run, drawn or deleted
    GameObject* lastCreated;  // the latest OBJ_New
};
extern ObjectLists objectLists;

void OBJ_Init();
GameObject* OBJ_New(ObjectProcess fn, GameObject* before = nullptr);
void OBJ_Wait(int32_t frames);
GameObject* OBJ_Kill(GameObject* obj);
void OBJ_KillAllOf(ObjectProcess fn);
bool OBJ_FindNext(GameObject* list, GameObject** cursor, ObjectProcess fn);
void OBJ_RunAll(bool pauseOnly);
void OBJ_DrawAll();
void OBJ_Delete();
// out = obj position + d x the unit vector toward the camera.
Vect* OBJ_PointTowardCamera(Vect* out, GameObject* obj, float d);
void OBJ_UpdateMotions();
void OBJ_RemoveMotions(GameObject* obj);

// True while a process is running (code on an object's own stack).
bool OBJ_InProcess();
