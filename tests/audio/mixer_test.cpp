// The software mixer: cursors on their own clock, one-shots and loops,
// duplicates over shared memory, and the volume and pan laws.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audio.h"

namespace {

// Checks the software mixer through its AUD_ calls alone, with no device behind it. The fixture
// opens the mixer by hand at 44100 Hz, so time passes only when Mix asks for output frames, and a
// test can say on which frame a cursor or status must change. Mono16 turns samples into a buffer
// ready to play; the tests then set frequency, volume, pan or position, mix, and compare the
// interleaved left and right samples. Cursor positions are in bytes, so a mono 16-bit frame counts
// as 2.
struct MixerTest : ::testing::Test {
    void SetUp() override { ASSERT_EQ(AUD_OpenManual(44100), AUD_OK); }
    void TearDown() override { AUD_Close(); }
    static AudioBuffer* Mono16(const std::vector<int16_t>& pcm, int32_t rate) {
        AudioFormat f{1, rate, 16};
        AudioBuffer* b = nullptr;
        EXPECT_EQ(AUD_CreateBuffer(f, uint32_t(pcm.size() * 2), 0xE8, &b), AUD_OK);
        AUD_Write(b, 0, pcm.data(), uint32_t(pcm.size() * 2));
        return b;
    }
    static std::vector<int16_t> Mix(int32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        AUD_Mix(out.data(), frames);
        return out;
    }
};

TEST_F(MixerTest, OneShotEndsAfterItsLengthAtItsFrequency) {
    // 44100 bytes of mono 16-bit: 22050 frames, one second at 22050 Hz, half a second at 44100 Hz.
    struct Case {
        int32_t frequency;
        int32_t outputFrames;
    } cases[] = {{22050, 44100}, {44100, 22050}};
    for (const Case& c : cases) {
        AudioBuffer* b = Mono16(std::vector<int16_t>(22050, 1000), 22050);
        AUD_SetFrequency(b, c.frequency);
        AUD_Play(b, false);
        // Stopping two frames short and then mixing the last two pins the end between these
        // points: a sound that ends early fails the first check, one that runs on fails the
        // second.
        Mix(c.outputFrames - 2);
        EXPECT_TRUE(AUD_GetStatus(b) & AUD_STATUS_PLAYING) << c.frequency;
        Mix(2);
        EXPECT_FALSE(AUD_GetStatus(b) & AUD_STATUS_PLAYING) << c.frequency;
        AUD_ReleaseBuffer(b);
    }
}

TEST_F(MixerTest, LoopWrapsSampleExactlyAndStopKeepsTheCursor) {
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[size_t(i)] = int16_t(i * 100);
    AudioBuffer* b = Mono16(ramp, 44100);
    AUD_Play(b, true);
    std::vector<int16_t> out = Mix(250);
    // Output frame i must equal ramp sample i % 100, so frames 100 and 200 start the ramp again
    // with no gap or repeated sample. After 250 frames the cursor stands at 250 % 100 = 50 frames,
    // which is 100 bytes.
    for (int i = 0; i < 250; ++i) {
        ASSERT_NEAR(out[size_t(i) * 2], ramp[size_t(i % 100)], 1) << i;
        ASSERT_EQ(out[size_t(i) * 2], out[size_t(i) * 2 + 1]) << "mono goes to both sides";
    }
    EXPECT_EQ(AUD_GetPosition(b), 50u * 2);
    AUD_Stop(b);
    Mix(10);
    EXPECT_EQ(AUD_GetPosition(b), 50u * 2);
    // Stop leaves the cursor at frame 50, so a replay from the top needs the explicit rewind.
    // Without it the next sample would be 5000, not 0.
    AUD_SetPosition(b, 0);
    AUD_Play(b, true);
    EXPECT_NEAR(Mix(1)[0], 0, 1);
}

TEST_F(MixerTest, VolumeAndPanLaws) {
    AudioBuffer* b = Mono16(std::vector<int16_t>(1000, 16000), 44100);
    AUD_Play(b, true);
    AUD_SetVolume(b, -10000);
    for (int16_t s : Mix(100)) ASSERT_EQ(s, 0);
    // Volume is in hundredths of a decibel: -1464 is -14.64 dB, and 10^(-14.64/20) is about 0.185
    // of the amplitude.
    AUD_SetVolume(b, -1464);
    std::vector<int16_t> half = Mix(1);
    EXPECT_NEAR(half[0] / 16000.0, 0.185, 0.002);
    // Back to full volume, so that the pan is measured alone. A positive pan lowers the left side
    // and a negative one the right; at 10000 the left is silent while the right stays at full
    // level.
    AUD_SetVolume(b, 0);
    AUD_SetPan(b, 10000);
    std::vector<int16_t> right = Mix(1);
    EXPECT_EQ(right[0], 0);
    EXPECT_NEAR(right[1], 16000, 1);
    AUD_SetPan(b, -600);  // 6 dB off the right side, the left at unity
    std::vector<int16_t> left = Mix(1);
    EXPECT_NEAR(left[0], 16000, 1);
    EXPECT_NEAR(left[1] / 16000.0, 0.501, 0.002);
}

TEST_F(MixerTest, EightBitIsUnsignedAndDuplicatesShareMemoryWithTheirOwnCursor) {
    AudioFormat f{1, 44100, 8};
    AudioBuffer* b = nullptr;
    ASSERT_EQ(AUD_CreateBuffer(f, 64, 0xE8, &b), AUD_OK);
    AUD_Play(b, true);
    for (int16_t s : Mix(64)) ASSERT_EQ(s, 0) << "a new 8-bit buffer holds silence (0x80)";
    AUD_Stop(b);
    // Unsigned 8-bit samples are centred on 0x80, so 0xC0 is 64 steps above silence, and 64 * 256
    // gives the 16384 expected below.
    std::vector<uint8_t> loud(64, 0xC0);
    AUD_Write(b, 0, loud.data(), 64);
    AudioBuffer* d = nullptr;
    ASSERT_EQ(AUD_DuplicateBuffer(b, &d), AUD_OK);
    // The original's cursor is put at 0 and left stopped. After ten frames the duplicate stands at
    // byte 10, one byte per frame, and the original must still read 0.
    AUD_SetPosition(b, 0);
    AUD_Play(d, false);
    std::vector<int16_t> out = Mix(10);
    EXPECT_NEAR(out[0], 16384, 2);
    EXPECT_EQ(AUD_GetPosition(b), 0u);
    EXPECT_EQ(AUD_GetPosition(d), 10u);
    AUD_ReleaseBuffer(b);  // the duplicate keeps the memory alive
    EXPECT_NEAR(Mix(1)[0], 16384, 2);
}

TEST_F(MixerTest, BadFormatsAndSizesAreRefused) {
    AudioBuffer* b = nullptr;
    EXPECT_EQ(AUD_CreateBuffer(AudioFormat{3, 44100, 16}, 600, 0, &b), AUD_E_BADFORMAT);
    EXPECT_EQ(AUD_CreateBuffer(AudioFormat{1, 44100, 24}, 600, 0, &b), AUD_E_BADFORMAT);
    // Two bytes are less than one stereo 16-bit frame, which takes four. A refused creation must
    // also leave the caller's pointer null.
    EXPECT_EQ(AUD_CreateBuffer(AudioFormat{2, 44100, 16}, 2, 0, &b), AUD_E_INVALIDARG);
    EXPECT_EQ(b, nullptr);
    ASSERT_EQ(AUD_CreateBuffer(AudioFormat{1, 44100, 16}, 8, 0, &b), AUD_OK);
    std::vector<uint8_t> big(100, 1);
    // From offset 4 of an 8-byte buffer only 4 of the 100 bytes fit; the write is shortened and
    // still succeeds. Offset 8 is the end itself, where nothing fits, and that is an error.
    EXPECT_EQ(AUD_Write(b, 4, big.data(), 100), AUD_OK) << "cut at the buffer's end";
    EXPECT_NE(AUD_Write(b, 8, big.data(), 1), AUD_OK);
}

TEST_F(MixerTest, VoicesSumAndTheSumIsClippedAtFullScale) {
    struct Case {
        int16_t a, b;
        int16_t out;
    } cases[] = {
        {10000, 12000, 22000},
        {-10000, 4000, -6000},
        {20000, 20000, 32767},
        {-20000, -20000, -32767},
    };
    for (const Case& c : cases) {
        AudioBuffer* a = Mono16(std::vector<int16_t>(100, c.a), 44100);
        AudioBuffer* b = Mono16(std::vector<int16_t>(100, c.b), 44100);
        AUD_Play(a, true);
        AUD_Play(b, true);
        std::vector<int16_t> out = Mix(10);
        EXPECT_NEAR(out[4], c.out, 1) << c.a << " + " << c.b;
        EXPECT_NEAR(out[5], c.out, 1) << c.a << " + " << c.b;
        // Both voices loop, so they are released before the next case; otherwise they would go on
        // sounding and add to its sum.
        AUD_ReleaseBuffer(a);
        AUD_ReleaseBuffer(b);
    }
}

TEST_F(MixerTest, AFrequencyChangedMidPlayTakesEffectFromTheCursor) {
    std::vector<int16_t> ramp(4000);
    for (int i = 0; i < 4000; ++i) ramp[size_t(i)] = int16_t(i * 4);
    AudioBuffer* b = Mono16(ramp, 22050);
    AUD_Play(b, false);
    Mix(1000);  // half a frame per output frame
    EXPECT_EQ(AUD_GetPosition(b), 500u * 2);
    AUD_SetFrequency(b, 88200);  // now two frames per output frame, from where it stands
    std::vector<int16_t> out = Mix(100);
    for (int i = 0; i < 100; ++i) ASSERT_NEAR(out[size_t(i) * 2], ramp[size_t(500 + 2 * i)], 1) << i;
    EXPECT_EQ(AUD_GetPosition(b), 700u * 2);
    // From frame 700 there are 3300 frames left, and at two per output frame they last 1650 output
    // frames. So the sound still plays after 1649 and ends with one more.
    Mix(1649);
    EXPECT_TRUE(AUD_GetStatus(b) & AUD_STATUS_PLAYING);
    Mix(1);
    EXPECT_FALSE(AUD_GetStatus(b) & AUD_STATUS_PLAYING) << "the rest ends at the new speed";
}

}  // namespace
