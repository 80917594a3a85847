// A frame of the HUD on the built content: the panels, the energy bar, the
// score and a timed power-up, drawn over a grey screen and saved under
// build/test-output/.
#include <gtest/gtest.h>

#include "built_game.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/window.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/files.h"
#include "core/timer.h"
#include "game/baddies.h"
#include "game/hints.h"
#include "game/hud.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/device.h"
#include "render/maths.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "ui/modes.h"

namespace {

struct Placed {
    char code;
    float x, y, x1, y1;
};
std::vector<Placed> g_glyphs;
void Record(const TextGlyphPlacement& p) { g_glyphs.push_back({char(p.glyph->code), p.x0, p.y0, p.x1, p.y1}); }

// The characters drawn inside a screen rectangle, in drawing order.
std::string TextIn(float x0, float y0, float x1, float y1) {
    std::string s;
    for (const Placed& g : g_glyphs)
        if (g.x >= x0 && g.x < x1 && g.y >= y0 && g.y < y1) s += g.code;
    return s;
}

struct HudFrame : BuiltGame {
    uint32_t width = 0, height = 0;

    void TearDown() override {
        TXT_SetGlyphHookForTests(nullptr);
        BuiltGame::TearDown();
    }

    std::vector<uint8_t> DrawFrame(const std::string& name) {
        g_glyphs.clear();
        MATH_SetRandState(1);  // the same shimmer every run
        TXT_SetGlyphHookForTests(Record);
        EXPECT_TRUE(DEV_BeginScene());
        DEV_SetViewport(-1, -1);
        DEV_Clear(1, 100, 100, 100);
        RS_SetDefaults();
        HUD_Draw();
        DEV_EndScene();
        TXT_SetGlyphHookForTests(nullptr);

        uint32_t w = 0, h = 0;
        std::vector<uint8_t> px = SaveFrame(name, &w, &h);
        width = w, height = h;
        DEV_Present();
        return px;
    }
    // Play running with the HUD fully shown at this energy, no boss, no power-up.
    static void InPlay(float energy) {
        modeState.current = 2;
        modeState.changePending = 0;
        modeState.tipPage[0] = 0;
        gameState.difficulty = 2;  // no hint line
        gameState.energy = energy;
        gameState.pendingShotCost = 0;
        gameState.activePowerUp = POWERUP_NONE;
        baddieState.bossActive = 0;
        hudState = HudState{};
        hudState.hudShow = 1;
        hudState.energyBar = energy;
        frameTimer.dt = 0.01f;
        frameTimer.gameDt = 0.01f;
    }
    const uint8_t* At(const std::vector<uint8_t>& px, float x, float y) const {
        return &px[((size_t)(y * float(height)) * width + (size_t)(x * float(width))) * 4];
    }
};

}  // namespace

TEST_F(HudFrame, PanelsBarScoreAndTimedPowerUp) {
    InPlay(0.6f);
    gameState.score = 1234;
    gameState.activePowerUp = POWERUP_DOUBLEFIRE;
    gameState.powerUpTime = 9.7f;
    hudState.shownPowerUp = POWERUP_DOUBLEFIRE;
    hudState.powerUpPanelOut = 0;

    const std::vector<uint8_t> px = DrawFrame("hud_panels");
    ASSERT_GT(hudState.hudShow, 0.99f);

    // Nine digits of score in the right panel, the percentage in the left one,
    // and the seconds on both sides of the power-up's name at the top.
    EXPECT_EQ(TextIn(0.78f, 0.9f, 0.98f, 1.0f), "000001234");
    EXPECT_EQ(TextIn(0.02f, 0.93f, 0.22f, 1.0f), "60%");
    EXPECT_EQ(TextIn(0.3f, 0.0f, 0.4f, 0.12f), "9");
    EXPECT_EQ(TextIn(0.6f, 0.0f, 0.7f, 0.12f), "9");
    EXPECT_NE(TextIn(0.4f, 0.0f, 0.6f, 0.12f), "");

    // The filled part of the bar is lit, its empty part and the plates darkened.
    const uint8_t* full = At(px, 0.08f, 0.945f);
    const uint8_t* empty = At(px, 0.19f, 0.945f);
    EXPECT_GT(full[2], 110) << "blue additive bar";
    EXPECT_LT(empty[0], 95);
    EXPECT_EQ(At(px, 0.5f, 0.5f)[0], 100) << "the middle of the screen is left alone";
}

TEST_F(HudFrame, BossPanelAndLowEnergyWarning) {
    InPlay(0.1f);
    baddieState.bossActive = 1;
    baddieState.bossHealth = 0.5f;
    hudState.bossBar = 0.5f;
    hudState.bossPanelOut = 0;
    frameTimer.gameTime = 10.1f;  // an even half second: the warning phase

    const std::vector<uint8_t> px = DrawFrame("hud_boss_low_energy");

    const std::string warning = TextIn(0.02f, 0.93f, 0.22f, 1.0f);
    EXPECT_FALSE(warning.empty());
    EXPECT_EQ(warning.find('%'), std::string::npos) << "the warning replaces the percentage";
    EXPECT_EQ(hudState.alarmPlayed, 1);
    EXPECT_FALSE(TextIn(0.3f, 0.0f, 0.7f, 0.12f).empty()) << "the boss panel's label";
    // The health bar: lit on its left half, darkened on its right.
    const uint8_t* lit = At(px, 0.4f, 0.055f);
    const uint8_t* dark = At(px, 0.6f, 0.055f);
    EXPECT_GT(lit[0] + lit[1] + lit[2], dark[0] + dark[1] + dark[2]);
    // The red warning glow over the bottom left corner.
    const uint8_t* glow = At(px, 0.1f, 0.8f);
    EXPECT_GT(glow[0], glow[2]);
}

// The energy percentage is white: over a full bar the bar stays a darker blue
// than the digits, so they read.
TEST_F(HudFrame, TheEnergyPercentageReadsOverAFullBar) {
    InPlay(0.96f);

    const std::vector<uint8_t> px = DrawFrame("hud_energy_full");
    auto darkest = [](const uint8_t* p) { return std::min({p[0], p[1], p[2]}); };
    // The bar beside the text: blue, not white.
    int bar = 0, n = 0;
    for (float x = 0.035f; x < 0.075f; x += 0.005f)
        for (float y = 0.925f; y < 0.965f; y += 0.005f, ++n) bar += darkest(At(px, x, y));
    bar /= n;
    EXPECT_LT(bar, 150) << "the bar under the digits is nearly white";
    // Each digit has a fill clearly brighter than the bar.
    int digits = 0;
    for (const Placed& g : g_glyphs) {
        if (g.code < '0' || g.code > '9' || g.x > 0.22f || g.y < 0.9f) continue;
        ++digits;
        int brightest = 0;
        for (float x = g.x; x < g.x1; x += 0.001f)
            for (float y = g.y; y < g.y1; y += 0.001f) brightest = std::max(brightest, (int)darkest(At(px, x, y)));
        EXPECT_GT(brightest, bar + 80) << "digit " << g.code;
    }
    EXPECT_EQ(digits, 2);
}
