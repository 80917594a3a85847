/*
 * Checks the screens shown at start: an optional picture, the maker splash, then a second optional
 * picture. A test first writes an archive with or without the maker page, then calls SPL_Begin,
 * and only then marks pictures as present, because SPL_Begin finds none in the empty folder. After
 * that SPL_DrawCurrent is called once per pass with time steps set by hand; it returns true when
 * the whole sequence is over. All progress is kept in the global splashState.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../core/temp_folder.h"
#include "core/archive.h"
#include "core/files.h"
#include "core/input.h"
#include "core/lmo_format.h"
#include "core/timer.h"
#include "core/wide.h"
#include "ui/pages.h"
#include "ui/splash.h"
#include "ui_fixture.h"

namespace {

class SplashTest : public UiTest {
protected:
    TempFolder dir;
    void SetUp() override {
        UiTest::SetUp();
        pageState = PageState{};
        for (int32_t s = 0; s < PAG_SLOTS; ++s) PAG_Clear(s);
        WSTR_Copy(appPaths.installDir, APP_PATH_SIZE, dir.Wide().c_str());
        WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, dir.Wide().c_str());
    }
    void TearDown() override {
        // The slots are cleared while the recording device is still installed; UiTest::TearDown
        // uninstalls it.
        for (int32_t s = 0; s < PAG_SLOTS; ++s) PAG_Clear(s);
        splashState = SplashState{};
        UiTest::TearDown();
    }
    // Writes the game archive into the temporary folder and has it found. The game id entry is
    // there in both variants, so leaving out the maker page still gives an archive that is
    // accepted. The page itself is read from the source tree, so the piece names and count checked
    // below depend on that content.
    void Archive(bool withMakerPage) {
        auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
        std::vector<LMO_SourceEntry> entries = {{"TXT_GAMEID", bytes("#GAMEID TSVN\n")}};
        if (withMakerPage) {
            std::ifstream f(std::filesystem::path(TSV_SOURCE_DIR) / "content/data/pages/PAG_MOTHSPLASH.Pag");
            std::stringstream s;
            s << f.rdbuf();
            entries.push_back({"PAG_MOTHSPLASH", bytes(s.str())});
        }
        std::vector<uint8_t> out;
        std::string why;
        ASSERT_TRUE(LMO_BuildArchive(entries, &out, &why)) << why;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before LMO_FindArchives looks for it.
        std::ofstream(dir.path / "Tessavon.lmo", std::ios::binary).write((const char*)out.data(), (std::streamsize)out.size());
        ASSERT_TRUE(LMO_FindArchives());
    }
    // One pass past the start delay, with the given time steps.
    bool Pass(float gameDt, float dt) {
        frameTimer.gameDt = gameDt;
        frameTimer.dt = dt;
        const bool finished = SPL_DrawCurrent();
        inputState.leftClicked = 0;
        return finished;
    }
    // Makes a picture screen count as loaded without an image file. The countdown is a fraction
    // and not seconds: it runs from 1 to 0 in five seconds, so a pass of 0.1 takes off 0.1 / 5 =
    // 0.02.
    static void Show(SplashPicture& p) {
        p.present = true;
        p.texture = 1;
        p.countdown = 1.0f;
    }
};

}  // namespace

TEST_F(SplashTest, WithoutAnyScreenItEndsOnTheSecondPassHavingDrawnNothing) {
    Archive(false);
    SPL_Begin();
    EXPECT_FALSE(splashState.pre.present);
    EXPECT_FALSE(splashState.post.present);
    rec.ClearCalls();
    EXPECT_FALSE(Pass(0.02f, 0.02f));
    EXPECT_TRUE(Pass(0.02f, 0.02f));
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 0);
    // TearDown does not touch the cursor, so each test shows it again itself.
    INP_ShowCursor(true);
}

TEST_F(SplashTest, PictureScreensFadeInAndOutOverFiveSeconds) {
    // The first and last tenth of the countdown, half a second each, are the fades. At 0.95 the
    // level is (1 - 0.95) / 0.1 = 0.5, at 0.05 it is 0.05 / 0.1 = 0.5, and past the end it stays
    // 0.
    const struct {
        float countdown, level;
    } cases[] = {{1.0f, 0.0f}, {0.95f, 0.5f}, {0.9f, 1.0f}, {0.5f, 1.0f}, {0.1f, 1.0f}, {0.05f, 0.5f}, {0.0f, 0.0f}, {-0.1f, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(SPL_PictureLevel(c.countdown), c.level, 1e-5f) << c.countdown;

    Archive(false);
    SPL_Begin();
    Show(splashState.pre);
    int frames = 0;
    // The limit of 1000 ends the loop even if the countdown never falls.
    while (splashState.pre.countdown > 0 && frames < 1000) {
        Pass(0.1f, 0.1f);
        ++frames;
    }
    EXPECT_NEAR(frames, 50, 1);  // five seconds of game time in steps of 0.1 (float rounding)
    INP_ShowCursor(true);
}

TEST_F(SplashTest, AClickSkipsOnlyTheScreenShown) {
    Archive(false);
    SPL_Begin();
    Show(splashState.pre);
    Show(splashState.post);
    Pass(0.1f, 0.1f);
    inputState.leftClicked = 1;
    frameTimer.gameDt = 0.1f;
    // Called directly and not through Pass, which clears the click itself and would hide whether
    // the splash used it up.
    SPL_DrawCurrent();
    EXPECT_EQ(splashState.pre.countdown, 0.0f);
    EXPECT_EQ(inputState.leftClicked, 0);  // used up
    EXPECT_FLOAT_EQ(splashState.post.countdown, 1.0f);
    EXPECT_FALSE(Pass(0.1f, 0.1f));  // the maker splash (no page: left out)
    EXPECT_FALSE(Pass(0.1f, 0.1f));  // the post picture starts at its beginning
    EXPECT_NEAR(splashState.post.countdown, 1.0f - 0.02f, 1e-5f);
    INP_ShowCursor(true);
}

TEST_F(SplashTest, MakerSplashLevelsAndPieces) {
    const struct {
        float t, a, w;
    } levels[] = {{0.15f, 0.5f, 0}, {1.15f, 1, 0.5f}, {3.0f, 1, 0}, {4.4f, 1, 0.5f}, {4.8f, 0.5f, 0}};
    for (const auto& c : levels) {
        float a, w;
        SPL_MakerLevels(c.t, &a, &w);
        EXPECT_NEAR(a, c.a, 1e-4f) << c.t;
        EXPECT_NEAR(w, c.w, 1e-4f) << c.t;
    }

    Archive(true);
    SPL_Begin();
    Pass(0.1f, 0.1f);  // t = 0.1: backdrop only, the pieces not yet taken
    EXPECT_FALSE(splashState.piecesTaken);
    ASSERT_NE(PAG_FindPicture("backdrop", 0), nullptr);
    EXPECT_TRUE(PAG_FindPicture("backdrop", 0)->hidden);
    for (int i = 0; i < 4; ++i) Pass(0.1f, 0.1f);  // t = 0.5
    ASSERT_TRUE(splashState.piecesTaken);
    EXPECT_EQ(splashState.pieceCount, 4);  // p0 to p3, no p4
    // The pieces ease in along a quarter sine over three seconds. At t = 0.5 that gives e =
    // sin(0.262), about 0.259, so p0 has alpha 0.259, is still turned by 0.741 and has 0.629 of
    // its full half width. The expected values start from splashState.pieces, which keeps the
    // layout as it was taken, since the page's pictures are changed by the animation.
    const float e = std::sin(0.5f / 3.0f * 3.14159265f / 2.0f);
    const PagePicture* p3 = PAG_FindPicture("p3", 0);
    const PagePicture* p0 = PAG_FindPicture("p0", 0);
    EXPECT_NEAR(p3->rotation, splashState.pieces[3].rotation, 1e-5f);  // no angle offset
    EXPECT_NEAR(p0->rotation, splashState.pieces[0].rotation + (1 - e), 1e-4f);
    EXPECT_NEAR(p0->alpha, e, 1e-4f);
    EXPECT_NEAR(p0->halfW, (0.5f * e + 0.5f) * splashState.pieces[0].halfW, 1e-5f);

    inputState.leftClicked = 1;
    frameTimer.dt = 0.1f;
    SPL_DrawCurrent();
    // The clock would stand near 0.6 without the click. The skip sets it to the end, so an exact
    // comparison holds here.
    EXPECT_EQ(splashState.makerClock, 5.0f);
    EXPECT_STREQ(PAG_GetSlot(0)->name, "");  // unloaded at the end
    INP_ShowCursor(true);
}
