/*
 * Tests two kinds of memory: scratch blocks cut from a chain of nodes and given back together by
 * MEM_F_Reset, and heap blocks freed one by one. The scratch chain is shared by the whole process,
 * so those tests start with MEM_F_Init and end with a reset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/appwindow.h"
#include "core/errors.h"
#include "core/memory.h"
#include "platform/system.h"

TEST(ScratchMemory, RequestsFillNodesAndResetReusesTheChain) {
    MEM_F_Init();
    uint8_t* a = (uint8_t*)MEM_F_Alloc(600);
    // 600 + 600 = 1200 bytes is more than one node can serve, so a second node is linked in.
    uint8_t* b = (uint8_t*)MEM_F_Alloc(600);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    MEM_F_Buffer* first = MEM_F_FirstBuffer();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    // Two requests of 600 bytes come from two different nodes.
    EXPECT_EQ(a, first->data);
    EXPECT_EQ(b, first->next->data);

    MEM_F_Reset();
    EXPECT_EQ(MEM_F_Alloc(600), (void*)first->data);
    // The reset empties later nodes as well, before they are needed again.
    EXPECT_EQ(first->next->used, 0);
    MEM_F_Reset();
}

TEST(ScratchMemory, LimitIsOneBelowTheNodeSize) {
    MEM_F_Init();
    void* fits = MEM_F_Alloc(1023);
    EXPECT_NE(fits, nullptr);
    EXPECT_EQ(MEM_F_Alloc(1024), nullptr);
    EXPECT_EQ(MEM_F_Alloc(5000), nullptr);
    EXPECT_EQ(MEM_F_Alloc(-1), nullptr);
    MEM_F_Reset();
}

TEST(ScratchMemory, BlocksAreAlignedForAnyType) {
    MEM_F_Init();
    // Sizes that are not multiples of 16: without padding, the block after a 1-byte request would
    // start misaligned.
    for (int n : {1, 3, 7, 13, 100, 255}) {
        void* p = MEM_F_Alloc(n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((uintptr_t)p % 16, 0u) << "request " << n;
        std::memset(p, 0xAB, (size_t)n);
    }
    MEM_F_Reset();
}

TEST(HeapMemory, StrDupAndFree) {
    // An empty string gives null, so null here does not mean that memory ran out.
    EXPECT_EQ(MEM_StrDup(""), nullptr);
    char* copy = MEM_StrDup("abc");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abc");
    MEM_Free(copy, "test");
    MEM_Free(nullptr, nullptr);  // ignored
    uint8_t* z = (uint8_t*)MEM_AllocZero(64, "test");
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(z[i], 0);
    MEM_Free(z, "test");
}

TEST(HeapMemory, ExhaustionIsFatalAndReturnsNull) {
    appWindow.quit = 0;
    plat::SetMessageBoxHook([](plat::BoxIcon, bool, const char*, const char*) { return (int)plat::BOX_CANCEL; });
    MEM_SetHeapForTests([](size_t) -> void* { return nullptr; });
    EXPECT_EQ(MEM_Alloc(100, "X"), nullptr);
    // The real heap has to be back before later code allocates.
    MEM_SetHeapForTests(nullptr);
    EXPECT_EQ(appWindow.quit, 1);
    // The fatal report shows once per run: the next test may need its own.
    plat::SetMessageBoxHook(nullptr);
    APP_ResetErrorsForTests();
    appWindow.quit = 0;
}
