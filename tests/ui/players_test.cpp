#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../core/temp_folder.h"
#include "test_env.h"
#include "audio/sound.h"
#include "core/config.h"
#include "core/files.h"
#include "core/log.h"
#include "core/registry.h"
#include "core/token.h"
#include "core/wide.h"
#include "ui/players.h"

namespace {

struct PlayersTest : ::testing::Test {
    TempFolder dir;
    ScopedEnv configHome{"XDG_CONFIG_HOME", dir.Str() + "/config"};
    void SetUp() override {
        REG_Create("Software\\MothLantern\\Tessavon");
        WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, dir.Wide().c_str());
        PLR_ResetForTests();
    }
    void TearDown() override {
        PLR_ResetForTests();
        REG_Close();
    }
    std::filesystem::path Players() const { return dir.path / "Players"; }
    void Put(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(Players());
        std::ofstream(Players() / name, std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const {
        std::ifstream f(Players() / name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static std::string Scrambled(std::string text) {
        for (char& c : text) c = (char)(c ^ tokenSettings.scrambleKey);
        return text;
    }
    // " VER 1 ... NAM" with the name's codes.
    static std::string Profile(const std::string& name, const std::string& rest = "") {
        std::string codes;
        for (char c : name) codes += std::to_string((int)c) + " ";
        return " VER 1 NAM \"\"" + codes + "\"" + rest + " END";
    }
};

std::u16string W(const char16_t* s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

}  // namespace

TEST_F(PlayersTest, SavedProfileIsScrambledAndReadsBackWhole) {
    PLR_LoadAll("Players");
    Player* p = PLR_New();
    ASSERT_NE(p, nullptr);
    WSTR_Copy(p->name, PLR_NAME_SIZE, u"Ann");
    p->continuePoint = 7;
    p->scores[0] = 120;
    p->scores[50] = 9;
    p->energy = 0.25f;
    p->difficulty = 2;
    p->effectsVolume = 0.5f;
    p->musicVolume = 0.75f;
    p->mute = true;
    ASSERT_TRUE(PLR_Write(p));

    const std::string bytes = Get("Ann.Plr");
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE((unsigned char)bytes[0] & 0x80);
    const std::string plain = Scrambled(bytes);
    EXPECT_EQ(plain.rfind(" VER 1 PUB 1 NAM \"\"65 110 110 \" VOLS 0.75 0.5 MUTE t CONTINUE 7 SCORES 51 120 0", 0), 0u)
        << plain;
    EXPECT_NE(plain.find(" 9 DIFF 2 ENERGY 0.25 END"), std::string::npos) << plain;

    Player back;
    std::memset((void*)&back, 0, sizeof back);
    ASSERT_TRUE(PLR_Read(FILE_MakePath(playerState.folder, u"Ann.Plr"), &back));
    EXPECT_EQ(W(back.name), u"Ann");
    EXPECT_EQ(back.continuePoint, 7);
    EXPECT_EQ(back.scores[0], 120);
    EXPECT_EQ(back.scores[50], 9);
    EXPECT_FLOAT_EQ(back.energy, 0.25f);
    EXPECT_EQ(back.difficulty, 2);
    EXPECT_FLOAT_EQ(back.effectsVolume, 0.5f);
    EXPECT_FLOAT_EQ(back.musicVolume, 0.75f);
    EXPECT_TRUE(back.mute);
}

TEST_F(PlayersTest, ReaderEdgeCases) {
    struct Case {
        const char* what;
        std::string text;
        bool valid;
        int32_t difficulty;
        float energy;
    };
    std::string sixty = " VER 1 SCORES 60";
    for (int i = 0; i < 60; ++i) sixty += " " + std::to_string(i + 1);
    sixty += " DIFF 3 END";
    const Case cases[] = {
        {"only VER and VOLS", " VER 1 VOLS 0.1 0.2", true, 0, 1.0f},
        {"no VER", " NAM \"Bob\" DIFF 2 END", false, 2, 1.0f},
        {"60 scores, then more words", sixty, true, 3, 1.0f},
        {"unknown word stops reading", " VER 1 XYZ DIFF 4", true, 0, 1.0f},
        {"a count far beyond the text", " VER 1 SCORES 2000000000 5", true, 0, 1.0f},
        {"words matched on three letters", " VERSION 1 DIFFICULTY 5 ENERGYX 0.5", true, 5, 0.5f},
        {"lower case words are not keys", " ver 1", false, 0, 1.0f},
        {"not a number", " VER 1 ENERGY nan DIFF 2", true, 2, 1.0f},
    };
    for (const Case& c : cases) {
        for (bool scrambled : {false, true}) {
            Player p;
            std::memset((void*)&p, 0, sizeof p);
            const std::string text = scrambled ? Scrambled(c.text) : c.text;
            EXPECT_EQ(PLR_ReadText(text.c_str(), &p), c.valid) << c.what;
            EXPECT_EQ(p.difficulty, c.difficulty) << c.what;
            EXPECT_FLOAT_EQ(p.energy, c.energy) << c.what;
            if (c.text == sixty) {
                EXPECT_EQ(p.scores[0], 1);
                EXPECT_EQ(p.scores[50], 51);
            }
        }
    }
}

TEST_F(PlayersTest, LongNameIsCutTo31) {
    Player p;
    std::memset((void*)&p, 0, sizeof p);
    ASSERT_TRUE(PLR_ReadText(Profile(std::string(40, 'x')).c_str(), &p));
    EXPECT_EQ(W(p.name), std::u16string(31, u'x'));
}

TEST_F(PlayersTest, LoadFilterAndCurrentPlayer) {
    Put("a.plr", Profile("A"));                 // shortest name that loads
    Put("Bee.PLR", Scrambled(Profile("Bee")));  // any case, scrambled
    Put(".Plr", Profile("Dot"));                // 4 characters: not a profile
    Put("notes.txt", Profile("Txt"));
    Put("broken.Plr", " NAM \"\"66 \" END");  // no VER: its slot goes to the next file
    Put("cat.Plr", Profile("Cat"));
    Put("evil.Plr", " VER 1 NAM \"../x\" END");  // a name that is no file name
    const std::string longest(31, 'L');
    Put(longest + ".Plr", Profile(longest));  // a 31-character name saved by the game loads again
    std::filesystem::create_directories(Players() / "dir.plr");

    PLR_LoadAll("Players");
    ASSERT_EQ(playerState.count, 4);
    EXPECT_EQ(W(playerState.players[0].name), u"Bee");
    EXPECT_EQ(W(playerState.players[1].name), std::u16string(longest.begin(), longest.end()));
    EXPECT_EQ(W(playerState.players[2].name), u"A");
    EXPECT_EQ(W(playerState.players[3].name), u"Cat");
    // The slot that read "broken.Plr" was cleared before "cat.Plr" was read.
    EXPECT_EQ(playerState.players[3].difficulty, 0);
    // No remembered player: the first becomes current and is remembered.
    EXPECT_EQ(playerState.current, &playerState.players[0]);
    char16_t remembered[64];
    ASSERT_TRUE(REG_ReadWideString("CurrentPlayer", remembered, 64));
    EXPECT_EQ(W(remembered), u"Bee");

    PLR_ResetForTests();
    REG_WriteWideString("CurrentPlayer", u"CAT");
    PLR_LoadAll("Players");
    EXPECT_EQ(W(playerState.current->name), u"Cat");
}

TEST_F(PlayersTest, MoreThanTenFilesLoadTen) {
    for (int i = 0; i < 12; ++i) {
        const std::string name = "P" + std::to_string(10 + i);
        Put(name + ".Plr", Profile(name));
    }
    PLR_LoadAll("Players");
    EXPECT_EQ(playerState.count, PLR_MAX_PLAYERS);
    EXPECT_EQ(PLR_New(), nullptr);
    EXPECT_EQ(W(playerState.players[9].name), u"P19");
}

TEST_F(PlayersTest, ProfileIsSavedBackToTheFileItCameFrom) {
    Put("ann.plr", Profile("Ann"));
    PLR_LoadAll("Players");
    ASSERT_TRUE(PLR_Write(nullptr));
    EXPECT_FALSE(std::filesystem::exists(Players() / "Ann.Plr"));
    EXPECT_TRUE((unsigned char)Get("ann.plr")[0] & 0x80);
}

// Two files holding one player: the one named after the player is kept, else
// the one that got further; the other is logged by its file name and never
// written over. Each pair is listed in both orders.
TEST_F(PlayersTest, TwoFilesOfOnePlayerKeepOne) {
    const struct {
        const char* first;  // listed first (the listing sorts by bytes)
        int32_t firstStage;
        const char* second;
        int32_t secondStage;
        bool keepFirst;
    } cases[] = {
        {"A_old.Plr", 1, "Ann.Plr", 20, false},           // the named file comes second
        {"Ann.Plr", 1, "Ann_backup.Plr", 20, true},       // the named file comes first, with less progress
        {"Ann - Copy.Plr", 20, "Ann-old.Plr", 1, true},   // neither is named: the further one
        {"Ann 1.Plr", 1, "Ann 2.Plr", 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::filesystem::remove_all(Players());
        PLR_ResetForTests();
        LOG_Close(false);  // a log left open elsewhere would take the lines
        LOG_Open();
        Put(c.first, Profile("Ann", " CONTINUE " + std::to_string(c.firstStage)));
        Put(c.second, Profile("Ann", " CONTINUE " + std::to_string(c.secondStage)));
        const std::string dropped = Get(c.keepFirst ? c.second : c.first);
        PLR_LoadAll("Players");
        ASSERT_EQ(playerState.count, 1);
        EXPECT_EQ(playerState.players[0].continuePoint, c.keepFirst ? c.firstStage : c.secondStage);
        ASSERT_TRUE(PLR_Write(nullptr));  // as at exit: saved as "Ann.Plr"
        LOG_Close(false);
        const char* kept = c.keepFirst ? c.first : c.second;
        EXPECT_TRUE((unsigned char)Get("Ann.Plr")[0] & 0x80);
        EXPECT_EQ(Get(c.keepFirst ? c.second : c.first), dropped) << "the other file is left alone";
        EXPECT_NE(Get("../Log.txt").find(std::string("Player profile ") + (c.keepFirst ? c.second : c.first) +
                                         " skipped: " + kept + " holds the same player"),
                  std::string::npos);
        // The next start finds the progress that was kept.
        PLR_ResetForTests();
        PLR_LoadAll("Players");
        ASSERT_EQ(playerState.count, 1);
        EXPECT_EQ(playerState.players[0].continuePoint, c.keepFirst ? c.firstStage : c.secondStage);
    }
}

// A profile is never saved over a file that holds another one: a player read
// from a file of another name goes back to it, and a new player whose file
// name is taken is not saved at all.
TEST_F(PlayersTest, NoProfileIsWrittenOverAnother) {
    Put("Ann.Plr", Profile("Bob", " CONTINUE 9"));
    Put("Zed.Plr", Profile("Ann", " CONTINUE 3"));
    const std::string bobs = Get("Ann.Plr");
    PLR_LoadAll("Players");
    ASSERT_EQ(playerState.count, 2);
    ASSERT_TRUE(PLR_Write(PLR_FindByName(u"Ann")));
    EXPECT_EQ(Get("Ann.Plr"), bobs);
    EXPECT_TRUE((unsigned char)Get("Zed.Plr")[0] & 0x80) << "saved back to the file it came from";

    PLR_Remove(PLR_FindByName(u"Ann"), true);  // deletes the file the profile lives in
    EXPECT_FALSE(std::filesystem::exists(Players() / "Zed.Plr"));
    EXPECT_EQ(Get("Ann.Plr"), bobs);
    Player* fresh = PLR_New();
    WSTR_Copy(fresh->name, PLR_NAME_SIZE, u"Ann");
    EXPECT_FALSE(PLR_Write(fresh));
    EXPECT_EQ(Get("Ann.Plr"), bobs);
    PLR_Remove(fresh, true);
    EXPECT_EQ(Get("Ann.Plr"), bobs);
}

TEST_F(PlayersTest, WriteRefusesWhatIsNoPlayerOrNoFileName) {
    PLR_LoadAll("Players");
    EXPECT_FALSE(PLR_Write(nullptr));  // no current player
    Player* p = PLR_New();
    WSTR_Copy(p->name, PLR_NAME_SIZE, u"../../x");
    EXPECT_FALSE(PLR_Write(p));
    WSTR_Copy(p->name, PLR_NAME_SIZE, u"");
    EXPECT_FALSE(PLR_Write(p));
    // A player being created is not saved at exit, even when it is current.
    WSTR_Copy(p->name, PLR_NAME_SIZE, u"Half");
    playerState.pending = p;
    playerState.current = p;
    EXPECT_FALSE(PLR_Write(nullptr));
    EXPECT_TRUE(std::filesystem::is_empty(Players()));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "x.Plr"));
}

TEST_F(PlayersTest, RemoveMovesLaterPlayersDownAndDeletesTheFile) {
    for (const char* n : {"Ann", "Bob", "Cy"}) Put(std::string(n) + ".Plr", Profile(n));
    PLR_LoadAll("Players");
    ASSERT_EQ(playerState.count, 3);
    PLR_Remove(PLR_FindByName(u"ann"), true);
    EXPECT_EQ(playerState.count, 2);
    EXPECT_EQ(playerState.current, nullptr);
    EXPECT_EQ(W(playerState.players[0].name), u"Bob");
    EXPECT_EQ(W(playerState.players[1].name), u"Cy");
    EXPECT_FALSE(std::filesystem::exists(Players() / "Ann.Plr"));
    EXPECT_TRUE(std::filesystem::exists(Players() / "Bob.Plr"));
    EXPECT_EQ(PLR_FindByName(u"ann"), nullptr);
}

TEST_F(PlayersTest, NamesCompareCleanAndCheck) {
    EXPECT_TRUE(PLR_SameName(u"ann", u"ANN"));
    EXPECT_TRUE(PLR_SameName(u"\u00e9l\u00e9a", u"\u00c9L\u00c9A"));
    EXPECT_TRUE(PLR_SameName(u"\u0431\u043e\u0440\u044f", u"\u0411\u041e\u0420\u042f"));
    EXPECT_FALSE(PLR_SameName(u"Ann", u"Anna"));

    char16_t name[PLR_NAME_SIZE];
    WSTR_Copy(name, PLR_NAME_SIZE, u"  Big   Bob ");
    PLR_CleanName(name);
    EXPECT_EQ(W(name), u"Big Bob ");

    EXPECT_TRUE(PLR_NameUsable(u"Big Bob"));
    for (const char16_t* bad : {u"", u"a/b", u"a\\b", u"c:d", u"x?", u"tab\t"}) EXPECT_FALSE(PLR_NameUsable(bad)) << WSTR_ToUtf8(bad);
}

TEST_F(PlayersTest, NameTakenIgnoresCaseAndItself) {
    Put("Ann.Plr", Profile("Ann"));
    PLR_LoadAll("Players");
    Player* p = PLR_New();
    WSTR_Copy(p->name, PLR_NAME_SIZE, u"aNN");
    EXPECT_TRUE(PLR_NameTaken(p));
    WSTR_Copy(p->name, PLR_NAME_SIZE, u"Bob");
    EXPECT_FALSE(PLR_NameTaken(p));
    EXPECT_FALSE(PLR_NameTaken(&playerState.players[0]));
}

TEST_F(PlayersTest, DefaultNameIsTheUserNameUpToItsFirstBlank) {
    char16_t name[PLR_NAME_SIZE];
    PLR_DefaultName(name);
    // Whatever the test machine's user is, the result is a usable name or empty.
    EXPECT_TRUE(name[0] == 0 || PLR_NameUsable(name));
    for (const char16_t* c = name; *c; ++c) EXPECT_NE(*c, u' ');
}

TEST_F(PlayersTest, ActivatingAPlayerAppliesItsSoundSettings) {
    Put("Ann.Plr", Profile("Ann", " VOLS 0.25 0.5 MUTE f"));
    Put("Bob.Plr", Profile("Bob", " MUTE t"));
    appConfig = AppConfig{};
    soundState.effectsVolume = soundState.musicVolume = 0.1f;
    REG_WriteWideString("CurrentPlayer", u"Ann");
    PLR_LoadAll("Players");
    // The volumes the settings page left in the profile come back.
    EXPECT_FLOAT_EQ(soundState.musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(soundState.effectsVolume, 0.5f);
    EXPECT_EQ(soundState.mute, 0);
    playerState.current = PLR_FindByName(u"Bob");
    PLR_Activate();
    EXPECT_EQ(soundState.mute, 1);
    // A profile without "VOLS" plays at a new player's volumes, not silent;
    // its difficulty stays as the file left it (none: 0).
    EXPECT_FLOAT_EQ(soundState.effectsVolume, 0.8f);
    EXPECT_FLOAT_EQ(soundState.musicVolume, 0.6f);
    EXPECT_EQ(playerState.current->difficulty, 0);

    // "MUTE" in "Config.txt" holds whatever the player's switch says.
    appConfig.mute = 1;
    playerState.current = PLR_FindByName(u"Ann");
    PLR_Activate();
    EXPECT_EQ(soundState.mute, 1);
    appConfig = AppConfig{};
    soundState.mute = 0;
    soundState.effectsVolume = 0.8f;
    soundState.musicVolume = 0.6f;
}
