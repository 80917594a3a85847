/*
 * Hands out checked heap blocks, and scratch memory from a chain of buffers that is emptied all at
 * once. MEM_Alloc reports a failure as fatal and still returns null, so callers must test the
 * result. Scratch requests move a position forward in the current node and go on to the next node
 * when it is full; MEM_F_Reset rewinds the chain without releasing it. MEM_F_Init must run before
 * MEM_F_Alloc, which returns null while there is no current node.
 */
#include "core/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/config.h"
#include "core/errors.h"
#include "core/log.h"

namespace {

MEM_HeapFunc g_heap = nullptr;
MEM_F_Buffer* g_first = nullptr;
MEM_F_Buffer* g_current = nullptr;

// Scratch blocks are handed out on 16-byte boundaries so that the floats,
// vectors and records kept in them are properly aligned.
constexpr int32_t kAlign = 16;

void* HeapAlloc(size_t size) { return g_heap ? g_heap(size) : std::malloc(size); }

}  // namespace

void MEM_SetHeapForTests(MEM_HeapFunc heap) { g_heap = heap; }
MEM_F_Buffer* MEM_F_FirstBuffer() { return g_first; }

void* MEM_Alloc(int32_t size, const char* caller) {
    // Size 0 asks for one byte, because malloc(0) may return null and that would be taken for lack
    // of memory. A negative size goes straight to the failure path.
    void* block = size >= 0 ? HeapAlloc(size > 0 ? (size_t)size : 1) : nullptr;
    if (!block) {
        if (caller)
            APP_FatalError("No Memory : ME1 : Size %d : Caller \"%s\"", size, caller);
        else
            APP_FatalError("No Memory : ME0 : Size %d", size);
        return nullptr;
    }
    if (appConfig.logMem) {
        if (caller)
            LOG_Write("%s allocated %d bytes at %llu", caller, size, (unsigned long long)(uintptr_t)block);
        else
            LOG_Write("'Unknown' allocated %d bytes at %llu", size, (unsigned long long)(uintptr_t)block);
    }
    return block;
}

void* MEM_AllocZero(int32_t size, const char* caller) {
    void* block = MEM_Alloc(size, caller);
    if (block && size > 0) std::memset(block, 0, (size_t)size);
    return block;
}

void MEM_Free(void* block, const char* caller) {
    if (!block) {
        if (appConfig.logMem) {
            if (caller)
                LOG_Fatal("%s : Cannot free NULL memory", caller);
            else
                LOG_Fatal("Cannot free NULL memory");
        }
        return;
    }
    if (appConfig.logMem) {
        if (caller)
            LOG_Write("%s freed %llu", caller, (unsigned long long)(uintptr_t)block);
        else
            LOG_Write("'Unknown' freed at %llu", (unsigned long long)(uintptr_t)block);
    }
    std::free(block);
}

char* MEM_StrDup(const char* text) {
    // Null and empty text both give null. Otherwise the zero-filled block supplies the terminator,
    // and the caller frees the copy.
    if (!text || !*text) return nullptr;
    const size_t n = std::strlen(text);
    char* copy = (char*)MEM_AllocZero((int32_t)(n + 1), nullptr);
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

MEM_F_Buffer* MEM_F_NewBuffer(MEM_F_Buffer* previous) {
    // Node header and its bytes in one allocation, never freed.
    const size_t header = (sizeof(MEM_F_Buffer) + kAlign - 1) / kAlign * kAlign;
    void* raw = MEM_Alloc((int32_t)(header + MEM_F_BLOCK_SIZE + kAlign), "New MEM_F_Buffer");
    if (!raw) return nullptr;
    MEM_F_Buffer* node = new (raw) MEM_F_Buffer;
    uintptr_t data = (uintptr_t)raw + header;
    // Moves the data up to the next 16-byte boundary, by 15 bytes at most, which the extra kAlign
    // in the allocation covers. With raw at 8 and a header of 32, data goes from 40 to 48.
    data = (data + kAlign - 1) / kAlign * kAlign;
    node->data = (uint8_t*)data;
    node->next = nullptr;
    node->used = 0;
    // Linked in right after previous, keeping whatever followed it.
    if (previous) {
        node->next = previous->next;
        previous->next = node;
    }
    return node;
}

void MEM_F_Init() {
    if (!g_first) g_first = MEM_F_NewBuffer(nullptr);
    g_current = g_first;
    MEM_F_Reset();
}

void* MEM_F_Alloc(int32_t n) {
    // Tested before rounding: 1023 bytes round up to 1024 and fill a node exactly, while 1024 is
    // refused.
    if (n >= MEM_F_BLOCK_SIZE) {
        LOG_Fatal("MEM_F_Alloc : Trying to allocate too much at once");
        return nullptr;
    }
    if (n < 0 || !g_current) return nullptr;
    const int32_t rounded = (n + kAlign - 1) / kAlign * kAlign;
    // A request is never split, so the rest of this node stays unused until the reset.
    if (rounded > MEM_F_BLOCK_SIZE - g_current->used) {
        if (!g_current->next) {
            if (!MEM_F_NewBuffer(g_current)) return nullptr;
        }
        g_current = g_current->next;
    }
    void* p = g_current->data + g_current->used;
    g_current->used += rounded;
    return p;
}

void MEM_F_Reset() {
    // Every node is emptied, since MEM_F_Alloc moves to the next node without checking its room.
    // Pointers handed out earlier will be reused from here on.
    for (MEM_F_Buffer* b = g_first; b; b = b->next) b->used = 0;
    g_current = g_first;
}
