// Sound tests run on a mixer without a device: the test moves the clock by
// mixing a number of frames by hand.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/dsound.h"
#include "audio/mp3.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "audio/streams.h"
#include "content/lib/audio_write.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/timer.h"
#include "platform/audio.h"
#include "render/device.h"
#include "render/maths.h"

class SoundTest : public ::testing::Test {
public:
    void SetUp() override {
        // The music draws from the shared random generator: it starts where
        // a fresh program has it, whatever ran before in this process.
        MATH_SetRandState(1);
        appConfig = AppConfig{};
        appWindow = AppWindow{};
        appWindow.active = appWindow.renderReady = appWindow.focus = 1;
        deviceState.deviceLost = 0;
        frameTimer.dt = frameTimer.gameDt = 0;
        soundState = SoundState{};
        mp3State = Mp3State{};
        OGG_ResetForTests();  // no streams of an archive an earlier test loaded
        APP_ResetErrorsForTests();
        SoundManager::manualMixer = true;
        ASSERT_TRUE(SND_Init());
    }
    void TearDown() override {
        SND_Shutdown();
        OGG_ResetForTests();
        AUD_Close();
    }
    // Mixes frames of output (stereo, the mixer's rate) and returns them.
    static std::vector<int16_t> Mix(int32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        AUD_Mix(out.data(), frames);
        return out;
    }
    // One frame of the game: dt seconds of sound, then the update.
    static void Frame(float dt) {
        frameTimer.dt = frameTimer.gameDt = dt;
        Mix(int32_t(dt * float(AUD_OutputRate())));
        SND_Update();
    }
    static std::vector<float> Tone(float seconds, float hz, int32_t rate = 22050, float amp = 0.5f) {
        std::vector<float> v(size_t(seconds * float(rate)));
        for (size_t i = 0; i < v.size(); ++i) v[i] = amp * std::sin(6.2831853f * hz * float(i) / float(rate));
        return v;
    }
    static SampleId Load(const char* cid, const std::vector<uint8_t>& wav) {
        return SND_LoadSample(cid, wav.data(), int32_t(wav.size()));
    }
};
