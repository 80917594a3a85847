/*
 * Checks lookup, selection and reordering in the global levelList, once while it is empty and once
 * with three rows written by hand. Both tests set dataDir first, because LEVLIST_SetPaths builds
 * its paths on it.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/files.h"
#include "core/wide.h"
#include "ui/levellist.h"

TEST(LevelList, EmptyListAtStartUp) {
    WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, u"/data");
    levelList = LevelList{};
    LEVLIST_SetPaths("Levels", "Tessavon");
    EXPECT_EQ(WSTR_ToUtf8(levelList.levelsFolder), "/data/Levels");
    EXPECT_EQ(WSTR_ToUtf8(levelList.listFile), "/data/Level.bin");
    EXPECT_STREQ(levelList.productName, "Tessavon");

    for (const char* cid : std::initializer_list<const char*>{"LED_TUTORIAL", "", "LED", nullptr}) EXPECT_EQ(LEVLIST_Find(cid), -1);
    LEVLIST_MoveTo("anything", 0);
    EXPECT_EQ(levelList.count, 0);

    // Start-up: the tutorial is not found, so index 0 becomes current.
    EXPECT_FALSE(LEVLIST_Select(-1, 7));
    EXPECT_EQ(levelList.flag, 7);
    EXPECT_TRUE(LEVLIST_Select(0, 0));
    EXPECT_EQ(levelList.current, 0);
    EXPECT_EQ(levelList.flag, 0);
}

TEST(LevelList, FindAndMoveOnAFilledList) {
    WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, u"/data");
    levelList = LevelList{};
    LEVLIST_SetPaths("Levels", "Tessavon");
    levelList.entries[0] = {"LED_ONE", "First", {}};
    // The key here is a folder path, yet LED_TUTORIAL finds this row, although no key equals that
    // text even with case ignored.
    levelList.entries[1] = {"/DATA/levels/tutorial/", "Tutorial", {}};
    levelList.entries[2] = {"led_one", "Other", {}};
    levelList.count = 3;
    EXPECT_EQ(LEVLIST_Find("LED_ONE"), 0);
    EXPECT_EQ(LEVLIST_Find("led_one"), 2);  // exact match first
    EXPECT_EQ(LEVLIST_Find("LED_TUTORIAL"), 1);
    EXPECT_EQ(LEVLIST_Find("LED_MISSING"), -1);
    // Row 1 goes to place 0, and the row that stood there takes place 1.
    LEVLIST_MoveTo("tutorial", 0);
    EXPECT_STREQ(levelList.entries[0].name, "Tutorial");
    EXPECT_STREQ(levelList.entries[1].name, "First");
    // The list is global, so these rows would otherwise still be there for a later test.
    levelList = LevelList{};
}
