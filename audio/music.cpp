/*
 * Sequences the game's music by walking a script of segment numbers and control codes. MUS_Play
 * chooses the piece and raises start; MUS_Update, called from SND_Update, waits out the delay,
 * lets go of a segment near its end and starts the next when no channel is held. The step is
 * advanced as soon as a segment starts, so it names the entry to come, not the one being heard.
 * For the same reason current can already be null while a piece's last segment is still sounding.
 */
#include "audio/music.h"

#include <cstring>

#include "audio/mp3.h"
#include "audio/streams.h"
#include "core/timer.h"
#include "platform/audio.h"

MusicState musicState;

// The game's pieces of music: segments and the script that plays them.
const MusicDef musicDefs[] = {
    {"MUS_INTRO", 0, 1.0f, 0.5f, {"SND_INTRO01", "SND_INTRO02", "SND_INTRO03"}, {2, 0, 0, 0, 0, 1, -2}},
    {"MUS_TITLE", 0, 1.0f, 0, {"SND_TITLE", "SND_DRUMLOOP"}, {0, 1, -3}},
    {"MUS_MAP", 0, 1.0f, 0.5f, {"SND_MAP01", "SND_MAP02"}, {0, 1, -3}},
    {"MUS_LEVEL01", 0, 0.7f, 0.25f,
     {"SND_LEVEL02A", "SND_LEVEL02B", "SND_LEVEL02C", "SND_LEVEL02D", "SND_LEVEL02E", "SND_LEVEL02F"},
     {0, 0, 0, 1, 2, 2, 2, 2, 0, 1, 2, 2, 5, 5, 2, 2, 5, -1}},
    {"MUS_LEVEL02", 0, 0.7f, 0.25f,
     {"SND_LEVEL01A", "SND_LEVEL01B", "SND_LEVEL01C", "SND_LEVEL01D", "SND_LEVEL01E", "SND_LEVEL01F", "SND_LEVEL01G"},
     {0, 1, 1, 2, 1, 1, 2, 0, 0, 2, 3, 4, 4, 5, 4, 4, 5, 6, 6, 6, 0, 0, 0, -1}},
    {"MUS_LEVEL03", 0, 0.7f, 0.25f,
     {"SND_LEVEL02A", "SND_LEVEL02B", "SND_LEVEL02C", "SND_LEVEL02D", "SND_LEVEL02E", "SND_LEVEL02F"},
     {5, 5, 3, 3, 4, 4, 3, 3, 5, 4, 4, 4, 0, 0, 0, 1, -1}},
    {"MUS_LEVEL04", 0, 0.7f, 0.25f,
     {"SND_LEVEL01A", "SND_LEVEL01B", "SND_LEVEL01C", "SND_LEVEL01D", "SND_LEVEL01E", "SND_LEVEL01F", "SND_LEVEL01G"},
     {6, 6, 3, 4, 4, 5, 4, 5, 0, 0, 0, 0, 3, 4, 4, 5, 6, 6, -1}},
    {nullptr, 0, 0, 0, {}, {}},
};

namespace {

const MusicDef* FindDef(const char* name) {
    for (const MusicDef* d = musicDefs; d->name; ++d)
        if (std::strcmp(d->name, name) == 0) return d;
    return nullptr;
}

// Outside the script, or with no piece, the answer is -2, the code on which MUS_NextStep ends the
// piece.
int32_t ScriptAt(int32_t step) {
    if (!musicState.current || step < 0 || step >= 50) return -2;
    return musicState.current->script[step];
}

// The segment a script value names, or null for a control code or an empty entry.
const char* SegmentOf(int32_t value) {
    if (!musicState.current || value < 0 || value >= 10) return nullptr;
    return musicState.current->segment[value];
}

bool ChannelPlays(int32_t channel) {
    OggChannel* ch = OGG_GetChannel(channel);
    return ch && ch->IsActive() && (AUD_GetStatus(ch->buffer) & AUD_STATUS_PLAYING);
}

}  // namespace

void MUS_Reset() { musicState = MusicState{}; }

void MUS_Stop() {
    OGG_Stop(musicState.channel);
    musicState.channel = 0;
    musicState.current = nullptr;
}

int32_t MUS_NextStep() {
    // -3 steps back, so the entry before it repeats: in MUS_TITLE step 1 moves to 2, reads -3 and
    // returns to 1, and SND_DRUMLOOP goes on. -1 starts the script over, and -2 ends the piece.
    musicState.step++;
    int32_t v = ScriptAt(musicState.step);
    if (v == -3) musicState.step--;
    else if (v == -2) musicState.current = nullptr;
    else if (v == -1) musicState.step = 0;
    return v;
}

void MUS_Play(const char* name, bool fadeOld) {
    MP3_Init();
    // A null name fades the music out and lets go of the channel, whereas MUS_Stop cuts it at
    // once.
    if (!name) {
        if (musicState.channel) OGG_FadeTo(0, 0.5f, musicState.channel);
        musicState.current = nullptr;
        musicState.channel = 0;
        return;
    }
    const MusicDef* def = FindDef(name);
    // An unknown name leaves the current piece running, and asking for the piece already playing
    // does not restart it.
    if (!def || def == musicState.current) return;
    musicState.delay = 0;
    if (musicState.channel) {
        if (fadeOld) {
            OGG_FadeTo(0, 0.5f, musicState.channel);
            // The new piece waits out the old one's half-second fade.
            musicState.delay = 0.5f;
        } else {
            OGG_Stop(musicState.channel);
        }
    }
    musicState.current = def;
    musicState.channel = 0;
    musicState.step = 0;
    musicState.start = 1;
}

void MUS_Update() {
    MusicState& m = musicState;
    if (m.delay > 0) {
        m.delay -= frameTimer.dt;
        return;
    }
    if (m.channel) {
        OggChannel* ch = OGG_GetChannel(m.channel);
        if (!ChannelPlays(m.channel)) {
            m.channel = 0;
        } else if (ch->nearEnd) {
            // The same segment again needs no new stream: the looping one runs on, its end marks
            // are cleared and the script moves a step. The delay then leaves the channel
            // unexamined for twice the crossfade, 0.5 s for 0.25.
            const char* next = SegmentOf(ScriptAt(m.step));
            if (m.current && m.current->crossfade != 0 && next && std::strcmp(next, ch->name) == 0) {
                m.delay = 2 * m.current->crossfade;
                MUS_NextStep();
                ch->nearEnd = 0;
                ch->endMark = 0;
                ch->endHalf = 0;
            } else if (m.current && m.current->crossfade != 0) {
                // The old stream fades under the new one, which can start further down in this
                // same call because channel is 0.
                OGG_FadeTo(0, m.current->crossfade, m.channel);
                m.channel = 0;
            } else {
                OGG_Stop(m.channel);
                m.channel = 0;
            }
        }
    }
    if (!m.current) return;
    if (mp3State.playing) {
        // While MP3s play the script keeps going with its segments at volume 0; the flag has the
        // volume put back on the channel afterwards.
        m.mp3Silenced = 1;
        if (m.channel) return;
    } else if (m.mp3Silenced) {
        if (m.channel) {
            m.mp3Silenced = 0;
            OGG_SetVolume(m.current->volume, m.channel);
            return;
        }
    } else if (m.channel) {
        return;
    }
    const bool looped = m.current->crossfade != 0;
    if (m.start) {
        m.start = 0;
        const char* seg = SegmentOf(ScriptAt(m.step));
        if (seg) {
            m.channel = OGG_Play(seg, looped, 0);
            OGG_SetCategory(2, m.channel);
            if (m.current->fadeIn == 0) {
                if (!mp3State.playing) OGG_SetVolume(m.current->volume, m.channel);
            } else {
                OGG_SetFadeLevel(0, m.channel);
                OGG_FadeTo(1, m.current->fadeIn, m.channel);
                OGG_SetVolume(m.current->volume, m.channel);
            }
        }
    } else {
        int32_t v = ScriptAt(m.step);
        if (v == -4) {
            // Read before MUS_Stop, which clears current, since both lookups need the current
            // piece.
            const char* other = SegmentOf(ScriptAt(m.step + 1));
            MUS_Stop();
            if (other) MUS_Play(other, true);
            return;
        }
        if (const char* seg = SegmentOf(v)) {
            m.channel = OGG_Play(seg, looped, mp3State.playing ? 0.0f : m.current->volume);
            OGG_SetCategory(2, m.channel);
        }
    }
    if (m.current) MUS_NextStep();
}
