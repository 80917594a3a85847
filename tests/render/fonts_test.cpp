#include "render/fonts.h"

#include <gtest/gtest.h>

TEST(FontFilter, TypeableAndFileSafeSets) {
    struct Case {
        uint32_t code;
        char16_t typed;    // allowFileUnsafe = true
        char16_t fileSafe; // allowFileUnsafe = false
    } cases[] = {
        {'a', 'a', 'a'},         {' ', ' ', ' '},           {'*', 0, 0},
        {'?', '?', 0},           {'"', '"', 0},             {'\\', '\\', 0},
        {'/', '/', 0},           {':', ':', 0},             {'#', 0, 0},
        {'~', 0, 0},             {0x00E9, 0x00E9, 0x00E9},  {0x00EC, 0, 0},
        {0x0416, 0x0416, 0x0416}, {0x2026, 0x2026, 0},      {0x201D, 0x201D, 0},
        {0x201E, 0x201E, 0},     {0x0153, 0x0153, 0x0153},  {0x10416, 0, 0},
        {0, 0, 0},               {'\r', 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FNT_FilterChar(c.code, true), c.typed) << std::hex << c.code;
        EXPECT_EQ(FNT_FilterChar(c.code, false), c.fileSafe) << std::hex << c.code;
    }
}

TEST(FontFilter, TypeableSetHas214Characters) {
    int typeable = 0, safe = 0;
    for (uint32_t c = 0; c < 0x10000; ++c) {
        typeable += FNT_FilterChar(c, true) != 0;
        safe += FNT_FilterChar(c, false) != 0;
    }
    EXPECT_EQ(typeable, 214);
    // Of the 15 file-unsafe characters, * < > | cannot be typed anyway.
    EXPECT_EQ(safe, 214 - 11);
}
