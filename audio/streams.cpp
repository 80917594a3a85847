/*
 * Plays registered OGG data on nine channels, each decoding from memory into a looping buffer of
 * two halves. OGG_Play matches a name to an entry, lets Open create the decoder and buffer and
 * fill the first half, then sets the volume and starts playback. From then on OGG_Update has to
 * run regularly: it refills the half the cursor has left, watches for the end and steps fades. A
 * channel is free again once Release has dropped its buffer, which follows a stop, the end of a
 * stream played once, a failed loop or a fade to zero.
 */
#include "audio/streams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "audio/sound.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/timer.h"
#include "platform/audio.h"
#include "platform/oggdecode.h"

OggState oggState;

namespace {

// A damaged stretch of a stream is skipped; this many in a row end it.
constexpr int32_t kMaxHoles = 64;

const OggDecoderCallbacks kCallbacks = {OGG_MemRead, OGG_MemSeek, OGG_MemClose, OGG_MemTell};

// Compares without regard to case and skips the first four characters, so "OGG_Rain" and
// "SND_RAIN" match. A null name or one shorter than four characters matches nothing.
bool SameAfterPrefix(const char* a, const char* b) {
    if (!a || !b || std::strlen(a) < 4 || std::strlen(b) < 4) return false;
    return strcasecmp(a + 4, b + 4) == 0;
}

}  // namespace

// The result is a count of bytes, cut to what is left: with 10 bytes remaining, a request for 4 x
// 4 copies 10 and returns 10. At the end it returns 0.
size_t OGG_MemRead(void* destination, size_t size, size_t count, void* user) {
    auto* ch = static_cast<OggChannel*>(user);
    if (!ch || !ch->data || ch->position >= ch->size) return 0;
    size_t want = size * count;
    size_t left = size_t(ch->size - ch->position);
    size_t take = std::min(want, left);
    std::memcpy(destination, ch->data + ch->position, take);
    ch->position += int32_t(take);
    return take;
}

// A target outside the data is clamped rather than refused: in 1000 bytes, SEEK_END with +50 lands
// on 1000 and still returns 0.
int OGG_MemSeek(void* user, int64_t offset, int origin) {
    auto* ch = static_cast<OggChannel*>(user);
    if (!ch) return -1;
    int64_t pos = ch->position;
    if (origin == SEEK_SET) pos = offset;
    else if (origin == SEEK_CUR) pos = ch->position + offset;
    else if (origin == SEEK_END) pos = ch->size + offset;
    ch->position = int32_t(std::clamp<int64_t>(pos, 0, ch->size));
    return 0;
}

int OGG_MemClose(void*) { return 1; }

long OGG_MemTell(void* user) {
    auto* ch = static_cast<OggChannel*>(user);
    return ch ? ch->position : 0;
}

void OGG_SetDevice(SoundManager* device) { oggState.device = device; }

// Keeps the pointer, not a copy, so the data must outlive every channel that plays it. Names are
// cut to 31 characters, and of two entries with matching names Open finds the one registered
// first.
void OGG_Register(const char* cid, const void* data, int32_t size) {
    if (SND_SoundOff() || !cid) return;
    if (oggState.entryCount >= OGG_MAX_ENTRIES) {
        APP_FatalError("Ran Out Of OGG Space");
        return;
    }
    OggEntry& e = oggState.entries[oggState.entryCount++];
    std::snprintf(e.name, sizeof e.name, "%s", cid);
    e.data = static_cast<const uint8_t*>(data);
    e.size = data ? std::max(size, 0) : 0;
}

void OGG_ResetForTests() {
    OGG_StopAll();
    oggState.entryCount = 0;
}

// The scratch block is shared by all channels, so calls must not overlap. A looping stream shorter
// than a half wraps as often as needed, and the result still marks its first end.
int32_t OggChannel::FillHalf(int32_t half) {
    static std::vector<uint8_t> pcm(OGG_HALF_BYTES);
    int32_t got = 0;
    int32_t endAt = -1;
    int32_t holes = 0;
    while (got < OGG_HALF_BYTES) {
        int32_t n = OGGD_Read(decoder, pcm.data() + got, OGG_HALF_BYTES - got);
        // A negative read is retried up to 63 times in a row; the 64th falls through and counts as
        // the end.
        if (n < 0 && ++holes < kMaxHoles) continue;
        if (n > 0) {
            holes = 0;
            got += n;
            continue;
        }
        // The end of the stream (or of what can be decoded of it).
        if (endAt < 0) endAt = got;
        if (!loop) break;
        int32_t m = OGGD_SeekStart(decoder) ? OGGD_Read(decoder, pcm.data() + got, OGG_HALF_BYTES - got) : -1;
        if (m <= 0) {
            // Nothing plays from the start of this stream: end it instead of
            // spinning here for ever.
            LOG_Write("OGG : %s gives no sound and is stopped", name);
            failed = 1;
            break;
        }
        holes = 0;
        got += m;
    }
    // Whole sample frames only: with a blockAlign of 4, 1003 bytes become 1000, and the rest of
    // the half is silenced so that no old sound is heard again.
    got -= got % blockAlign;
    int32_t offset = half * OGG_HALF_BYTES;
    AUD_Write(buffer, uint32_t(offset), pcm.data(), uint32_t(got));
    if (got < OGG_HALF_BYTES) AUD_Silence(buffer, uint32_t(offset + got), uint32_t(OGG_HALF_BYTES - got));
    return endAt;
}

bool OggChannel::Open(const char* wanted, bool wantLoop) {
    const OggEntry* entry = nullptr;
    for (int32_t i = 0; i < oggState.entryCount && !entry; ++i)
        if (SameAfterPrefix(oggState.entries[i].name, wanted)) entry = &oggState.entries[i];
    if (!entry) return false;
    data = entry->data;
    size = entry->size;
    position = 0;
    std::snprintf(name, sizeof name, "%s", wanted);
    int32_t channels = 0, rate = 0;
    decoder = OGGD_Open(this, kCallbacks, &channels, &rate);
    if (!decoder) {
        LOG_Write("OGG : %s cannot be decoded", entry->name);
        return false;
    }
    AudioFormat format;
    format.channels = channels;
    format.rate = rate;
    format.bits = 16;
    blockAlign = format.BlockAlign();
    int32_t hr = AUD_CreateBuffer(format, OGG_BUFFER_BYTES, AUD_CAPS_CTRLVOLUME, &buffer);
    if (hr != AUD_OK || !buffer) {
        LOG_Write("OGG : no stream buffer for %s (%s)", entry->name, APP_DXErrorString(hr));
        OGGD_Close(decoder);
        decoder = nullptr;
        buffer = nullptr;
        return false;
    }
    loop = wantLoop;
    failed = 0;
    // Half 0 is about to be filled and played. Naming half 1 as current makes the first Stream
    // call see a difference and fill half 1.
    playHalf = 0;
    currentHalf = 1;
    int32_t endAt = FillHalf(0);
    endMark = 0;
    endHalf = 0;
    nearEnd = 0;
    // Stored one higher because 0 means that no end is known, while an end at byte 0 is possible.
    if (endAt >= 0) endMark = endAt + 1;
    if (failed) {
        Release();
        return false;
    }
    return true;
}

void OggChannel::Start(bool wantLoop) {
    AUD_SetPosition(buffer, 0);
    AUD_Play(buffer, true);
    loop = wantLoop;
    stopNext = 0;
    endReached = 0;
}

// Acts only when the cursor has changed halves, then refills the half it left. Calls must come
// more often than one half takes to play, or old sound repeats.
void OggChannel::Stream() {
    if (!buffer) return;
    playHalf = AUD_GetPosition(buffer) > 0x4FFFF ? 1 : 0;
    if (playHalf == currentHalf) return;
    // Second guard for a stream played once: the end is found while filling a half, stopNext is
    // set when the cursor enters that half, and the channel is released when it leaves.
    if (!loop && stopNext) {
        Release();
        return;
    }
    if (!loop && endReached) stopNext = 1;
    int32_t half = currentHalf;
    int32_t endAt = FillHalf(half);
    if (endAt >= 0) {
        // Only the first end is kept, as a position in the whole buffer: 1000 bytes into half 1
        // gives 327680 + 1000 + 1 = 328681.
        if (endMark == 0) {
            endMark = half * OGG_HALF_BYTES + endAt + 1;
            endHalf = half;
        }
        if (!loop) endReached = 1;
    }
    currentHalf = playHalf;
}

// Can be called on a free channel. The other fields stay as they were, so nearEnd can still be
// read until the channel is opened again.
void OggChannel::Release() {
    if (buffer) {
        AUD_Stop(buffer);
        AUD_ReleaseBuffer(buffer);
        buffer = nullptr;
    }
    if (decoder) {
        OGGD_Close(decoder);
        decoder = nullptr;
    }
}

// Row 0 is refused because id 0 means none. A free channel is returned too, so callers that need
// the buffer must check it.
OggChannel* OGG_GetChannel(OggChannelId channel) {
    if (SND_SoundOff() || channel < 1 || channel >= OGG_CHANNELS) return nullptr;
    return &oggState.channels[channel];
}

OggChannelId OGG_Play(const char* name, bool loop, float volume) {
    if (SND_SoundOff() || !oggState.device || !name) return 0;
    OggChannelId id = 0;
    for (int32_t i = 1; i < OGG_CHANNELS && !id; ++i)
        if (!oggState.channels[i].IsActive()) id = i;
    if (!id) return 0;
    OggChannel& ch = oggState.channels[id];
    if (!ch.Open(name, loop)) return 0;
    ch.fadeTarget = 0;
    ch.fadeTime = 0;
    ch.category = 0;
    ch.fadeLevel = 1;
    ch.volume = 1;
    // Outside the 0..1 range of attenuations, so the next OGG_ApplyVolume cannot take the volume
    // as unchanged. It runs before Start, so the first sound already has the right level.
    ch.lastAttenuation = -1;
    OGG_SetVolume(volume, id);
    ch.Start(loop);
    return id;
}

void OGG_Stop(OggChannelId channel) {
    if (OggChannel* ch = OGG_GetChannel(channel)) ch->Release();
}

// Releases the rows directly, so it also works while sound is off, when OGG_Stop does nothing.
void OGG_StopAll() {
    for (int32_t i = 1; i < OGG_CHANNELS; ++i) oggState.channels[i].Release();
}

void OGG_ApplyVolume(OggChannelId channel) {
    OggChannel* ch = OGG_GetChannel(channel);
    if (!ch || !ch->buffer) return;
    float a = SND_Attenuation(ch->volume, ch->fadeLevel, ch->category);
    if (a == ch->lastAttenuation) return;
    ch->lastAttenuation = a;
    // Attenuation 0 gives 0, 0.25 gives -2500 and 1, which is silent, gives -10000.
    AUD_SetVolume(ch->buffer, int32_t(a * -10000.0f));
}

void OGG_SetVolume(float volume, OggChannelId channel) {
    OggChannel* ch = OGG_GetChannel(channel);
    if (!ch) return;
    ch->volume = volume;
    OGG_ApplyVolume(channel);
}

void OGG_SetCategory(int32_t category, OggChannelId channel) {
    OggChannel* ch = OGG_GetChannel(channel);
    if (!ch || ch->category == category) return;
    ch->category = category;
    OGG_ApplyVolume(channel);
}

// Sets the starting point for a fade; it is not heard until the volume is next applied.
void OGG_SetFadeLevel(float level, OggChannelId channel) {
    if (OggChannel* ch = OGG_GetChannel(channel)) ch->fadeLevel = level;
}

void OGG_FadeTo(float target, float seconds, OggChannelId channel) {
    OggChannel* ch = OGG_GetChannel(channel);
    if (!ch) return;
    ch->fadeTarget = target;
    // A fadeTime of 0 means no fade, so the floor keeps a request for 0 seconds alive until
    // OGG_Update can carry it out.
    ch->fadeTime = std::max(seconds, 0.001f);
}

void OGG_Update() {
    if (SND_SoundOff()) return;
    for (OggChannelId id = 1; id < OGG_CHANNELS; ++id) {
        OggChannel& ch = oggState.channels[id];
        if (!ch.IsActive()) continue;
        ch.Stream();
        // Stream may have released the channel, and the code below needs its buffer.
        if (!ch.IsActive()) continue;
        if (ch.failed) {
            OGG_Stop(id);
            continue;
        }
        if (ch.endMark != 0) {
            int32_t cursor = int32_t(AUD_GetPosition(ch.buffer));
            int32_t cursorHalf = cursor > 0x4FFFF ? 1 : 0;
            // The mark is set while the other half still plays, so the cursor is compared only
            // once it is in the half that holds the end.
            if (cursorHalf == ch.endHalf) {
                // A looping stream reports its end a little ahead, for the
                // music to decide what follows; a stream that plays once
                // runs to its last sample before it stops.
                if (ch.loop && cursor > ch.endMark - OGG_NEAR_END_BYTES) ch.nearEnd = 1;
                if (!ch.loop && cursor >= ch.endMark - 1) {
                    ch.nearEnd = 1;
                    OGG_Stop(id);
                    continue;
                }
            }
        }
        // A fade that reaches zero frees the channel. A refresh matters only to channels that are
        // not fading, since a fade applies the volume at each step.
        if (ch.fadeTime != 0) {
            SND_StepFade(ch.fadeLevel, ch.fadeTarget, ch.fadeTime, frameTimer.dt);
            if (ch.fadeLevel > 0) OGG_ApplyVolume(id);
            else OGG_Stop(id);
        } else if (soundState.refresh) {
            OGG_ApplyVolume(id);
        }
    }
}
