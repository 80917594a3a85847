// The music scripts: segment order, seamless repeats, crossfades, switching
// music and giving way to the MP3 player.
#include <string>
#include <vector>

#include "audio_fixtures.h"

namespace {

class MusicTest : public SoundTest {
public:
    void SetUp() override {
        SoundTest::SetUp();
        const char* names[] = {"OGG_INTRO01", "OGG_INTRO02", "OGG_INTRO03", "OGG_TITLE", "OGG_DRUMLOOP",
                               "OGG_LEVEL01A", "OGG_LEVEL01B", "OGG_LEVEL02A"};
        for (const char* n : names) {
            // Longer than a half of the stream buffer, as the game's segments are,
            // so that each end of a looping segment falls in its own refill.
            std::vector<float> mono = Tone(2.5f, 330, 44100);
            std::vector<float> stereo;
            for (float v : mono) stereo.insert(stereo.end(), {v, v});
            kept.push_back(WriteOggVorbis(stereo, 2, 44100));
            OGG_Register(n, kept.back().data(), int32_t(kept.back().size()));
        }
    }
    // The cursor went back, and not by wrapping round the end of the buffer.
    static bool Restarted(uint32_t before, uint32_t now) {
        return now < before && before < uint32_t(OGG_BUFFER_BYTES) - 20000;
    }
    // Runs frames of 0.05 s, noting each segment as it starts (a new channel,
    // or the same channel number started again from the top); a repeat that
    // continues the same stream is noted with a "+".
    std::vector<std::string> Run(float seconds) {
        std::vector<std::string> seen;
        int32_t lastChannel = 0;
        uint32_t lastCursor = 0;
        int32_t lastStep = musicState.step;
        for (float t = 0; t < seconds; t += 0.05f) {
            Frame(0.05f);
            OggChannel* ch = OGG_GetChannel(musicState.channel);
            const uint32_t cursor = ch && ch->buffer ? AUD_GetPosition(ch->buffer) : 0;
            if (musicState.channel && (musicState.channel != lastChannel || Restarted(lastCursor, cursor))) seen.push_back(ch->name);
            else if (musicState.channel && musicState.step != lastStep && musicState.delay > 0) seen.push_back("+");
            lastChannel = musicState.channel;
            lastCursor = cursor;
            lastStep = musicState.step;
        }
        return seen;
    }
    std::vector<std::vector<uint8_t>> kept;
};

TEST_F(MusicTest, TitlePlaysItsThemeOnceThenTheDrumLoopForEver) {
    MUS_Play("MUS_TITLE", true);
    std::vector<std::string> seen = Run(10.0f);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "SND_TITLE");
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], "SND_DRUMLOOP") << i;
}

TEST_F(MusicTest, IntroRepeatsASegmentWithoutABreakThenEnds) {
    MUS_Play("MUS_INTRO", true);
    std::vector<std::string> seen = Run(20.0f);
    const std::vector<std::string> want = {"SND_INTRO03", "SND_INTRO01", "+", "+", "+", "SND_INTRO02"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(musicState.current, nullptr);
    EXPECT_EQ(musicState.channel, 0);
    for (int i = 1; i < OGG_CHANNELS; ++i) EXPECT_FALSE(oggState.channels[i].IsActive()) << i;
}

TEST_F(MusicTest, PlayIgnoresTheSameOrAnUnknownNameAndFadesOnSwitchOrNull) {
    MUS_Play("MUS_LEVEL02", true);
    Frame(0.05f);
    const int32_t first = musicState.channel;
    ASSERT_NE(first, 0);
    EXPECT_EQ(oggState.channels[first].category, 2);
    EXPECT_EQ(oggState.channels[first].volume, 0.7f);
    MUS_Play("MUS_LEVEL02", true);
    MUS_Play("MUS_NOSUCH", true);
    EXPECT_EQ(musicState.channel, first);

    MUS_Play("MUS_LEVEL01", true);
    EXPECT_EQ(musicState.channel, 0);
    EXPECT_NEAR(musicState.delay, 0.5f, 1e-6);
    EXPECT_NEAR(oggState.channels[first].fadeTime, 0.5f, 1e-6);
    Run(0.45f);
    EXPECT_EQ(musicState.channel, 0) << "the new music waits for the old one's fade";
    Run(0.15f);
    ASSERT_NE(musicState.channel, 0);
    EXPECT_STREQ(OGG_GetChannel(musicState.channel)->name, "SND_LEVEL02A");
    int32_t active = 0;
    for (int i = 1; i < OGG_CHANNELS; ++i) active += oggState.channels[i].IsActive();
    EXPECT_EQ(active, 1) << "the old music's channel was freed";

    const int32_t second = musicState.channel;
    MUS_Play(nullptr, true);
    EXPECT_EQ(musicState.current, nullptr);
    Run(0.6f);
    EXPECT_FALSE(oggState.channels[second].IsActive());
}

TEST_F(MusicTest, TheMusicGivesWayToTheMp3Player) {
    MUS_Play("MUS_LEVEL02", true);
    Frame(0.05f);
    const int32_t ch = musicState.channel;
    mp3State.playing = 1;
    SND_RefreshVolumes();
    Frame(0.05f);
    EXPECT_EQ(oggState.channels[ch].buffer->volume, -10000);
    EXPECT_TRUE(musicState.mp3Silenced);
    mp3State.playing = 0;
    SND_RefreshVolumes();
    Frame(0.05f);
    EXPECT_FALSE(musicState.mp3Silenced);
    EXPECT_GT(oggState.channels[ch].buffer->volume, -10000);
}

}  // namespace
