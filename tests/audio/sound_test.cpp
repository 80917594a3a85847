// Samples, instances, the volume law, ambient loops and the per-frame update.
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "../core/log_capture.h"
#include "audio_fixtures.h"
#include "test_env.h"
#include "core/log.h"

namespace {

// Checks samples, playing instances, volumes, fades and ambient loops by calling the SND_
// functions and reading the shared soundState and the mixer buffers behind it. Wav makes a tone in
// memory, Load puts it into a sample row, and SND_Play returns a handle through which the instance
// is looked up again. Frame mixes first and updates afterwards, so a sound that runs out during a
// frame is noticed in that frame's update. The SoundOff tests run without the fixture and set up
// the configuration themselves.
std::vector<uint8_t> Wav(float seconds = 0.1f) { return WriteWav16(SoundTest::Tone(seconds, 440), 1, 22050); }

// Writes the low byte first, the order WAV headers use: 8 becomes 08 00 00 00. The four bytes from
// at must already exist in w.
void Put32(std::vector<uint8_t>& w, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) w[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST_F(SoundTest, WaveEntriesLoadIntoRowsFromThreeAndDamagedOnesAreRefused) {
    const std::vector<uint8_t> good = Wav();
    EXPECT_EQ(Load("SND_A", good), 3);
    EXPECT_EQ(Load("SND_A", good), 3) << "a CID already loaded keeps its row";
    EXPECT_EQ(soundState.samples[3].sampleRate, 22050);
    // The file's size less its 44-byte header and the 8 bytes of padding at the end of the data.
    EXPECT_EQ(soundState.samples[3].dataBytes, int32_t(good.size()) - 44 - 8) << "the last 8 bytes are not played";
    // Names are matched with their case, and 0 means that no such sample is loaded.
    EXPECT_EQ(SND_GetSampleID("SND_A"), 3);
    EXPECT_EQ(SND_GetSampleID("snd_a"), 0);
    EXPECT_EQ(SND_GetSampleID(""), 0);

    struct Damage {
        const char* what;
        void (*apply)(std::vector<uint8_t>&);
    } damages[] = {
        {"data length past the entry", [](std::vector<uint8_t>& w) { Put32(w, 40, uint32_t(w.size())); }},
        {"data length below the padding", [](std::vector<uint8_t>& w) { Put32(w, 40, 7); }},
        {"only the padding", [](std::vector<uint8_t>& w) { Put32(w, 40, 8); }},
        {"not PCM", [](std::vector<uint8_t>& w) { w[20] = 3; }},
        {"three channels", [](std::vector<uint8_t>& w) { w[22] = 3; }},
        {"24 bits", [](std::vector<uint8_t>& w) { w[34] = 24; }},
        {"cut inside the header", [](std::vector<uint8_t>& w) { w.resize(30); }},
    };
    for (const Damage& d : damages) {
        // A fresh copy for each case, so that it carries one kind of damage only. The offsets are
        // those of the WAV header: 20 is the format tag, 22 the channels, 34 the bits per sample
        // and 40 the data length.
        std::vector<uint8_t> w = good;
        d.apply(w);
        EXPECT_EQ(Load("SND_BAD", w), 0) << d.what;
    }
    EXPECT_FALSE(appWindow.quit) << "a damaged entry does not end the run";

    // Starting at row 4 also shows that the refused entries above used up no rows.
    for (int i = 4; i < SND_MAX_SAMPLES; ++i) ASSERT_EQ(Load(("SND_F" + std::to_string(i)).c_str(), good), i);
    EXPECT_EQ(Load("SND_ONEMORE", good), 0) << "the table is full";
}

TEST_F(SoundTest, VolumeLaw) {
    const SampleId id = Load("SND_A", Wav());
    // Where a category should follow one setting, the other is given a different value, so taking
    // the wrong factor changes the result. The sent value is in hundredths of a decibel, with 0
    // for full level and -10000 for silence.
    struct Case {
        const char* what;
        float volume;
        int32_t category;
        float effects, music;
        bool mute, mp3;
        int32_t sent;
    } cases[] = {
        {"full", 1, 0, 1, 1, false, false, 0},
        {"effects at half", 1, 0, 0.5f, 1, false, false, -1464},
        {"interface follows effects", 1, 1, 0.5f, 1, false, false, -1464},
        {"music follows music", 1, 2, 0.1f, 0.5f, false, false, -1464},
        {"music while the MP3 player plays", 1, 2, 1, 1, false, true, -10000},
        {"effects while the MP3 player plays", 1, 0, 1, 1, false, true, 0},
        {"other categories take no factor", 1, 7, 0.1f, 0.1f, false, false, 0},
        {"too quiet becomes silence", 0.01f, 0, 1, 1, false, false, -10000},
        {"mute", 1, 0, 1, 1, true, false, -10000},
    };
    for (const Case& c : cases) {
        soundState.effectsVolume = c.effects;
        soundState.musicVolume = c.music;
        soundState.mute = c.mute;
        mp3State.playing = c.mp3;
        // Starts at 0.3, a volume no case uses, so that the value read below has to come from the
        // later SND_SetVolume.
        SoundHandle h = SND_Play(id, true, -1, 0.3f, 0);
        ASSERT_NE(h, 0);
        SND_SetCategory(c.category, h);
        SND_SetVolume(c.volume, h);
        EXPECT_EQ(SND_GetInstance(h)->buffer->volume, c.sent) << c.what;
        SND_Stop(h);
    }
}

TEST_F(SoundTest, HandlesSlotsAndTheLastPlayedInstance) {
    const SampleId id = Load("SND_A", Wav());
    SoundHandle first = SND_Play(id, true, -1, 1, 0);
    ASSERT_NE(first, 0);
    // Sample 0 is no sample: the play fails and also clears the last-played instance, which is the
    // one that handle 0 refers to in the next call.
    EXPECT_EQ(SND_Play(0, false, -1, 1, 0), 0);
    SND_SetVolume(0.2f, 0);  // no last-played instance any more: nothing changes
    EXPECT_EQ(SND_GetInstance(first)->volume, 1.0f);

    // A handle holds the slot above bit 24 and a serial in the low 24 bits. Adding 1 keeps the
    // slot but changes the serial, so an old handle cannot reach a newer sound in the same slot.
    EXPECT_EQ(SND_GetInstance(first + 1), nullptr) << "another serial in the same slot";
    // The slots run from 0 to 49, so slot 50 is outside the table and must give null.
    EXPECT_EQ(SND_GetInstance((50 << 24) + 1), nullptr);
    SND_Stop(first);
    EXPECT_EQ(SND_GetInstance(first), nullptr);

    // 16777214 is the last serial given out; the play after it starts again at 1.
    soundState.serial = 16777214;
    SoundHandle last = SND_Play(id, true, -1, 1, 0);
    EXPECT_EQ(last & 0xFFFFFF, 16777214);
    EXPECT_EQ(SND_Play(id, true, -1, 1, 0) & 0xFFFFFF, 1) << "serials wrap to 1";
    SND_StopAll(false);

    for (int i = 0; i < SND_MAX_INSTANCES; ++i) ASSERT_NE(SND_Play(id, true, -1, 1, 0), 0);
    EXPECT_EQ(SND_Play(id, true, -1, 1, 0), 0) << "a 51st sound is not started";
}

TEST_F(SoundTest, PanFrequencyAndBufferSharing) {
    const SampleId id = Load("SND_A", Wav(1.0f));
    SoundHandle h = SND_Play(id, false, 44100, 1, -1);
    AudioBuffer* b = SND_GetInstance(h)->buffer;
    EXPECT_EQ(b->pan, -10000);
    EXPECT_EQ(b->frequency, 44100) << "44100 is an octave up from the recorded pitch";
    // Pan runs from -1 to 1 and is scaled to 10000 either way; 5 is held to the limit instead of
    // being sent as 50000.
    SND_SetPan(5, h);
    EXPECT_EQ(b->pan, 10000);
    SND_SetPan(0, h);
    EXPECT_EQ(b->pan, 0);

    // Four buffers: a fifth play takes one of them and starts it again.
    SND_StopAll(false);
    Mix(10);
    std::vector<AudioBuffer*> used;
    for (int i = 0; i < 4; ++i) used.push_back(SND_GetInstance(SND_Play(id, false, -1, 1, 0))->buffer);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) EXPECT_NE(used[size_t(i)], used[size_t(j)]);
    // Moves the four cursors off the start, so that position 0 on the fifth play proves the reused
    // buffer was rewound. The sample lasts a second, so the four are still playing when it is
    // taken.
    Mix(1000);
    AudioBuffer* fifth = SND_GetInstance(SND_Play(id, false, -1, 1, 0))->buffer;
    EXPECT_NE(std::find(used.begin(), used.end(), fifth), used.end());
    EXPECT_EQ(AUD_GetPosition(fifth), 0u);
    // The number of buffers depends on the exact name: two names have counts of their own, and the
    // lower-case spelling falls back to the usual 4.
    EXPECT_EQ(SND_GetBufferCount("SND_E_POWERUP"), 3);
    EXPECT_EQ(SND_GetBufferCount("SND_TITLE"), 1);
    EXPECT_EQ(SND_GetBufferCount("snd_title"), 4);
}

TEST_F(SoundTest, UpdateFreesFinishedSoundsRunsFadesAndFollowsTheWindow) {
    const SampleId id = Load("SND_A", Wav(0.1f));
    SoundHandle once = SND_Play(id, false, -1, 1, 0);
    SoundHandle loop = SND_Play(id, true, -1, 1, 0);
    Frame(0.05f);
    EXPECT_NE(SND_GetInstance(once), nullptr);
    // 0.05 + 0.06 = 0.11 s, just past the end of the 0.1 s sample. The looping instance must
    // survive the same update.
    Frame(0.06f);
    EXPECT_EQ(SND_GetInstance(once), nullptr) << "freed on the first update after it ended";
    ASSERT_NE(SND_GetInstance(loop), nullptr);

    // Losing the focus silences the loop but does not stop it: the same handle is still valid when
    // the focus returns.
    appWindow.focus = 0;
    Frame(0.01f);
    EXPECT_EQ(SND_GetInstance(loop)->buffer->volume, -10000);
    appWindow.focus = 1;
    Frame(0.01f);
    EXPECT_GT(SND_GetInstance(loop)->buffer->volume, -10000);

    SND_FadeTo(0, 0.2f, loop);
    // Half of the 0.2 s fade takes the level from 1 to 0.5; the second half reaches 0 and frees
    // the instance.
    Frame(0.1f);
    ASSERT_NE(SND_GetInstance(loop), nullptr);
    EXPECT_NEAR(SND_GetInstance(loop)->fadeLevel, 0.5f, 1e-4);
    Frame(0.1f);
    EXPECT_EQ(SND_GetInstance(loop), nullptr) << "a fade to 0 stops the sound";
}

TEST_F(SoundTest, AmbientLoopsFadeOnRealTimeAndEaseTheirCeilingOnGameTime) {
    Load("SND_HUM", Wav(0.5f));
    AmbientId a = SND_AddAmbient("SND_HUM", 0.1f, 0.4f, 1.0f, 0, 1);
    ASSERT_EQ(a, 0);
    AmbientLoop& loop = soundState.ambients[a];
    SND_SetAmbient(a, 1, -1);
    // The fade in takes 0.1 s, so a frame of 0.05 s raises the level by 0.5 and the second one
    // completes it.
    Frame(0.05f);
    EXPECT_NEAR(loop.level, 0.5f, 1e-4);
    ASSERT_NE(loop.handle, 0);
    Frame(0.05f);
    EXPECT_NEAR(loop.level, 1.0f, 1e-4);
    EXPECT_EQ(SND_GetInstance(loop.handle)->volume, 1.0f);

    // Two requests in a frame: the higher wins; paused game time freezes the ceiling.
    SND_SetAmbient(a, 1, 0.3f);
    SND_SetAmbient(a, 1, 0.8f);
    // The times are set by hand here because Frame gives real and game time the same value, and
    // the pause below needs them apart.
    frameTimer.dt = 0.03f;
    frameTimer.gameDt = 0.03f;
    SND_Update();
    // The ceiling moves a tenth of the way from 1 to 0.8, to 0.98. Had the lower request won, it
    // would be 0.93.
    EXPECT_NEAR(loop.maxLevel, 1.0f + (0.8f - 1.0f) * 0.1f, 1e-4);
    SND_SetAmbient(a, 1, 0.0f);
    frameTimer.gameDt = 0;
    SND_Update();
    // With no game time passing the ceiling stays at 0.98, although the new request is for 0.
    EXPECT_NEAR(loop.maxLevel, 0.98f, 1e-4);

    SND_SetAmbient(a, 0, -1);
    // The fade out takes 0.4 s, so after 0.3 s the loop is still audible. The last frame of 0.11 s
    // goes slightly past the end, so rounding cannot leave a trace of level.
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    EXPECT_NE(loop.handle, 0);
    Frame(0.11f);
    EXPECT_EQ(loop.handle, 0) << "stopped once silent";
    EXPECT_EQ(SND_AddAmbient("SND_HUM", 0.001f, 0.001f, 1, 1, 0), 1);
    SND_SetAmbient(1, 1, -1);
    Frame(0.01f);
    EXPECT_EQ(soundState.ambients[1].level, 1.0f) << "a fade shorter than 0.01 s jumps";
    EXPECT_EQ(soundState.ambients[1].on, 0) << "autoOff";
    for (int i = 2; i < SND_MAX_AMBIENTS; ++i) SND_AddAmbient("SND_HUM", 1, 1, 1, 0, 0);
    // A full table answers -1, since 0 is a valid ambient number.
    EXPECT_EQ(SND_AddAmbient("SND_HUM", 1, 1, 1, 0, 0), -1);
}

TEST(SoundOff, EveryCallIsANoOpWithNoSound) {
    appConfig = AppConfig{};
    appConfig.noSound = 1;
    // Starting with sound switched off counts as success, unlike a device that fails to open in
    // the next test.
    EXPECT_TRUE(SND_Init());
    std::vector<uint8_t> w = Wav();
    EXPECT_EQ(SND_LoadSample("SND_A", w.data(), int32_t(w.size())), 0);
    EXPECT_EQ(SND_Play(3, false, -1, 1, 0), 0);
    EXPECT_EQ(SND_AddAmbient("SND_A", 1, 1, 1, 0, 0), -1);
    EXPECT_EQ(OGG_Play("OGG_A", true, 1), 0);
    SND_Update();
    SND_Shutdown();
}

TEST(SoundOff, AFailedStartSwitchesSoundOffForTheRun) {
    appConfig = AppConfig{};
    APP_ResetErrorsForTests();
    LogCapture log;
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    // The driver is read when the audio service starts: start it anew.
    AUD_Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The fixture leaves this flag set for the whole process. It has to be cleared here, or the
    // start would use the mixer without a device and never meet the missing driver.
    SoundManager::manualMixer = false;
    EXPECT_FALSE(SND_Init());
    const std::string text = log.Text();
    EXPECT_EQ(appConfig.noSound, 1);
    EXPECT_STREQ(APP_FirstErrorCode(), "DSU01");
    EXPECT_EQ(SND_Play(3, false, -1, 1, 0), 0);
    EXPECT_NE(text.find("Tessavon Report : DSU01 : Could not open the sound device : "), std::string::npos) << text;
    // The failed start left noSound at 1 and an error on record. Both outlast the test, so they
    // are cleared for whatever runs next.
    appConfig = AppConfig{};
    APP_ResetErrorsForTests();
}

}  // namespace

namespace {

TEST_F(SoundTest, ASecondStartReleasesEverythingMadeOnTheFirstDevice) {
    const SampleId id = Load("SND_A", Wav());
    ASSERT_NE(SND_Play(id, true, -1, 1, 0), 0);
    // Starts again without a shutdown in between. The sample table must be emptied with the old
    // buffers: the old number plays nothing until a new load fills row 3 again.
    ASSERT_TRUE(SND_Init());
    EXPECT_EQ(SND_GetSampleID("SND_A"), 0);
    EXPECT_EQ(SND_Play(id, true, -1, 1, 0), 0) << "no sample is left pointing at the old device";
    EXPECT_EQ(Load("SND_A", Wav()), 3);
    EXPECT_NE(SND_Play(3, true, -1, 1, 0), 0);
}

}  // namespace
