/*
 * Drives the player pages as a user would: profiles are put in a folder, PLR_LoadAll reads them,
 * and PLR_RunPages is called with a chosen action while the tests look at the page shown, the
 * player state, the files and the remembered name. A choice made in one call shows its page in the
 * next, so many steps need a second Run. The pages and playerState are shared, so the order of the
 * calls in a test matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/input.h"
#include "core/registry.h"
#include "frontend1_fixture.h"
#include "platform/system.h"
#include "ui/players.h"

namespace {

// Turns a null name into visible text, because building a string from a null pointer is undefined
// behaviour.
std::u16string W(const char16_t* s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

class PlayerPagesTest : public FrontEndTest {
protected:
    // One pass through the pages with the given action chosen, 0 for none. True means that the
    // pages are finished and a player is settled.
    bool Run(int32_t action = 0) {
        return Choose(action, [] { return PLR_RunPages(); });
    }
    PageText* Item(const char* name) { return PAG_FindText(name, 0); }
    // Sets the name both in the shown field and in the record being made, so that the two agree
    // when the page next runs.
    void Type(const char16_t* text) {
        if (PageText* t = Item("Name")) WSTR_Copy(t->text, 256, text);
        if (playerState.pending) WSTR_Copy(playerState.pending->name, PLR_NAME_SIZE, text);
    }
};

}  // namespace

TEST_F(PlayerPagesTest, FirstStartWelcomesWithTheUserNameAndEnterCreates) {
    PLR_LoadAll("Players");
    PLR_SetWelcome();
    ASSERT_FALSE(Run());
    EXPECT_STREQ(PAG_GetSlot(0)->name, "PAG_PIWELCOME");
    ASSERT_NE(playerState.pending, nullptr);
    char16_t expected[PLR_NAME_SIZE];
    PLR_DefaultName(expected);
    EXPECT_EQ(W(playerState.pending->name), W(expected));
    EXPECT_TRUE(Item("cancel")->greyed);

    Type(u"Ann");
    // Index 13 is the Enter key, which acts here like the create button.
    inputState.pressed[13] = 1;
    EXPECT_TRUE(Run());
    ASSERT_NE(playerState.current, nullptr);
    EXPECT_EQ(W(playerState.current->name), u"Ann");
    EXPECT_EQ(playerState.pending, nullptr);
    EXPECT_FALSE(playerState.welcome);
    EXPECT_TRUE(std::filesystem::exists(Players() / "Ann.Plr"));
    char16_t remembered[64];
    ASSERT_TRUE(REG_ReadWideString("CurrentPlayer", remembered, 64));
    EXPECT_EQ(W(remembered), u"Ann");
}

TEST_F(PlayerPagesTest, TypedNamesAreCleanedAndDuplicatesRefused) {
    PutPlayer("Ann");
    PLR_LoadAll("Players");
    Run(1);  // select page: "create"
    ASSERT_NE(playerState.pending, nullptr);
    Run();
    EXPECT_STREQ(PAG_GetSlot(0)->name, "PAG_PICREATE");
    EXPECT_FALSE(Item("cancel")->greyed);  // two players with the one being made

    Type(u"  Big   Bob");
    Run();
    // Leading blanks are dropped and a run of blanks inside becomes one.
    EXPECT_EQ(W(playerState.pending->name), u"Big Bob");
    EXPECT_FALSE(Item("create")->greyed);

    // Differs from the existing Ann in case alone and must still count as taken.
    Type(u"aNN");
    Run();
    EXPECT_TRUE(Item("create")->greyed);
    inputState.pressed[13] = 1;
    EXPECT_FALSE(Run());  // Enter does nothing
    EXPECT_NE(playerState.pending, nullptr);

    Type(u"");
    Run();
    EXPECT_TRUE(Item("create")->greyed);

    // Cancel drops the record being made.
    EXPECT_FALSE(Run(2));
    EXPECT_EQ(playerState.pending, nullptr);
    EXPECT_EQ(playerState.count, 1);
    // The typed name was empty, so a record saved by mistake would have had this file name.
    EXPECT_FALSE(std::filesystem::exists(Players() / ".Plr"));
}

TEST_F(PlayerPagesTest, QuittingOnTheCreatePageSavesNoHalfMadePlayer) {
    PutPlayer("Ann");
    PLR_LoadAll("Players");
    Run(1);
    Run();
    Type(u"ann");  // the namesake of another player, not yet created
    Run();
    EXPECT_FALSE(PLR_Write(nullptr));  // what the exit does
    EXPECT_FALSE(std::filesystem::exists(Players() / "ann.Plr"));
    int profiles = 0;
    for (const auto& f : std::filesystem::directory_iterator(Players())) profiles += f.path().extension() == ".Plr";
    EXPECT_EQ(profiles, 1);
}

TEST_F(PlayerPagesTest, DeletingTheCurrentOfThreeMakesTheFirstRemainingCurrent) {
    for (const char* n : {"Ann", "Bob", "Cy"}) PutPlayer(n);
    // Written before PLR_LoadAll, which makes the remembered player current.
    REG_WriteWideString("CurrentPlayer", u"Bob");
    PLR_LoadAll("Players");
    ASSERT_EQ(W(playerState.current->name), u"Bob");
    Run(2);  // "delete"
    EXPECT_TRUE(playerState.confirmDelete);
    Run();
    EXPECT_STREQ(PAG_GetSlot(0)->name, "PAG_PIDELETE");
    EXPECT_EQ(W(Item("Name")->text), u"Bob");
    Run(1);  // yes
    EXPECT_FALSE(playerState.confirmDelete);
    EXPECT_EQ(playerState.count, 2);
    EXPECT_EQ(W(playerState.current->name), u"Ann");
    EXPECT_FALSE(std::filesystem::exists(Players() / "Bob.Plr"));
    char16_t remembered[64];
    ASSERT_TRUE(REG_ReadWideString("CurrentPlayer", remembered, 64));
    EXPECT_EQ(W(remembered), u"Ann");
}

TEST_F(PlayerPagesTest, SelectPageListsPlayersAndAClickPicksOne) {
    for (const char* n : {"Ann", "Bob", "Cy"}) PutPlayer(n);
    PLR_LoadAll("Players");
    Run();
    EXPECT_STREQ(PAG_GetSlot(0)->name, "PAG_PISELECT");
    const PageText* name = Item("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text[0], 0);
    // Laid out for three players: the list item moved up by d.
    const float d = name->sizeY * 0.065f * (3 - 1) / 2.0f;
    EXPECT_NEAR(name->y, 0.47f - d, 1e-5f);
    EXPECT_NEAR(Item("select")->y, 0.6f + d, 1e-5f);
    EXPECT_FALSE(Item("create")->greyed);

    // The second line is Bob's.
    const float step = name->sizeY * 0.065f;
    // The first line is taken at 0.05 of a step above the item's y; adding one step gives the
    // second line.
    MouseAt(name->x, name->y - step * 0.05f + step);
    inputState.leftClicked = 1;
    EXPECT_FALSE(Run());
    EXPECT_EQ(W(playerState.current->name), u"Bob");
    // The first click only selects Bob and the pages stay open. The same click marked as a double
    // click also finishes them, and the flag is used up, so it cannot act again on the next
    // screen.
    MouseAt(name->x, name->y - step * 0.05f + step);
    inputState.leftClicked = 1;
    inputState.doubleClick = 1;
    EXPECT_TRUE(Run());
    EXPECT_EQ(inputState.doubleClick, 0);

    EXPECT_TRUE(Run(3));  // "select"
}

TEST_F(PlayerPagesTest, TenPlayersGreyCreate) {
    // Gives ten different names, P10 to P19, which is the number at which no further player can be
    // created.
    for (int i = 0; i < 10; ++i) PutPlayer("P" + std::to_string(10 + i));
    PLR_LoadAll("Players");
    Run();
    EXPECT_TRUE(Item("create")->greyed);
}
