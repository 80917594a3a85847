// The MP3 player with real tracks: the test encodes short tones, then plays
// the folder through the mixer and listens to what comes out.
#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../core/temp_folder.h"
#include "audio_fixtures.h"
#include "core/input.h"
#include "core/wide.h"
#include "platform/mp3decode.h"
#include "render/maths.h"

namespace {

constexpr int32_t kRate = 22050;
constexpr int32_t kKeyS = 83;

// Mono tones one after another: (seconds, Hz) pairs.
std::vector<int16_t> Tones(std::initializer_list<std::pair<float, float>> parts) {
    std::vector<int16_t> pcm;
    for (auto [seconds, hz] : parts)
        for (float v : SoundTest::Tone(seconds, hz, kRate, 0.5f)) pcm.push_back(int16_t(v * 32767.0f));
    return pcm;
}

void WriteMp3(const std::string& path, const std::vector<int16_t>& pcm) {
    lame_t lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 7);
    ASSERT_GE(lame_init_params(lame), 0);
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200);
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), int(pcm.size()), out.data(), int(out.size()));
    ASSERT_GE(n, 0);
    int tail = lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
    ASSERT_GE(tail, 0);
    // The info frame at the start tells the decoder the encoder's delay and
    // padding, so the track decodes to its own length.
    unsigned char tag[2880];
    const size_t tagBytes = lame_get_lametag_frame(lame, tag, sizeof tag);
    ASSERT_LE(tagBytes, size_t(n + tail));
    std::copy(tag, tag + tagBytes, out.begin());
    lame_close(lame);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), n + tail);
}

// The pitch of the left channel of stereo output at rate Hz, from its swings
// through zero (a swing counts only once it passes a tenth of full scale either
// way, so the decoder's faint noise around silence counts nothing).
float Pitch(const std::vector<int16_t>& stereo, int32_t rate) {
    int swings = 0, side = 0;
    const size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        const int v = stereo[i * 2];
        const int now = v > 3000 ? 1 : v < -3000 ? -1 : 0;
        if (now != 0 && now != side) {
            if (side != 0) ++swings;
            side = now;
        }
    }
    return float(swings) / 2.0f / (float(frames) / float(rate));
}

int16_t Peak(const std::vector<int16_t>& samples) {
    int16_t peak = 0;
    for (int16_t s : samples) peak = std::max<int16_t>(peak, int16_t(std::abs(int(s))));
    return peak;
}

class Mp3PlayTest : public SoundTest {
public:
    TempFolder temp;
    std::string Music() const { return temp.Str() + "/music"; }
    void SetUp() override {
        SoundTest::SetUp();
        std::filesystem::create_directories(Music());
        inputState = InputState{};
    }
    void TearDown() override {
        inputState = InputState{};
        SoundTest::TearDown();
    }
    void Track(const char* name, std::initializer_list<std::pair<float, float>> parts) {
        WriteMp3(Music() + "/" + name, Tones(parts));
    }
    // Switches the player on for the music folder, as a settings file saying
    // PLAYING would, and starts it as the first music does.
    void Start(bool random) {
        WSTR_FromUtf8(mp3State.folder, 512, Music().c_str());
        mp3State.random = random;
        mp3State.playing = 1;
        MP3_Init();
    }
    // Game frames of dt seconds for a while; returns the output of the last one.
    static std::vector<int16_t> Play(float seconds, float dt = 0.05f) {
        std::vector<int16_t> last;
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            frameTimer.dt = frameTimer.gameDt = dt;
            last = Mix(int32_t(dt * float(AUD_OutputRate())));
            SND_Update();
        }
        return last;
    }
    static std::string Left(int i) { return WSTR_ToUtf8(mp3State.tracks[i]); }
};

TEST_F(Mp3PlayTest, DecodesATrackToItsTone) {
    Track("a.mp3", {{0.5f, 440}});
    int32_t channels = 0, rate = 0;
    int64_t frames = 0;
    Mp3Decoder* d = MP3D_Open((Music() + "/a.mp3").c_str(), &channels, &rate, &frames);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, kRate);
    std::vector<int16_t> pcm;
    int16_t chunk[1000];
    for (int32_t n; (n = MP3D_Read(d, chunk, int32_t(sizeof chunk))) > 0;) pcm.insert(pcm.end(), chunk, chunk + n / 2);
    MP3D_Close(d);
    // Up to one frame of the encoder's padding either way.
    EXPECT_NEAR(double(pcm.size()), 0.5 * kRate, 1152);
    std::vector<int16_t> stereo;
    for (int16_t s : pcm) stereo.insert(stereo.end(), {s, s});
    EXPECT_NEAR(Pitch(stereo, kRate), 440, 10);
    EXPECT_NEAR(Peak(pcm), 16383, 1600);

    EXPECT_EQ(MP3D_Open((Music() + "/none.mp3").c_str(), &channels, &rate, &frames), nullptr);
}

TEST_F(Mp3PlayTest, ATrackStartsAtTheMusicLevelAndSilencesTheGameMusic) {
    Track("a.mp3", {{1, 440}});
    Start(false);
    ASSERT_NE(mp3State.buffer, nullptr);
    // Before any update: the first frames are already heard at the music volume (0.6).
    std::vector<int16_t> out = Mix(4410);
    EXPECT_NEAR(Peak(out), 0.5 * 0.6 * 32767, 1200);
    EXPECT_NEAR(Pitch(out, AUD_OutputRate()), 440, 15);
    EXPECT_EQ(SND_Attenuation(1, 1, SND_CAT_MUSIC), 1.0f);
    EXPECT_LT(SND_Attenuation(1, 1, SND_CAT_EFFECTS), 0.1f) << "effects keep their volume";
}

TEST_F(Mp3PlayTest, TheRingIsRefilledSoALongTrackPlaysOnPastFourSeconds) {
    // Longer than the four-second ring: the second tone is only heard if the
    // ring is refilled behind the play cursor.
    Track("long.mp3", {{3, 440}, {3, 1320}});
    Start(false);
    EXPECT_NEAR(Pitch(Play(1), AUD_OutputRate()), 440, 20);
    Play(3);
    EXPECT_NEAR(Pitch(Play(1, 0.5f), AUD_OutputRate()), 1320, 30) << "4.5 to 5 seconds in";
    EXPECT_NE(mp3State.buffer, nullptr);
}

TEST_F(Mp3PlayTest, AtATracksEndTheNextOneFollowsAndTheFolderIsListedAgainAfterTheLast) {
    Track("a.mp3", {{0.5f, 440}});
    Track("b.mp3", {{0.5f, 880}});
    Start(false);
    ASSERT_EQ(mp3State.trackCount, 1);
    EXPECT_EQ(Left(0), "b.mp3") << "alphabetical: a plays first";
    EXPECT_NEAR(Pitch(Play(0.3f, 0.1f), AUD_OutputRate()), 440, 20);
    Play(0.4f);
    EXPECT_EQ(mp3State.trackCount, 0) << "b is playing";
    EXPECT_NEAR(Pitch(Play(0.1f, 0.1f), AUD_OutputRate()), 880, 30);
    Play(0.6f);
    ASSERT_EQ(mp3State.trackCount, 1) << "after b the folder is listed again and a plays";
    EXPECT_EQ(Left(0), "b.mp3");
    EXPECT_NEAR(Pitch(Play(0.1f, 0.1f), AUD_OutputRate()), 440, 30);
}

TEST_F(Mp3PlayTest, CtrlSSkipsToTheNextTrackButCtrlShiftSDoesNot) {
    struct Case {
        const char* what;
        int32_t modifiers, key;
        bool skips;
    } cases[] = {
        {"Ctrl+S", INP_CTRL, kKeyS, true},
        {"Ctrl+Shift+S", INP_CTRL | INP_SHIFT, kKeyS, false},
        {"S alone", 0, kKeyS, false},
        {"Ctrl+D", INP_CTRL, 68, false},
    };
    Track("a.mp3", {{2, 440}});
    Track("b.mp3", {{2, 880}});
    for (const Case& c : cases) {
        MP3_Stop();
        mp3State = Mp3State{};
        Start(false);
        Play(0.2f);
        inputState.modifiers = c.modifiers;
        inputState.lastKey = c.key;
        Play(0.05f);
        inputState = InputState{};
        EXPECT_EQ(mp3State.trackCount, c.skips ? 0 : 1) << c.what;
        EXPECT_NEAR(Pitch(Play(0.2f, 0.2f), AUD_OutputRate()), c.skips ? 880 : 440, 30) << c.what;
    }
}

TEST_F(Mp3PlayTest, RandomOrderTakesTheTrackTheGeneratorPicks) {
    Track("a.mp3", {{0.5f, 440}});
    Track("b.mp3", {{0.5f, 880}});
    // Generator states whose first pick among two tracks is the first or the second.
    uint32_t pickFirst = 0, pickSecond = 0;
    bool haveFirst = false, haveSecond = false;
    for (uint32_t s = 1; !(haveFirst && haveSecond); ++s) {
        MATH_SetRandState(s);
        const int32_t pick = MATH_RandomInt(0, 999) % 2;
        if (pick == 0 && !haveFirst) pickFirst = s, haveFirst = true;
        if (pick == 1 && !haveSecond) pickSecond = s, haveSecond = true;
    }
    struct Case {
        const char* what;
        bool random;
        uint32_t state;
        const char* left;  // the track not yet played
    } cases[] = {
        {"in order", false, pickSecond, "b.mp3"},
        {"random, first picked", true, pickFirst, "b.mp3"},
        {"random, second picked", true, pickSecond, "a.mp3"},
    };
    for (const Case& c : cases) {
        MP3_Stop();
        mp3State = Mp3State{};
        MATH_SetRandState(c.state);
        Start(c.random);
        ASSERT_EQ(mp3State.trackCount, 1) << c.what;
        EXPECT_EQ(Left(0), c.left) << c.what;
        Play(0.7f);
        EXPECT_EQ(mp3State.trackCount, 0) << c.what << ": each track plays once before the list is made again";
    }
}

TEST_F(Mp3PlayTest, MinimisingHoldsTheTrackSilentAndRestoringGoesOnWhereItWas) {
    Track("long.mp3", {{6, 440}});
    Start(false);
    struct Leave {
        const char* what;
        void (*apply)();
    } leaves[] = {
        {"minimised", [] { appWindow.active = 0, appWindow.focus = 0; }},
        {"behind an error box", [] { appWindow.active = 0, appWindow.renderReady = 0; }},
    };
    for (const Leave& l : leaves) {
        Play(0.5f);
        const uint32_t before = AUD_GetPosition(mp3State.buffer);
        const int64_t playedBefore = mp3State.played;
        l.apply();
        SND_Update();  // the one update the window gives on leaving; no frames run after it
        for (int16_t s : Mix(5 * AUD_OutputRate())) ASSERT_EQ(s, 0) << l.what << ": nothing plays on";
        EXPECT_EQ(AUD_GetPosition(mp3State.buffer), before) << l.what;

        appWindow.active = appWindow.focus = appWindow.renderReady = 1;
        SND_Update();
        EXPECT_EQ(AUD_GetPosition(mp3State.buffer), before) << l.what;
        EXPECT_EQ(mp3State.played, playedBefore) << l.what;
        std::vector<int16_t> out = Mix(4410);
        EXPECT_NEAR(Peak(out), 0.5 * 0.6 * 32767, 1200) << l.what << ": back at the music level";
        EXPECT_NEAR(Pitch(out, AUD_OutputRate()), 440, 15) << l.what;
    }
}

}  // namespace
