// The built sound content plays through the game's own loaders: every
// sample the game names loads, every stream decodes, every music segment
// exists, and loops join without a click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../audio/audio_fixtures.h"
#include "platform/oggdecode.h"

namespace fs = std::filesystem;

namespace {

// Maps each file name in one seed folder to the file's bytes, so the names serve as CIDs. A
// missing folder gives an empty map, and the tests then fail on their own checks for the entries.
std::map<std::string, std::vector<uint8_t>> Entries(const char* kind) {
    std::map<std::string, std::vector<uint8_t>> entries;
    const fs::path dir = fs::path(TSV_BUILD_DIR) / "fuzz-seeds" / kind;
    if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir)) {
            std::ifstream f(e.path(), std::ios::binary);
            entries[e.path().filename().string()] =
                std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    return entries;
}

// Bytes of 16-bit PCM a stream decodes to.
int64_t DecodedBytes(const std::vector<uint8_t>& ogg) {
    // The callbacks read through this channel, so ch and the caller's bytes must outlive the
    // decoder.
    OggChannel ch;
    ch.data = ogg.data();
    ch.size = int32_t(ogg.size());
    OggDecoderCallbacks cb = {OGG_MemRead, OGG_MemSeek, OGG_MemClose, OGG_MemTell};
    OggDecoder* d = OGGD_Open(&ch, cb, nullptr, nullptr);
    // -1 tells a stream that would not open from one that opens and holds nothing, which gives 0.
    if (!d) return -1;
    std::vector<char> buf(65536);
    int64_t total = 0;
    // Only zero ends the loop. A negative n is left out of the total and reading goes on.
    for (int32_t n; (n = OGGD_Read(d, buf.data(), int32_t(buf.size()))) != 0;)
        if (n > 0) total += n;
    OGGD_Close(d);
    return total;
}

class SoundContentTest : public SoundTest {};

TEST_F(SoundContentTest, EverySampleTheGameNamesLoadsAndLoopsJoinCleanly) {
    auto wavs = Entries("SND");
    const char* named[] = {
        "SND_ALARM", "SND_BADDIEFIRE", "SND_BOUNCEWIND", "SND_BUTTONDOWN", "SND_BUTTONUP", "SND_B_METAL",
        "SND_B_NORMAL", "SND_B_RECYCLE", "SND_B_SHATTER", "SND_B_SHATTERED", "SND_C_BONUSPOINTS", "SND_C_DEFAULT",
        "SND_C_ENERGYUP", "SND_C_SMARTBOMB", "SND_DROPCUBE", "SND_EXPLO01", "SND_EXPLO02", "SND_EXPLO03",
        "SND_EXPLORUMBLE", "SND_E_ABSORB", "SND_E_ABSORBING", "SND_E_BOUNCE", "SND_E_FIRE", "SND_E_FULLPOWER",
        "SND_E_LOOPMAX", "SND_E_LOOPMID", "SND_E_LOOPMIN", "SND_E_MIDPOWER", "SND_E_POWERUP", "SND_GAMEOVER",
        "SND_MINEACTIVE", "SND_TANKRUMBLE", "SND_UI_CLICK", "SND_UI_FADE", "SND_UI_MAP", "SND_UI_MAPCLICK",
        "SND_UI_SELECT"};
    for (const char* name : named) {
        // Checked before the index below, since operator[] would add an empty entry for an absent
        // name.
        ASSERT_TRUE(wavs.count(name)) << name;
        EXPECT_NE(Load(name, wavs[name]), 0) << name;
    }
    // Runs over every file of the folder, so it also covers samples that the list above does not
    // name.
    for (const auto& [cid, bytes] : wavs) EXPECT_NE(SND_GetBufferCount(cid.c_str()), 1) << cid << " is streamed, not a sample";

    for (const char* loop : {"SND_E_LOOPMIN", "SND_E_LOOPMID", "SND_E_LOOPMAX", "SND_E_ABSORBING", "SND_TANKRUMBLE"}) {
        const std::vector<uint8_t>& w = wavs[loop];
        const size_t end = w.size() - 8;  // the unplayed padding
        // The offsets take the sound data to start at byte 44 with one 16-bit channel, low byte
        // first: bytes 0x10, 0xFF give 0xFF10, which is -240.
        const int16_t first = int16_t(w[44] | (w[45] << 8));
        const int16_t last = int16_t(w[end - 2] | (w[end - 1] << 8));
        const int16_t second = int16_t(w[46] | (w[47] << 8));
        // The jump from last to first is measured against the loop's own opening step. With first
        // 100 and second 150 the limit is 50 * 2 + 400 = 500.
        EXPECT_LE(std::abs(first - last), std::abs(second - first) * 2 + 400) << loop << " steps at its loop point";
    }
}

TEST_F(SoundContentTest, EveryStreamDecodesAndEveryMusicSegmentExists) {
    auto oggs = Entries("OGG");
    // Growing this vector moves the inner vectors without copying their bytes, so the pointers
    // handed to OGG_Register stay valid.
    std::vector<std::vector<uint8_t>> kept;
    for (const auto& [cid, bytes] : oggs) {
        EXPECT_GT(DecodedBytes(bytes), 0) << cid;
        kept.push_back(bytes);
        OGG_Register(cid.c_str(), kept.back().data(), int32_t(kept.back().size()));
    }
    for (const char* voice : {"OGG_INTRO01", "OGG_INTRO_V1", "OGG_INTRO_V2", "OGG_INTRO_V3", "OGG_INTRO_V4", "OGG_INTRO_V5"})
        EXPECT_TRUE(oggs.count(voice)) << voice;
    for (const MusicDef* def = musicDefs; def->name; ++def)
        for (const char* seg : def->segment) {
            // Null slots are passed over and do not end the list.
            if (!seg) continue;
            // Swaps the segment's four-character prefix for "OGG_", the form the entries are
            // stored under; OGG_Play takes the segment's own name.
            const std::string cid = std::string("OGG_") + (seg + 4);
            ASSERT_TRUE(oggs.count(cid)) << def->name << " " << seg;
            OggChannelId id = OGG_Play(seg, def->crossfade != 0, 1);
            EXPECT_NE(id, 0) << seg;
            OGG_Stop(id);
            // A looping segment shorter than half a stream buffer would hide
            // some of its ends from the music's script.
            if (def->crossfade != 0) { EXPECT_GT(DecodedBytes(oggs[cid]), OGG_HALF_BYTES) << seg; }
        }
}

}  // namespace
