/*
 * Steps the settings page frame by frame against a recording device and checks what reaches the
 * configuration, the device, the settings file and the current player. Every test starts from a
 * windowed 800 x 600 configuration with the recorded calls cleared, so a Reset counted later
 * belongs to the page. A test opens the page with SET_Open and then steps it with Run, whose
 * result turns true in the frame that closes the page.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/sound.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "frontend1_fixture.h"
#include "render/device.h"
#include "ui/settings.h"

namespace {

class SettingsTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        deviceState = DeviceState{};
        appWindow = AppWindow{};
        ASSERT_TRUE(DEV_Init());
        appConfig.windowed = 1;
        appConfig.width = 800;
        appConfig.height = 600;
        SET_Reset();
        rec.ClearCalls();
    }
    void TearDown() override {
        SET_Reset();
        deviceState = DeviceState{};
        FrontEndTest::TearDown();
    }
    bool Run(int32_t action = 0) {
        return Choose(action, [] { return SET_Update(); });
    }
    std::filesystem::path SettingsFile() const { return dir.path / "data/Settings.txt"; }
};

}  // namespace

TEST_F(SettingsTest, AnUnlistedWidthBecomes640OnTheFirstFrame) {
    appConfig.windowed = 0;
    appConfig.width = 1280;
    appConfig.height = 720;
    SET_Open(true);
    EXPECT_FALSE(Run());
    EXPECT_EQ(appConfig.width, 640);
    EXPECT_EQ(appConfig.height, 480);
    const auto resets = rec.Calls(Dev8Op::Reset);
    ASSERT_EQ(resets.size(), 1u);
    // In a recorded Reset, a holds the back buffer width and c the windowed flag.
    EXPECT_EQ(resets[0].a, 640u);
    EXPECT_EQ(resets[0].c, 0u);  // still full screen
    rec.ClearCalls();
    Run();
    EXPECT_EQ(rec.Count(Dev8Op::Reset), 0);  // a listed size stays
}

TEST_F(SettingsTest, AChoiceButtonAppliesAtOnce) {
    appConfig.windowed = 0;
    appConfig.width = 1024;
    appConfig.height = 768;
    SET_Open(true);
    Run();
    // 1024 x 768 is a listed size, so opening the page resets nothing and the single Reset counted
    // below comes from the click.
    EXPECT_EQ(rec.Count(Dev8Op::Reset), 0);
    // A click on "800 x 600": pressed in one frame, released in the next.
    MouseAt(0.5f, 0.51f);
    Press();
    Run();
    Release();
    Run();
    EXPECT_EQ(settingsState.sizeChoice, 1);
    EXPECT_EQ(appConfig.width, 800);
    const auto resets = rec.Calls(Dev8Op::Reset);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].a, 800u);
}

TEST_F(SettingsTest, ClosingWithoutChangesStillSavesAndKeepsTheVolumesInThePlayer) {
    PutPlayer("Ann");
    PLR_LoadAll("Players");
    ASSERT_NE(playerState.current, nullptr);
    // Only the player's copies are changed here, not soundState, so the two must be brought
    // together while the page is in use for the volume checks below to hold.
    playerState.current->effectsVolume = 0.1f;
    playerState.current->musicVolume = 0.2f;
    SET_Open(true);
    EXPECT_FALSE(Run());
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_TRUE(Run(1));  // the page's close button
    EXPECT_FALSE(SET_IsOpen());
    // The choice is used up by the close, so nothing that looks at lastChosen afterwards takes the
    // same click as its own.
    EXPECT_EQ(widgetState.lastChosen, 0);
    EXPECT_EQ(Read(SettingsFile()), "#WINDOWED(1)\n#WIDTH(800)\n#HEIGHT(600)\n");
    EXPECT_FLOAT_EQ(playerState.current->effectsVolume, soundState.effectsVolume);
    EXPECT_FLOAT_EQ(playerState.current->musicVolume, soundState.musicVolume);

    // Closing from outside saves too; closing what is closed does not.
    std::filesystem::remove(SettingsFile());
    SET_Open(false);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    SET_Open(true);
    SET_Open(false);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}
