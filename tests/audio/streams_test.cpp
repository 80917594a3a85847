// Streamed OGG channels: lookup by name, the two-half refill against a
// reference decode, loops, the end of a stream, fades and damaged entries.
#include <cstring>
#include <vector>

#include "audio_fixtures.h"
#include "platform/oggdecode.h"

namespace {

// A stream with a tone whose pitch moves, so that any repeated or skipped stretch shows.
std::vector<uint8_t> Stream(float seconds) {
    // The cast drops any part sample: 0.25 s gives 5512 mono samples, or 11024 bytes of 16-bit PCM
    // before encoding.
    std::vector<float> pcm(size_t(seconds * 22050));
    float phase = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        // The phase counts whole cycles and grows by pitch over rate, so the pitch climbs from 200
        // Hz to just under 500 Hz without a jump in the wave. A steady tone would match itself
        // after a slip of a whole period, while this one does not.
        phase += (200.0f + 300.0f * float(i) / float(pcm.size())) / 22050.0f;
        pcm[i] = 0.5f * std::sin(6.2831853f * phase);
    }
    return WriteOggVorbis(pcm, 1, 22050);
}

struct MemCursor {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

// The whole stream as the decoder gives it.
std::vector<int16_t> Reference(const std::vector<uint8_t>& ogg) {
    // The channel serves here just as the memory source that the callbacks read from, so it has to
    // outlive the decoder opened on it.
    OggChannel ch;
    ch.data = ogg.data();
    ch.size = int32_t(ogg.size());
    OggDecoderCallbacks cb = {OGG_MemRead, OGG_MemSeek, OGG_MemClose, OGG_MemTell};
    OggDecoder* d = OGGD_Open(&ch, cb, nullptr, nullptr);
    std::vector<int16_t> out;
    std::vector<int16_t> buf(4096);
    // The byte count passed, 8192, is the 4096 samples of the buffer, and n also counts bytes,
    // hence n / 2 samples are kept. Zero ends the loop; a negative result adds nothing and the
    // reading goes on.
    for (int32_t n; (n = OGGD_Read(d, buf.data(), 8192)) != 0;)
        if (n > 0) out.insert(out.end(), buf.begin(), buf.begin() + n / 2);
    OGGD_Close(d);
    return out;
}

class StreamTest : public SoundTest {
public:
    void SetUp() override {
        SoundTest::SetUp();
        // The base set-up runs first, so its output is closed here and opened again in manual
        // mode, where the test itself pulls the frames through Mix.
        AUD_Close();
        SoundManager::manualMixer = true;
        ASSERT_EQ(AUD_OpenManual(22050), AUD_OK);  // one output frame per stream frame
        soundState.effectsVolume = 1;
    }
    void Register(const char* cid, const std::vector<uint8_t>& ogg) {
        // Registration receives a bare pointer, so the bytes are copied into the fixture to
        // outlive the caller's temporary. When the outer vector grows it moves the inner ones,
        // which keep their buffers, and pointers registered earlier stay valid.
        kept.push_back(ogg);
        OGG_Register(cid, kept.back().data(), int32_t(kept.back().size()));
    }
    // Plays frames in game frames of 0.1 s, collecting the left channel.
    std::vector<int16_t> Play(int32_t frames) {
        std::vector<int16_t> left;
        while (frames > 0) {
            // 2205 frames are 0.1 s at 22050 Hz. The last piece may be shorter, yet the update
            // after it still counts a full 0.1 s.
            int32_t n = std::min(frames, 2205);
            std::vector<int16_t> out = Mix(n);
            // The mix is interleaved stereo, so frame i has its left sample at index 2 * i.
            for (int32_t i = 0; i < n; ++i) left.push_back(out[size_t(i) * 2]);
            frames -= n;
            frameTimer.dt = 0.1f;
            SND_Update();
        }
        return left;
    }
    std::vector<std::vector<uint8_t>> kept;
};

TEST_F(StreamTest, NamesMatchAfterTheirPrefixIgnoringCaseAndNineChannelsPlay) {
    Register("OGG_LEVEL01A", Stream(0.5f));
    EXPECT_NE(OGG_Play("SND_LEVEL01A", true, 1), 0);
    EXPECT_NE(OGG_Play("ogg_level01a", true, 1), 0);
    EXPECT_EQ(OGG_Play("SND_LEVEL01B", true, 1), 0);
    EXPECT_EQ(OGG_Play("OGG", true, 1), 0) << "a name shorter than its prefix matches nothing";
    // The two successful plays above hold channels 1 and 2. Expecting 3 next also shows that the
    // two failed lookups used up no channel.
    for (int i = 3; i <= 9; ++i) EXPECT_EQ(OGG_Play("OGG_LEVEL01A", true, 1), i);
    EXPECT_EQ(OGG_Play("OGG_LEVEL01A", true, 1), 0) << "a 10th stream is not started";
}

TEST_F(StreamTest, ALongStreamPlaysAsItsReferenceDecodeAcrossHalfChanges) {
    const std::vector<uint8_t> ogg = Stream(20.0f);  // about three halves of mono 22050 Hz
    Register("OGG_LONG", ogg);
    const std::vector<int16_t> ref = Reference(ogg);
    OggChannelId id = OGG_Play("OGG_LONG", false, 1);
    ASSERT_NE(id, 0);
    // One second beyond the reference leaves room to check the silence and gives the updates time
    // to stop the channel.
    std::vector<int16_t> heard = Play(int32_t(ref.size()) + 22050);
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_NEAR(heard[i], ref[i], 1) << "frame " << i;
    for (size_t i = ref.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << "silence after the end";
    EXPECT_FALSE(OGG_GetChannel(id)->IsActive()) << "stopped after its real end";
}

TEST_F(StreamTest, AShortLoopRepeatsWithoutAGapAndAShortOneShotIsHeardWhole) {
    const std::vector<uint8_t> ogg = Stream(0.25f);  // well under 15000 bytes of PCM
    Register("OGG_SHORT", ogg);
    const std::vector<int16_t> ref = Reference(ogg);
    ASSERT_LT(ref.size() * 2, 15000u);
    OggChannelId loop = OGG_Play("OGG_SHORT", true, 1);
    std::vector<int16_t> heard = Play(int32_t(ref.size()) * 5);
    // The index wraps at the loop's length: with 5512 reference frames, heard frame 5512 must
    // equal reference frame 0. A gap or a lost frame at the seam would shift the frames after it.
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_NEAR(heard[i], ref[i % ref.size()], 1) << i;
    EXPECT_TRUE(OGG_GetChannel(loop)->nearEnd);
    // The loop has to stop first, or it would be mixed into the one-shot measured next.
    OGG_Stop(loop);

    OggChannelId once = OGG_Play("OGG_SHORT", false, 1);
    heard = Play(int32_t(ref.size()) + 4410);
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_NEAR(heard[i], ref[i], 1) << i;
    EXPECT_FALSE(OGG_GetChannel(once)->IsActive());
}

TEST_F(StreamTest, AFadeToZeroFreesTheChannel) {
    Register("OGG_A", Stream(1.0f));
    OggChannelId id = OGG_Play("OGG_A", true, 1);
    OGG_FadeTo(0, 0.3f, id);
    // Two updates of 0.1 s take 0.2 / 0.3 off the full level, leaving 1/3. The third update below
    // brings it to zero, which frees the channel.
    Play(2205 * 2);
    ASSERT_TRUE(OGG_GetChannel(id)->IsActive());
    EXPECT_NEAR(OGG_GetChannel(id)->fadeLevel, 1.0f / 3.0f, 1e-4);
    Play(2205);
    EXPECT_FALSE(OGG_GetChannel(id)->IsActive());
    OGG_FadeTo(0, 0, id);  // a free channel takes nothing
}

TEST_F(StreamTest, DamagedOrEmptyStreamsFailWithoutHanging) {
    std::vector<uint8_t> good = Stream(0.5f);
    std::vector<uint8_t> cut(good.begin(), good.begin() + 60);
    std::vector<uint8_t> noise(5000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> broken = good;
    // The first half stays intact, so the stream opens normally and the damage is met during
    // playback.
    for (size_t i = broken.size() / 2; i < broken.size(); ++i) broken[i] ^= 0x5A;
    Register("OGG_CUT", cut);
    Register("OGG_NOISE", noise);
    Register("OGG_EMPTY", WriteOggVorbis({}, 1, 22050));
    Register("OGG_BROKEN", broken);
    EXPECT_EQ(OGG_Play("OGG_CUT", true, 1), 0);
    EXPECT_EQ(OGG_Play("OGG_NOISE", true, 1), 0);
    EXPECT_EQ(OGG_Play("OGG_EMPTY", true, 1), 0) << "a looping stream with no sound would never fill";
    OggChannelId id = OGG_Play("OGG_BROKEN", true, 1);  // damaged in its second half: plays what it can
    // Two seconds of a half-second loop lead the decoder into the damage. Either play result is
    // accepted; what counts is that this returns and no quit is asked for.
    Play(22050 * 2);
    (void)id;
    EXPECT_FALSE(appWindow.quit);
}

}  // namespace
