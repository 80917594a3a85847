// The intro's voice-over flags, its steps, the skip and where it leads.
#include <gtest/gtest.h>

#include <vector>
#include "../audio/audio_fixtures.h"
#include "core/input.h"
#include "core/timer.h"
#include "core/winmsg.h"
#include "game/rules.h"
#include "render/language.h"
#include "ui/intro.h"
#include "ui/modes.h"

namespace {

class IntroTest : public ::testing::Test {
protected:
    void SetUp() override {
        modeState = ModeState{};
        inputState = InputState{};
        frameTimer = FrameTimer{};
        frameTimer.dt = 0.02f;
        introVoiceAvailable = true;
        languageTable.language = 0;
    }
    // A global, so it is switched off again for tests that have no voice data.
    void TearDown() override { introVoiceAvailable = false; }
};

TEST_F(IntroTest, VoiceFlagsStartClearOnlyWhenTheVoiceDataExists) {
    introVoiceAvailable = true;
    FE_ResetIntro();
    for (uint8_t f : introState.voicePlayed) EXPECT_EQ(f, 0);
    introVoiceAvailable = false;
    FE_ResetIntro();
    // Without data the flags start as already played, so no step tries to start a voice.
    for (uint8_t f : introState.voicePlayed) EXPECT_EQ(f, 1);
}

TEST_F(IntroTest, AStepsVoiceIsMarkedOnceItsCaptionShowsInAnyLanguage) {
    languageTable.language = 2;  // not the first language: flagged, but no stream
    FE_ResetIntro();
    // Stops at the first frame that sets the flag, so the next step's flag can still be checked as
    // clear.
    for (int i = 0; i < 10 && !introState.voicePlayed[0]; ++i) FE_IntroStory();
    EXPECT_EQ(introState.voicePlayed[0], 1);
    EXPECT_EQ(introState.voicePlayed[1], 0);
    // 0 means no channel: the step is marked although nothing plays.
    EXPECT_EQ(introState.voiceChannel, 0);
}

TEST_F(IntroTest, StepsLastTheirClockAndTheLaunchEndsAfterSixteenAndAHalfSeconds) {
    FE_ResetIntro();
    frameTimer.dt = 0.05f;
    int frames = 0;
    while (introState.introStep == 0 && frames < 1000) FE_IntroStory(), ++frames;
    // 1.7 pi is about 5.34 s, or 107 frames of 0.05 s; the tolerance is just over one frame
    // because a step can only end on a frame.
    EXPECT_NEAR(frames * 0.05f, 1.7f * 3.14159f, 0.06f);
    while (introState.introStep < 5 && frames < 2000) FE_IntroStory(), ++frames;
    // frames runs on from the start, so this is the sum of five steps: 21.36 + 4.71 = 26.07 s.
    // Each step may overrun by up to a frame, 0.25 s in all, hence the wider tolerance.
    EXPECT_NEAR(frames * 0.05f, 4 * 1.7f * 3.14159f + 1.5f * 3.14159f, 0.3f);
    modeState.introThenMap = 1;
    while (!modeState.changePending && frames < 3000) FE_IntroStory(), ++frames;
    EXPECT_EQ(modeState.pendingMode, GM_MAP);
    // The request for the map uses the flag up.
    EXPECT_EQ(modeState.introThenMap, 0);
    // introClock covers the launch alone, unlike frames, which by now also holds the 26 s before
    // it.
    EXPECT_NEAR(introState.introClock, 16.5f, 0.06f);
}

// The intro on the mixer without a device, with a drum loop and a first
// voice-over in the archive's place, so that a skip has streams to fade.
class IntroSoundTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        modeState = ModeState{};
        inputState = InputState{};
        introVoiceAvailable = true;
        languageTable.language = 0;
        for (const char* cid : {"OGG_DRUMLOOP", "OGG_INTRO_V1"}) {
            // The inner vectors keep their buffers when streams grows, so the pointers given to
            // OGG_Register stay valid until the fixture is destroyed.
            streams.push_back(WriteOggVorbis(Tone(2.0f, 330), 1, 22050));
            OGG_Register(cid, streams.back().data(), int32_t(streams.back().size()));
        }
    }
    void TearDown() override {
        introVoiceAvailable = false;
        SoundTest::TearDown();
    }
    // One frame of the story with its sound update.
    static void StoryFrame() {
        FE_IntroStory();
        // Cleared after the story has read it, so a key counts for one frame only.
        inputState = InputState{};
        Frame(0.02f);
    }
    std::vector<std::vector<uint8_t>> streams;
};

TEST_F(IntroSoundTest, AKeySkipsToTheMapOrTheTitleFadingTheDrumsAndTheVoice) {
    struct Case {
        uint8_t thenMap;
        GameMode to;
    };
    for (const Case c : {Case{1, GM_MAP}, Case{0, GM_TITLE}}) {
        SCOPED_TRACE(c.thenMap);
        modeState = ModeState{};
        modeState.introThenMap = c.thenMap;
        // Ends the streams of the previous case, so the channels found below belong to this one.
        OGG_StopAll();
        FE_ResetIntro();
        // Both ids are saved before the skip, because the skip sets the fields in introState to 0
        // while the channels themselves are still fading.
        const OggChannelId drums = introState.drumChannel;
        ASSERT_NE(drums, 0);
        for (int i = 0; i < 100 && !introState.voiceChannel; ++i) StoryFrame();
        const OggChannelId voice = introState.voiceChannel;
        ASSERT_NE(voice, 0);
        // No change is pending yet, so the mode requested below can only come from the key.
        EXPECT_EQ(modeState.changePending, 0);

        inputState.pressed[VK_SPACE] = 1;
        // Called directly, not through StoryFrame, so no sound update has run and the fade still
        // has its full 0.4 s when checked.
        FE_IntroStory();
        EXPECT_EQ(modeState.pendingMode, c.to);
        EXPECT_EQ(introState.drumChannel, 0);
        EXPECT_EQ(introState.voiceChannel, 0);
        for (OggChannelId id : {drums, voice}) {
            EXPECT_EQ(OGG_GetChannel(id)->fadeTarget, 0.0f) << id;
            EXPECT_FLOAT_EQ(OGG_GetChannel(id)->fadeTime, 0.4f) << id;
        }
        // Both fall silent over the 0.4 s and free their channels.
        inputState = InputState{};
        // 25 frames of 0.02 s are 0.5 s, a little past the end of the fade.
        for (int i = 0; i < 25; ++i) Frame(0.02f);
        EXPECT_FALSE(OGG_GetChannel(drums)->IsActive());
        EXPECT_FALSE(OGG_GetChannel(voice)->IsActive());
    }
}

TEST_F(IntroTest, AKeyDuringAFadeSkipsNothing) {
    // A key while the change is pending skips nothing again.
    FE_ResetIntro();
    // A skip would now lead to the map and use up this flag; the title still pending and the flag
    // still 1 show that the key did nothing.
    modeState.introThenMap = 1;
    MODE_Request(GM_TITLE);
    inputState.pressed[VK_SPACE] = 1;
    FE_IntroStory();
    EXPECT_EQ(modeState.pendingMode, GM_TITLE);
    EXPECT_EQ(modeState.introThenMap, 1);
}

TEST_F(IntroTest, LeavingTheIntroEndsTheLaunchScenesThrust) {
    MODE_Set(GM_INTRO);
    // Set by hand in place of the launch scene, so that only the change of mode can bring it back
    // to 0.
    gameState.thrust = 0.6f;
    MODE_Set(GM_MAP);
    EXPECT_EQ(gameState.thrust, 0.0f);
    EXPECT_EQ(introState.launchCraft, nullptr);
}

}  // namespace
