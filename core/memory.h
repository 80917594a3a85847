// Heap blocks and per-frame scratch memory.
#pragma once
#include <cstddef>
#include <cstdint>

void* MEM_Alloc(int32_t size, const char* caller);
void* MEM_AllocZero(int32_t size, const char* caller);
void MEM_Free(void* block, const char* caller);
char* MEM_StrDup(const char* text);

// One node of the scratch chain.
struct MEM_F_Buffer {
    uint8_t* data;
    MEM_F_Buffer* next;
    int32_t used;
};

inline constexpr int32_t MEM_F_BLOCK_SIZE = 1024;

void MEM_F_Init();
MEM_F_Buffer* MEM_F_NewBuffer(MEM_F_Buffer* previous);
void* MEM_F_Alloc(int32_t n);
void MEM_F_Reset();

// Tests: the heap behind MEM_Alloc (null restores malloc), and the chain.
using MEM_HeapFunc = void* (*)(size_t);
void MEM_SetHeapForTests(MEM_HeapFunc heap);
MEM_F_Buffer* MEM_F_FirstBuffer();
