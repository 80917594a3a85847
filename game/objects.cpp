// Game objects, the scheduler and the process fibres.
//
// Each process runs as a fibre on a stack of its own, taken from a pool when
// the process first starts and given back when its object is deleted. Stacks
// are mapped with a guard page below them, so a runaway process faults at once
// instead of writing over its neighbour. Switching is Boost.Context's bare
// context jump: no system call, no stack copying, and a suspended process's
// locals stay where they are until it resumes.
#include "game/objects.h"

#include <sys/mman.h>
#include <unistd.h>

#include <boost/context/detail/fcontext.hpp>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/timer.h"
#include "render/camera.h"
#include "render/meshes.h"
#include "render/particles.h"
#include "render/puppets.h"

#if defined(TSV_SANITIZE)
#if defined(__SANITIZE_ADDRESS__)
#define TSV_ASAN_FIBRES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TSV_ASAN_FIBRES 1
#endif
#endif
#endif
#if defined(TSV_ASAN_FIBRES)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

ObjectLists objectLists;

namespace {

namespace fctx = boost::context::detail;

// ---------------------------------------------------------------------------
// Process stacks

// Room for deep calls made from inside a process (logging, fatal reports, the
// sound layer). Pages are committed only when touched. Sanitizer builds have
// much larger frames.
#if defined(TSV_SANITIZE)
constexpr size_t kStackSize = 1024 * 1024;
#else
constexpr size_t kStackSize = 256 * 1024;
#endif

struct FibreStack {
    uint8_t* mapBase;   // start of the mapping (the guard page)
    size_t mapSize;
    uint8_t* low;       // lowest usable byte
    size_t size;        // usable bytes above low
    void* fakeStack;    // the sanitizer's record of this fibre while it is suspended
    FibreStack* nextFree;
};

FibreStack* g_freeStacks = nullptr;

[[noreturn]] void OutOfProcessMemory(const char* what) {
    APP_FatalError("No Memory : %s", what);
    std::abort();
}

FibreStack* TakeStack() {
    FibreStack* stack = g_freeStacks;
    if (stack) {
        g_freeStacks = stack->nextFree;
    } else {
        const size_t page = (size_t)sysconf(_SC_PAGESIZE);
        const size_t mapSize = kStackSize + page;
        void* base = mmap(nullptr, mapSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (base == MAP_FAILED) OutOfProcessMemory("Process Stack");
        if (mprotect(base, page, PROT_NONE) != 0) OutOfProcessMemory("Process Stack Guard");
        stack = new (std::nothrow) FibreStack{};
        if (!stack) OutOfProcessMemory("Process Stack Record");
        stack->mapBase = (uint8_t*)base;
        stack->mapSize = mapSize;
        stack->low = (uint8_t*)base + page;
        stack->size = kStackSize;
    }
#if defined(TSV_ASAN_FIBRES)
    // A stack given back by a killed process still carries the poisoned
    // red zones of the frames it never left.
    ASAN_UNPOISON_MEMORY_REGION(stack->low, stack->size);
#endif
    stack->fakeStack = nullptr;
    stack->nextFree = nullptr;
    return stack;
}

void GiveBackStack(FibreStack* stack) {
    if (!stack) return;
    stack->nextFree = g_freeStacks;
    g_freeStacks = stack;
}

// ---------------------------------------------------------------------------
// Switching

fctx::fcontext_t g_schedulerContext = nullptr;  // where a yielding process returns to
FibreStack* g_runningStack = nullptr;           // the stack of the running process, null outside
GameObject* g_runningObject = nullptr;          // the object whose process is running
bool g_inPass = false;

#if defined(TSV_ASAN_FIBRES)
const void* g_schedulerStackBottom = nullptr;
size_t g_schedulerStackSize = 0;
#endif

// Called on a process stack right after control arrives there.
inline void ArrivedInProcess(FibreStack* stack, fctx::transfer_t from) {
    g_schedulerContext = from.fctx;
#if defined(TSV_ASAN_FIBRES)
    __sanitizer_finish_switch_fiber(stack->fakeStack, &g_schedulerStackBottom, &g_schedulerStackSize);
#else
    (void)stack;
#endif
}

// From a process back to the scheduler. A process that will never run again
// (killed itself) passes finished, so the sanitizer drops its records.
inline fctx::transfer_t LeaveProcess(FibreStack* stack, bool finished) {
#if defined(TSV_ASAN_FIBRES)
    __sanitizer_start_switch_fiber(finished ? nullptr : &stack->fakeStack, g_schedulerStackBottom,
                                   g_schedulerStackSize);
#else
    (void)stack;
    (void)finished;
#endif
    return fctx::jump_fcontext(g_schedulerContext, nullptr);
}

// From the scheduler into the process of obj; returns when it yields or dies.
void EnterProcess(GameObject* obj) {
    FibreStack* stack = (FibreStack*)obj->savedStack;
    g_runningStack = stack;
    g_runningObject = obj;
#if defined(TSV_ASAN_FIBRES)
    void* schedulerFake = nullptr;
    __sanitizer_start_switch_fiber(&schedulerFake, stack->low, stack->size);
#endif
    fctx::transfer_t back = fctx::jump_fcontext((fctx::fcontext_t)obj->context, obj);
#if defined(TSV_ASAN_FIBRES)
    __sanitizer_finish_switch_fiber(schedulerFake, nullptr, nullptr);
#endif
    obj->context = back.fctx;
    g_runningStack = nullptr;
    g_runningObject = nullptr;
}

// First code on a new process stack.
void ProcessEntry(fctx::transfer_t from) {
    GameObject* self = (GameObject*)from.data;
    ArrivedInProcess((FibreStack*)self->savedStack, from);
    self->process();
    // The game's processes never return; one that does is treated as killed.
    OBJ_Kill(nullptr);
    std::abort();  // not reached: a killed process is never resumed
}

void StartProcess(GameObject* obj) {
    FibreStack* stack = TakeStack();
    obj->savedStack = stack;
    obj->savedSize = (int32_t)stack->size;
    obj->context = fctx::make_fcontext(stack->low + stack->size, stack->size, ProcessEntry);
    EnterProcess(obj);
}

void ResumeProcess(GameObject* obj) { EnterProcess(obj); }

// ---------------------------------------------------------------------------
// Lists

void InitLikeNew(GameObject* obj) {
    new (obj) GameObject();
    obj->forward.x = 0, obj->forward.y = 1, obj->forward.z = 0;
    obj->up.x = 0, obj->up.y = 0, obj->up.z = -1;
    obj->scale.x = 1, obj->scale.y = 1, obj->scale.z = 1;
    obj->colour.b = obj->colour.g = obj->colour.r = obj->colour.a = 128;
}

void InitSentinel(GameObject* sentinel) {
    InitLikeNew(sentinel);
    sentinel->next = sentinel;
    sentinel->prev = sentinel;
}

// The lists are usable before OBJ_Init (frames run by code that started no
// modules find them empty).
inline void EnsureLists() {
    if (!objectLists.mainList.next) {
        InitSentinel(&objectLists.mainList);
        InitSentinel(&objectLists.passiveList);
    }
}

void Unlink(GameObject* obj) {
    obj->prev->next = obj->next;
    obj->next->prev = obj->prev;
    obj->next = obj->prev = nullptr;
}

// ---------------------------------------------------------------------------
// Motion list: driven placements (swing, wobble, pulse). Nothing in this game
// adds a record, so the passes find nothing to do.

struct ObjectMotion {
    GameObject* object;
    Vect basePosition, baseForward, baseUp, baseScale;
    uint8_t baseWorldValid;
    Matrix4 baseWorld;
    uint8_t baseInverseValid;
    Matrix4 baseInverse;
    int32_t kind;  // 1..7
    float phase, frequency, amplitude, amplitude2;
};
constexpr int32_t kMaxMotions = 256;
ObjectMotion g_motions[kMaxMotions];
int32_t g_motionCount = 0;

// PUP_SetPuppet works on the current object; apply it to obj.
void SetUpPuppet(GameObject* obj) {
    GameObject* saved = objectLists.current;
    objectLists.current = obj;
    PUP_SetPuppet();
    objectLists.current = saved;
}

// Draw handlers by draw kind; entry 0 is empty.
using DrawHandler = void (*)();
const DrawHandler kDrawHandlers[3] = {nullptr, MESH_DrawCurrent, PUP_Draw};

}  // namespace

// ---------------------------------------------------------------------------

void OBJ_Init() {
    InitSentinel(&objectLists.mainList);
    InitSentinel(&objectLists.passiveList);
    objectLists.current = nullptr;
    objectLists.lastCreated = nullptr;
    g_motionCount = 0;
}

GameObject* OBJ_New(ObjectProcess fn, GameObject* before) {
    void* block = MEM_AllocZero((int32_t)sizeof(GameObject), "New Object");
    if (!block) OutOfProcessMemory("New Object");
    GameObject* obj = (GameObject*)block;
    InitLikeNew(obj);
    obj->process = fn;
    obj->state = OBJSTATE_NEW;
    obj->wait = 0;
    EnsureLists();
    if (!before) before = &objectLists.mainList;
    obj->next = before;
    obj->prev = before->prev;
    before->prev->next = obj;
    before->prev = obj;
    objectLists.lastCreated = obj;
    return obj;
}

bool OBJ_InProcess() { return g_runningStack != nullptr; }

void OBJ_Wait(int32_t frames) {
    FibreStack* stack = g_runningStack;
    if (!stack) {
        LOG_Fatal("OBJ_Wait : called outside an object process");
        return;
    }
    g_runningObject->wait = frames;
    fctx::transfer_t from = LeaveProcess(stack, false);
    // Resumed by the scheduler, which made this object current again.
    ArrivedInProcess(stack, from);
}

GameObject* OBJ_Kill(GameObject* obj) {
    if (obj) {
        obj->state = OBJSTATE_DYING;
        obj->wait = 4;
        return obj;
    }
    // Inside a process the object killed is the one whose process runs (the
    // current object while it runs), and its process ends here.
    GameObject* self = g_runningObject ? g_runningObject : objectLists.current;
    if (!self) return nullptr;
    self->state = OBJSTATE_DYING;
    self->wait = 4;
    if (g_runningObject) {
        LeaveProcess(g_runningStack, true);
        std::abort();  // never resumed
    }
    return self;
}

void OBJ_KillAllOf(ObjectProcess fn) {
    EnsureLists();
    GameObject* sentinel = &objectLists.mainList;
    for (GameObject* obj = sentinel->next; obj != sentinel; obj = obj->next) {
        if (obj->process == fn) {
            obj->state = OBJSTATE_DYING;
            obj->wait = 4;
        }
    }
}

bool OBJ_FindNext(GameObject* list, GameObject** cursor, ObjectProcess fn) {
    GameObject* obj = *cursor ? (*cursor)->next : list->next;
    for (; obj != list; obj = obj->next) {
        if (obj->process == fn) {
            *cursor = obj;
            return true;
        }
    }
    *cursor = nullptr;
    return false;
}

void OBJ_RunAll(bool pauseOnly) {
    if (g_inPass || g_runningStack) {
        LOG_Fatal("OBJ_RunAll : called inside the scheduler pass");
        return;
    }
    g_inPass = true;
    EnsureLists();
    GameObject* sentinel = &objectLists.mainList;
    for (GameObject* obj = sentinel->next; obj != sentinel;) {
        GameObject* successor = obj->next;
        if (pauseOnly && !(obj->flags & OBJFLAG_PAUSEPASS)) {
            obj = successor;
            continue;
        }
        // Objects without a process count down without end; keep the count
        // from wrapping.
        if (obj->wait > INT32_MIN) --obj->wait;
        if (obj->wait > 0) {
            obj = successor;
            continue;
        }
        objectLists.current = obj;
        if (obj->state == OBJSTATE_DYING) {
            OBJ_Delete();
        } else if (obj->state == OBJSTATE_NEW) {
            obj->state = OBJSTATE_RUNNING;
            if (obj->process) StartProcess(obj);
        } else if (obj->state == OBJSTATE_RUNNING && obj->process) {
            ResumeProcess(obj);
        }
        obj = successor;
    }
    if (!pauseOnly) {
        GameObject* passive = &objectLists.passiveList;
        for (GameObject* obj = passive->next; obj != passive;) {
            GameObject* successor = obj->next;
            if (obj->wait > INT32_MIN) --obj->wait;
            if (obj->wait <= 0) {
                objectLists.current = obj;
                if (obj->state == OBJSTATE_NEW)
                    obj->state = OBJSTATE_RUNNING;
                else if (obj->state == OBJSTATE_DYING)
                    OBJ_Delete();
            }
            obj = successor;
        }
    }
    objectLists.current = nullptr;
    g_inPass = false;
}

void OBJ_DrawAll() {
    EnsureLists();
    GameObject* lists[2] = {&objectLists.passiveList, &objectLists.mainList};
    for (GameObject* sentinel : lists) {
        for (GameObject* obj = sentinel->next; obj != sentinel; obj = obj->next) {
            if (obj->state != OBJSTATE_RUNNING || obj->drawKind <= 0 || obj->drawKind > 2) continue;
            if (obj->flags & OBJFLAG_HIDDEN) continue;
            objectLists.current = obj;
            kDrawHandlers[obj->drawKind]();
        }
    }
    objectLists.current = &objectLists.mainList;
}

void OBJ_Delete() {
    GameObject* obj = objectLists.current;
    if (!obj || obj == &objectLists.mainList || obj == &objectLists.passiveList) return;
    if (g_runningStack && (FibreStack*)obj->savedStack == g_runningStack) {
        LOG_Fatal("OBJ_Delete : an object cannot delete itself from its own process");
        return;
    }
    if (obj->puppet) PUP_Free(obj);
    OBJ_RemoveMotions(obj);
    PFX_StopForObject(obj);
    GiveBackStack((FibreStack*)obj->savedStack);
    obj->savedStack = nullptr;
    obj->savedSize = 0;
    obj->context = nullptr;
    MESH_FreeIfCopy(obj->mesh);
    if (obj->ownedBlock) MEM_Free(obj->ownedBlock, "OBJ_Delete");
    obj->ownedBlock = nullptr;
    if (obj->next) Unlink(obj);
    if (objectLists.lastCreated == obj) objectLists.lastCreated = nullptr;
    MEM_Free(obj, "OBJ_Delete");
}

// ---------------------------------------------------------------------------
// Placement

Matrix4* GameObject::GetWorldMatrix() {
    if (!worldValid) {
        world.SetBasis(&forward, &up);
        world.PreScale(&scale);
        world.PostTranslate(&position);
        worldValid = 1;
    }
    return &world;
}

Matrix4* GameObject::GetInverseMatrix() {
    if (!inverseValid) {
        inverse.SetBasisTransposed(&forward, &up);
        Vect s;
        s.x = 1.0f / scale.x, s.y = 1.0f / scale.y, s.z = 1.0f / scale.z;
        inverse.PostScale(&s);
        Vect p;
        p.x = -position.x, p.y = -position.y, p.z = -position.z;
        inverse.PreTranslate(&p);
        inverseValid = 1;
    }
    return &inverse;
}

bool GameObject::TurnToward(Vect* dir, float maxAngle) {
    dir->Normalise();
    auto side = [&]() {
        Matrix4 m;
        m.SetBasisTransposed(&forward, &up);
        Vect d;
        m.TransformPoint(&d, dir);
        return d.x;
    };
    float s = side();
    if (s < 0) {
        MATH_YawBasis(&forward, &up, maxAngle);
        if (side() > 0) {
            forward = *dir;
            return true;
        }
    } else {
        MATH_YawBasis(&forward, &up, -maxAngle);
        if (side() < 0) {
            forward = *dir;
            return true;
        }
    }
    forward.Normalise();
    return false;
}

void GameObject::Spin(float angle) {
    MATH_YawBasis(&forward, &up, angle);
    InvalidateMatrices();
}

void GameObject::SetMesh(int32_t id, bool withPuppet) {
    const int32_t old = mesh;
    if (id == old) return;
    if (id != 0 && old != 0 && MESH_SameNameAndKind(id, old)) return;
    mesh = id;
    if (id == 0) {
        // Dropping the mesh also drops what this object held for it: its
        // puppet and its private copy (otherwise nothing would ever free them).
        if (puppet) PUP_Free(this);
        MESH_FreeIfCopy(old);
        return;
    }
    const int32_t bones = MESH_BoneCount(id);
    if (bones > 0) {
        mesh = MESH_Copy(id, nullptr);
        if (withPuppet) {
            if (old == 0 || !puppet) {
                SetUpPuppet(this);
            } else if (MESH_BoneCount(old) != bones) {
                PUP_Free(this);
                SetUpPuppet(this);
            } else {
                // The puppet stays, but its bones must follow the new copy:
                // the old copy is freed below.
                PUP_RebindBones(this);
            }
        }
        drawKind = DRAWKIND_PUPPET;
    } else {
        if (old != 0 && puppet) PUP_Free(this);
        drawKind = DRAWKIND_MESH;
    }
    MESH_FreeIfCopy(old);
}

Vect* OBJ_PointTowardCamera(Vect* out, GameObject* obj, float d) {
    Vect toward;
    toward.x = camera.position.x - obj->position.x;
    toward.y = camera.position.y - obj->position.y;
    toward.z = camera.position.z - obj->position.z;
    toward.Normalise();
    out->x = obj->position.x + d * toward.x;
    out->y = obj->position.y + d * toward.y;
    out->z = obj->position.z + d * toward.z;
    return out;
}

// ---------------------------------------------------------------------------
// Motions

void OBJ_UpdateMotions() {
    const float t = frameTimer.gameTime;
    for (int32_t i = 0; i < g_motionCount; ++i) {
        ObjectMotion& m = g_motions[i];
        GameObject* obj = m.object;
        const float s = std::sin(t * m.frequency + m.phase);
        const float c = std::cos(t * m.frequency + m.phase);
        if (m.kind == 1) {
            obj->scale.x = m.baseScale.x * (1 + s * m.amplitude);
            obj->scale.y = m.baseScale.y * (1 + s * m.amplitude);
            obj->scale.z = m.baseScale.z * (1 + s * m.amplitude);
        } else if (m.kind >= 2 && m.kind <= 7) {
            obj->forward = m.baseForward;
            obj->up = m.baseUp;
            switch (m.kind) {
                case 2: MATH_PitchBasis(&obj->forward, &obj->up, s * m.amplitude); break;
                case 3: MATH_RollBasis(&obj->forward, &obj->up, s * m.amplitude); break;
                case 4: MATH_YawBasis(&obj->forward, &obj->up, s * m.amplitude); break;
                case 5:
                    MATH_RollBasis(&obj->forward, &obj->up, s * m.amplitude);
                    MATH_YawBasis(&obj->forward, &obj->up, c * m.amplitude2);
                    break;
                case 6:
                    MATH_PitchBasis(&obj->forward, &obj->up, s * m.amplitude);
                    MATH_YawBasis(&obj->forward, &obj->up, c * m.amplitude2);
                    break;
                case 7:
                    MATH_PitchBasis(&obj->forward, &obj->up, s * m.amplitude);
                    MATH_RollBasis(&obj->forward, &obj->up, c * m.amplitude2);
                    break;
            }
        }
        obj->InvalidateMatrices();
    }
}

void OBJ_RemoveMotions(GameObject* obj) {
    for (int32_t i = 0; i < g_motionCount;) {
        if (g_motions[i].object == obj)
            g_motions[i] = g_motions[--g_motionCount];
        else
            ++i;
    }
}
