/*
 * Plays the player's own MP3s through a ring buffer that the decoder refills while the mixer reads
 * it. MP3_PlayNext takes a name out of the track list, reading the folder when the list is empty,
 * and MP3_PlayFile opens the decoder and the ring. MP3_Update then has to run regularly: it
 * follows the play cursor, refills the ring and moves on once a track has been heard to its end.
 * The functions share mp3State, where a null buffer means that no track is loaded.
 */
#include "audio/mp3.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "core/input.h"
#include "core/log.h"
#include "core/random.h"
#include "core/token.h"
#include "core/wide.h"
#include "platform/audio.h"
#include "platform/mp3decode.h"
#include "platform/system.h"

Mp3State mp3State;

namespace {

// The ring's length also limits how far apart updates may be: at 44100 Hz it holds 176400 frames,
// and a gap of a full lap between two calls of MP3_Update cannot be told from no progress.
constexpr int32_t kRingSeconds = 4;
constexpr int32_t kKeyS = 83;

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

int CompareNoCase(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        char16_t x = Lower(*a), y = Lower(*b);
        if (x != y || !x) return int(x) - int(y);
    }
}

// Decodes into the ring up to what has been played, so the mixer never
// reaches unwritten memory; past the track's end the ring is silence.
void FillRing() {
    Mp3State& m = mp3State;
    if (!m.buffer) return;
    static std::vector<uint8_t> pcm;
    // written and played count frames since the track began, so their difference is what still
    // waits to be heard. With a ring of 176400, 176400 written and 1000 played, room is 1000.
    const int64_t room = int64_t(m.ringFrames) - (m.written - m.played);
    if (room <= 0) return;
    int64_t frames = room;
    while (frames > 0) {
        int64_t at = m.written % m.ringFrames;
        // A chunk stops at the ring's end: with 1000 frames to write at 176000 of 176400, the
        // first chunk is 400 and the second puts 600 at offset 0.
        int64_t chunk = std::min<int64_t>(frames, m.ringFrames - at);
        const uint32_t bytes = uint32_t(chunk) * uint32_t(m.blockAlign);
        pcm.assign(bytes, 0);
        uint32_t got = 0;
        while (m.dataEnd < 0 && got < bytes) {
            int32_t n = MP3D_Read(m.decoder, pcm.data() + got, int32_t(bytes - got));
            if (n <= 0) {
                // Running out of data and a decoding error both end the track here. dataEnd counts
                // from the track's start: 176400 already written plus 4000 bytes at 4 per frame
                // gives 177400.
                m.dataEnd = m.written + got / uint32_t(m.blockAlign);
                break;
            }
            got += uint32_t(n);
        }
        AUD_Write(m.buffer, uint32_t(at) * uint32_t(m.blockAlign), pcm.data(), bytes);
        m.written += chunk;
        frames -= chunk;
    }
}

// Turns a linear level into hundredths of a decibel: 0.5 gives 2000 * log10(0.5), about -602.
// Levels of 0 or less are caught first because the logarithm has no value there.
int32_t VolumeFor(float level) {
    if (level <= 0) return AUD_VOLUME_MIN;
    if (level >= 1) return 0;
    return std::max(AUD_VOLUME_MIN, int32_t(2000.0f * std::log10(level)));
}

// The track's volume: nothing while muted, else the master level times the
// music volume (in thousandths, as the player's own volume scale has them).
int32_t TrackVolume() {
    if (soundState.mute) return AUD_VOLUME_MIN;
    return VolumeFor(float(int32_t(soundState.masterLevel * soundState.musicVolume * 1000.0f)) / 1000.0f);
}

// While the master level is 0 (minimised, inactive, closing, behind an error
// box) the track stands still, so neither it nor its ring plays on while no
// frame runs; it goes on from the same place once the level comes back.
bool HeldForSilence() {
    Mp3State& m = mp3State;
    const bool silent = soundState.masterLevel <= 0;
    if (silent && !m.paused) {
        AUD_Stop(m.buffer);
        m.paused = 1;
    } else if (!silent && m.paused) {
        AUD_Play(m.buffer, true);
        m.paused = 0;
    }
    return m.paused != 0;
}

}  // namespace

bool MP3_IsTrackName(const char16_t* name) {
    int32_t n = name ? WSTR_Len(name) : 0;
    if (n < 4) return false;
    const char16_t* e = name + n - 4;
    return e[0] == u'.' && Lower(e[1]) == u'm' && Lower(e[2]) == u'p' && e[3] == u'3';
}

void MP3_SetPlayer(const char16_t* playersFolder, const char16_t* playerName) {
    // Cleared first, so without a player the path stays empty and both loading and saving return
    // early. Folder "Players" and name "One" give "Players/One.Mp3".
    mp3State.settingsPath[0] = 0;
    if (!playersFolder || !playerName || !*playerName) return;
    WSTR_Copy(mp3State.settingsPath, 600, playersFolder);
    WSTR_Append(mp3State.settingsPath, 600, u"/");
    WSTR_Append(mp3State.settingsPath, 600, playerName);
    WSTR_Append(mp3State.settingsPath, 600, u".Mp3");
}

void MP3_SaveSettings() {
    if (SND_SoundOff() || !mp3State.settingsPath[0]) return;
    TOK_BeginWrite(mp3State.settingsPath, 50000);
    TOK_WriteWord("DIR");
    TOK_WriteWideString(mp3State.folder);
    if (mp3State.random) TOK_WriteWord("RANDOM");
    if (mp3State.playing) TOK_WriteWord("PLAYING");
    TOK_WriteWord("END");
    if (!TOK_End()) LOG_Write("MP3 : settings could not be saved");
}

void MP3_LoadSettings() {
    if (SND_SoundOff() || !mp3State.settingsPath[0]) return;
    Mp3State& m = mp3State;
    if (TOK_BeginFile(m.settingsPath, false)) {
        char16_t folder[512];
        WSTR_Copy(folder, 512, m.folder);
        uint8_t random = 0, playing = 0;
        // The switch is on only while the file says "PLAYING".
        while (char* word = TOK_ReadWord()) {
            if (std::strncmp(word, "RAN", 3) == 0) {
                random = 1;
            } else if (std::strncmp(word, "DIR", 3) == 0) {
                TOK_ReadWideString(folder, 512);
            } else if (std::strncmp(word, "PLA", 3) == 0) {
                playing = 1;
            } else {
                break;
            }
        }
        TOK_End();
        // Unchanged settings return before the restart, so a track that is playing is not cut off.
        if (CompareNoCase(folder, m.folder) == 0 && random == m.random && playing == m.playing) return;
        WSTR_Copy(m.folder, 512, folder);
        m.random = random;
        m.playing = playing;
    } else {
        m.folder[0] = 0;
        m.playing = 0;
        m.random = 1;
        MP3_SaveSettings();
    }
    MP3_Restart();
}

void MP3_Init() {
    if (SND_SoundOff() || mp3State.initialised) return;
    mp3State.initialised = 1;
    MP3_Restart();
}

void MP3_Restart() {
    if (SND_SoundOff()) return;
    // An empty list makes MP3_PlayNext read the folder again, and MP3_Stop must come before it
    // because it returns while a buffer exists. The refresh lets SND_Attenuation apply the playing
    // flag to the game's music.
    mp3State.trackCount = 0;
    MP3_Stop();
    if (mp3State.playing) MP3_PlayNext();
    SND_RefreshVolumes();
}

void MP3_Stop() {
    Mp3State& m = mp3State;
    if (m.buffer) {
        AUD_Stop(m.buffer);
        AUD_ReleaseBuffer(m.buffer);
        m.buffer = nullptr;
    }
    if (m.decoder) {
        MP3D_Close(m.decoder);
        m.decoder = nullptr;
    }
}

bool MP3_PlayFile(const char16_t* path) {
    MP3_Stop();
    Mp3State& m = mp3State;
    if (!AUD_IsOpen()) return false;
    int32_t channels = 0, rate = 0;
    int64_t frames = 0;
    m.decoder = MP3D_Open(WSTR_ToUtf8(path).c_str(), &channels, &rate, &frames);
    if (!m.decoder) return false;
    AudioFormat format;
    format.channels = channels;
    format.rate = rate;
    format.bits = 16;
    m.blockAlign = format.BlockAlign();
    m.ringFrames = rate * kRingSeconds;
    if (AUD_CreateBuffer(format, uint32_t(m.ringFrames * m.blockAlign), AUD_CAPS_CTRLVOLUME, &m.buffer) != AUD_OK) {
        MP3_Stop();
        return false;
    }
    m.length = frames;
    m.written = m.played = 0;
    m.dataEnd = -1;
    m.lastCursor = 0;
    // Being marked as paused lets HeldForSilence start the buffer, and the ring is filled before
    // that so that the mixer finds data from the first frame.
    m.paused = 1;
    FillRing();
    // The track starts at the music level (or waits while everything is silent).
    AUD_SetVolume(m.buffer, TrackVolume());
    HeldForSilence();
    return true;
}

void MP3_ListTracks() {
    Mp3State& m = mp3State;
    m.trackCount = 0;
    const int32_t n = WSTR_Len(m.folder);
    // An empty folder names nothing (it would list the file system's root).
    if (n > 0) {
        for (const plat::DirEntry& e : plat::ListFolder(WSTR_ToUtf8(m.folder))) {
            if (m.trackCount >= MP3_MAX_TRACKS) break;
            if (e.isDir) continue;
            char16_t name[256];
            WSTR_FromUtf8(name, 256, e.name.c_str());
            if (!MP3_IsTrackName(name)) continue;
            WSTR_Copy(m.tracks[m.trackCount++], 256, name);
        }
    }
    int32_t swaps = 0;
    for (bool swapped = true; swapped && swaps < 1000;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < m.trackCount && swaps < 1000; ++i) {
            if (CompareNoCase(m.tracks[i], m.tracks[i + 1]) > 0) {
                char16_t t[256];
                WSTR_Copy(t, 256, m.tracks[i]);
                WSTR_Copy(m.tracks[i], 256, m.tracks[i + 1]);
                WSTR_Copy(m.tracks[i + 1], 256, t);
                swapped = true;
                ++swaps;
            }
        }
    }
}

void MP3_PlayNext() {
    Mp3State& m = mp3State;
    if (SND_SoundOff() || !m.initialised || m.buffer) return;
    int32_t n = WSTR_Len(m.folder);
    while (n > 0 && (m.folder[n - 1] == u'\\' || m.folder[n - 1] == u'/')) m.folder[--n] = 0;
    // Each pass over a fresh listing may skip files that do not play; a pass
    // in which none plays switches the player off instead of cycling for ever.
    for (int32_t pass = 0; pass < 2; ++pass) {
        bool fresh = false;
        if (m.trackCount == 0) {
            fresh = true;
            MP3_ListTracks();
            if (m.trackCount == 0) break;
        }
        while (m.trackCount > 0) {
            // Without random order the first remaining name is taken, so the list plays from its
            // front. With 7 tracks, a random 500 picks 500 % 7 = 3.
            int32_t pick = m.random ? MATH_RandomInt(0, 999) % m.trackCount : 0;
            char16_t path[800];
            WSTR_Copy(path, 800, m.folder);
            WSTR_Append(path, 800, u"/");
            WSTR_Append(path, 800, m.tracks[pick]);
            // The name leaves the list before it is tried, so a file that fails is not picked
            // again from this listing, and a track does not come round again until the folder is
            // read anew.
            for (int32_t i = pick; i + 1 < m.trackCount; ++i) WSTR_Copy(m.tracks[i], 256, m.tracks[i + 1]);
            m.trackCount--;
            if (MP3_PlayFile(path)) return;
            LOG_Write("MP3 : %s does not play", WSTR_ToUtf8(path).c_str());
        }
        // A leftover list that plays nothing earns one more pass over a new listing; a new listing
        // that plays nothing does not.
        if (fresh) break;
    }
    m.playing = 0;
    MP3_Stop();
    SND_RefreshVolumes();
}

void MP3_Update() {
    Mp3State& m = mp3State;
    if (SND_SoundOff() || !m.buffer) return;
    AUD_SetVolume(m.buffer, TrackVolume());
    if (HeldForSilence()) return;
    uint32_t cursor = AUD_GetPosition(m.buffer) / uint32_t(m.blockAlign);
    // The cursor wraps with the ring, and adding ringFrames before the modulo keeps the step from
    // going negative: from 176000 to 500 in a ring of 176400 is 900 frames.
    m.played += (int64_t(cursor) - int64_t(m.lastCursor) + m.ringFrames) % m.ringFrames;
    m.lastCursor = cursor;
    FillRing();
    // Tests what was heard, not what was decoded, so the last seconds in the ring still play out.
    const bool ended = m.dataEnd >= 0 && m.played >= m.dataEnd;
    const bool skip = inputState.modifiers == INP_CTRL && inputState.lastKey == kKeyS;
    if (ended || skip) {
        MP3_Stop();
        MP3_PlayNext();
    }
}
