// The whole program through its modes on the built content, scripted with
// window messages on the test clock: the player pages, the title, the intro
// (skipped), the world map, a stage with its tip page, the pause page and
// back to the title. Each screen is saved under build/test-output/.
#include <gtest/gtest.h>

#include "scripted_game.h"

#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/window.h"
#include "audio/sound.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/files.h"
#include "core/input.h"
#include "core/log.h"
#include "core/registry.h"
#include "core/timer.h"
#include "core/winmsg.h"
#include "game/levelmap.h"
#include "game/rules.h"
#include "ui/intro.h"
#include "ui/modes.h"
#include "ui/players.h"
#include "ui/settings.h"

namespace {

struct ModesScenario : ScriptedGame {
    // A player as the create page would make it, current, on the title.
    void NewPlayer() {
        Player* p = PLR_New();
        ASSERT_NE(p, nullptr);
        std::u16string name = u"Tester";
        name.copy(p->name, PLR_NAME_SIZE - 1);
        playerState.current = p;
        modeState.showPlayerPages = 0;
        Frames(10);
    }
};

}  // namespace

TEST_F(ModesScenario, TitlePlayersMapStagePauseAndBack) {
    StartProgram();
    ASSERT_EQ(modeState.current, GM_TITLE);

    // No player yet: the title shows the player pages.
    EXPECT_EQ(modeState.showPlayerPages, 1);
    Frames(80);
    EXPECT_EQ(modeState.backdrop, 1.0f);
    Shot("modes_player_pages");

    NewPlayer();
    Shot("modes_title");

    // Play: a new player sees the intro, which a key skips to the map.
    Click(0.5f, 0.49f);
    ASSERT_EQ(modeState.current, GM_INTRO);
    EXPECT_EQ(modeState.introThenMap, 1);
    Frames(150);
    Shot("modes_intro");
    // On to the launch scene: the craft lifts off in the hangar.
    introState.introStep = 5;
    introState.introClock = 0;
    Frames(350);
    EXPECT_EQ(introState.introStep, 6);
    EXPECT_NE(introState.launchCraft, nullptr);
    EXPECT_GT(introState.launchLift, 0.0f);
    Shot("modes_launch");
    Key(VK_SPACE);
    EXPECT_EQ(modeState.pendingMode, GM_MAP);
    ASSERT_TRUE(RunUntil([] { return modeState.current == GM_MAP; }));
    Frames(60);
    Shot("modes_map");

    // Start the first stage from the map page.
    Click(0.62f, 0.90f);
    EXPECT_EQ(modeState.pendingMode, GM_LEVEL);
    EXPECT_STREQ(levelState.levelName, "L01");
    EXPECT_STREQ(modeState.tipPage, "PAG_TIP_FIRING");
    ASSERT_TRUE(RunUntil([] { return modeState.current == GM_LEVEL; }));
    Frames(30);
    Shot("modes_stage_tip");
    // A held button closes the tip once it has been up for 0.9 s.
    plat::PostMsg({WM_LBUTTONDOWN, 1, Where(0.5f, 0.5f)});
    ASSERT_TRUE(RunUntil([] { return modeState.tipPage[0] == 0; }, 200));
    plat::PostMsg({WM_LBUTTONUP, 0, Where(0.5f, 0.5f)});
    Frames(60);
    Shot("modes_stage");

    // Escape pauses through the backdrop.
    Key(VK_ESCAPE);
    EXPECT_EQ(modeState.pendingMode, GM_PAUSE);
    ASSERT_TRUE(RunUntil([] { return modeState.current == GM_PAUSE; }));
    Frames(20);
    Shot("modes_pause");

    // The pause page's main-menu button goes back to the title at once.
    Click(0.5f, 0.68f);
    EXPECT_EQ(modeState.current, GM_TITLE);
    Frames(60);
    Shot("modes_back_to_title");

    appWindow.quit = 1;
    PLR_Write(nullptr);
    APP_Shutdown();

    std::ifstream in(data + "/Moth Lantern/Tessavon/Log.txt");
    ASSERT_TRUE(in.good());
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    EXPECT_EQ(text.find("Could Not Find The CID"), std::string::npos) << text;
    EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
    EXPECT_NE(text.find("GameMode = 11"), std::string::npos);
    EXPECT_NE(text.find("GameMode = 10"), std::string::npos);
}

// The settings page of the built game: a press on the effects slider and a
// drag along it set the volume on every frame of the drag; after the release
// the mouse moves freely.
TEST_F(ModesScenario, TheSettingsSlidersFollowADrag) {
    StartProgram();
    Frames(80);
    NewPlayer();
    Click(0.5f, 0.62f);
    ASSERT_TRUE(SET_IsOpen());
    Frames(60);

    // The effects slider spans x 0.32 to 0.68 at y 0.615.
    const float y = 0.615f;
    MouseTo(0.35f, y);
    Frame();
    plat::PostMsg({WM_LBUTTONDOWN, 1, Where(0.35f, y)});
    Frames(2);
    const float pressed = soundState.effectsVolume;
    EXPECT_NEAR(pressed, (0.35f - 0.32f) / 0.36f + 0.01f, 0.02f);
    float last = pressed;
    for (float x : {0.4f, 0.45f, 0.5f, 0.55f, 0.6f, 0.65f}) {
        MouseTo(x, y);
        Frame();
        SCOPED_TRACE(x);
        EXPECT_GT(soundState.effectsVolume, last + 0.1f) << "the volume follows the drag";
        EXPECT_NEAR(soundState.effectsVolume, (x - 0.32f) / 0.36f + 0.01f, 0.02f);
        last = soundState.effectsVolume;
    }
    Shot("settings_slider_dragged");
    plat::PostMsg({WM_LBUTTONUP, 0, Where(0.65f, y)});
    Frames(2);
    MouseTo(0.4f, y);
    Frames(2);
    EXPECT_FLOAT_EQ(soundState.effectsVolume, last);

    appWindow.quit = 1;
    APP_Shutdown();
}

// How to play, from the title: the six pages one after another, each saved.
TEST_F(ModesScenario, TheHowToPlayPagesInTurn) {
    StartProgram();
    Frames(80);
    NewPlayer();
    Click(0.5f, 0.68f);
    ASSERT_TRUE(RunUntil([] { return modeState.current == GM_INSTRUCTIONS; }));
    Frames(60);
    for (int page = 1; page <= 6; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(modeState.instructionPage, page - 1);
        Shot("instructions_page" + std::to_string(page));
        Click(0.58f, 0.866f);  // NEXT
        Frames(5);
    }
    EXPECT_EQ(modeState.instructionPage, 0) << "the sixth page leads to the first";
    appWindow.quit = 1;
    APP_Shutdown();
}
