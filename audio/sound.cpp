/*
 * Keeps the loaded samples, the sounds being played from them and the ambient loops, and drives
 * the rest of the audio code. SND_Init must create the manager before anything loads or plays;
 * SND_LoadSample fills a row, SND_Play ties a free instance to one of its buffers, and later calls
 * reach that instance through the returned handle. SND_Update then steps fades, frees finished
 * instances and goes on to ambients, streams and music. Changes to the global volumes just raise
 * soundState.refresh, and the next update recomputes the instances.
 */
#include "audio/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/dsound.h"
#include "audio/mp3.h"
#include "audio/music.h"
#include "audio/streams.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/mathconst.h"
#include "core/timer.h"
#include "render/device.h"

SoundState soundState;

namespace {

// Rows below 3 are not handed out, which leaves 0 free to mean that there is no sample.
constexpr int32_t kFirstSampleRow = 3;

struct BufferCountRow {
    const char* name;
    int32_t count;
};
const BufferCountRow kBufferCounts[] = {
    {"SND_DRUMLOOP", 1},  {"SND_TITLE", 1},     {"SND_MAP01", 1},     {"SND_MAP02", 1},
    {"SND_LEVEL01A", 1},  {"SND_LEVEL01B", 1},  {"SND_LEVEL01C", 1},  {"SND_LEVEL01D", 1},
    {"SND_LEVEL01E", 1},  {"SND_LEVEL01F", 1},  {"SND_LEVEL01G", 1},  {"SND_LEVEL02A", 1},
    {"SND_LEVEL02B", 1},  {"SND_LEVEL02C", 1},  {"SND_LEVEL02D", 1},  {"SND_LEVEL02E", 1},
    {"SND_LEVEL02F", 1},  {"SND_INTRO01", 1},   {"SND_INTRO02", 1},   {"SND_INTRO03", 1},
    {"SND_INTRO_V1", 1},  {"SND_INTRO_V2", 1},  {"SND_INTRO_V3", 1},  {"SND_INTRO_V4", 1},
    {"SND_INTRO_V5", 1},  {"SND_E_POWERUP", 3},
};

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// The bytes are put together one by one, so neither alignment nor the machine's byte order
// matters. The casts come before the shifts because a byte shifted by 24 can overflow an int.
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

void CopyName(char (&dst)[32], const char* src) {
    std::snprintf(dst, sizeof dst, "%s", src ? src : "");
}

}  // namespace

bool SND_SoundOff() { return appConfig.noSound != 0; }

bool SND_Init() {
    if (SND_SoundOff()) return true;
    // A second start releases the first device and everything made on it.
    if (soundState.manager) SND_Shutdown();
    for (SoundInstance& inst : soundState.instances) inst = SoundInstance{};
    soundState.lastPlayed = nullptr;
    soundState.mute = appConfig.mute;
    LOG_Write("SND : Creating Sound Manager");
    soundState.manager = new SoundManager;
    LOG_Write("SND : Initalising Sound Manager");
    int32_t hr = soundState.manager->Initialise(2, 44100, 16);
    if (hr != AUD_OK) {
        APP_SoftError("SND01", "SND01 : Failed to Initialise SoundManager : %s", APP_DXErrorString(hr));
        delete soundState.manager;
        soundState.manager = nullptr;
        // From here on SND_SoundOff is true, so the calls that test it return early and the game
        // runs on in silence.
        appConfig.noSound = 1;
        return false;
    }
    OGG_SetDevice(soundState.manager);
    MUS_Reset();
    return true;
}

void SND_Shutdown() {
    if (SND_SoundOff() || !soundState.manager) return;
    LOG_Trace("SND_Shutdown");
    // Whatever plays is stopped before its buffers go, and samples are deleted before the manager
    // on which their buffers were made.
    MP3_Stop();
    OGG_StopAll();
    LOG_Write("SND : Destroy : StopAll");
    SND_StopAll(false);
    LOG_Write("SND : Destroy : Buffers");
    for (SoundSample& s : soundState.samples) {
        delete s.sound;
        s = SoundSample{};
    }
    LOG_Write("SND : Destroy : Manager");
    delete soundState.manager;
    soundState.manager = nullptr;
    OGG_SetDevice(nullptr);
    // Ambient ids are indexes below this count, so the loops have to be added again after a
    // restart.
    soundState.ambientCount = 0;
    for (AmbientLoop& a : soundState.ambients) a = AmbientLoop{};
}

int32_t SND_GetBufferCount(const char* name) {
    if (name)
        for (const BufferCountRow& row : kBufferCounts)
            if (std::strcmp(row.name, name) == 0) return row.count;
    return 4;
}

SampleId SND_LoadSample(const char* cid, const void* data, int32_t size) {
    if (SND_SoundOff() || !soundState.manager || !cid) return 0;
    for (int32_t i = kFirstSampleRow; i < SND_MAX_SAMPLES; ++i)
        if (soundState.samples[i].sound && std::strcmp(soundState.samples[i].name, cid) == 0) return i;
    int32_t row = 0;
    for (int32_t i = kFirstSampleRow; i < SND_MAX_SAMPLES && !row; ++i)
        if (!soundState.samples[i].sound) row = i;
    if (!row) return 0;
    // The canonical 44-byte header, read at its fixed offsets. The checks go
    // beyond the bare length test so that a damaged entry is refused with the
    // log line instead of reading past the entry or ending the run.
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < 44) {
        LOG_Write("%s is malformed", cid);
        return 0;
    }
    AudioFormat format;
    format.channels = bytes[22];
    format.rate = Read16(bytes + 24);
    format.bits = bytes[34];
    const uint32_t declared = Read32(bytes + 40);
    const uint16_t formatTag = Read16(bytes + 20);
    const bool formatOk = formatTag == 1 && (format.channels == 1 || format.channels == 2) &&
                          (format.bits == 8 || format.bits == 16) && format.rate >= AUD_FREQUENCY_MIN;
    const uint32_t block = formatOk ? uint32_t(format.BlockAlign()) : 1;
    // The order of the tests matters because the values are unsigned: declared is known to be at
    // least 8 before 8 is taken off, and at least one whole frame must remain.
    if (!formatOk || declared < 8 + block || declared - 8 > uint32_t(size) - 44) {
        LOG_Write("%s is malformed", cid);
        return 0;
    }
    // Takes 8 bytes off the declared size and rounds down to whole frames: 1003 declared with
    // 4-byte frames gives 995, then 992.
    uint32_t length = (declared - 8) / block * block;
    CSound* sound = nullptr;
    int32_t hr = soundState.manager->CreateFromMemory(&sound, bytes + 44, length, format, SND_SAMPLE_FLAGS,
                                                      uint32_t(SND_GetBufferCount(cid)));
    if (hr != AUD_OK || !sound) {
        APP_FatalError("Failed to CreateFromMemory : %s", APP_DXErrorString(hr));
        return 0;
    }
    // The row is filled in after the buffers exist, so a failed load leaves it free.
    SoundSample& s = soundState.samples[row];
    s.sound = sound;
    s.dataBytes = int32_t(length);
    s.sampleRate = format.rate;
    CopyName(s.name, cid);
    return row;
}

SampleId SND_GetSampleID(const char* name) {
    if (SND_SoundOff() || !name || !*name) return 0;
    for (int32_t i = kFirstSampleRow; i < SND_MAX_SAMPLES; ++i)
        if (soundState.samples[i].sound && std::strcmp(soundState.samples[i].name, name) == 0) return i;
    return 0;
}

SoundInstance* SND_GetInstance(SoundHandle handle) {
    if (SND_SoundOff()) return nullptr;
    // Handle 0 stands for the sound started last. Otherwise the top byte is the slot and the rest
    // a serial number, so a handle kept after its sound ended no longer matches once the slot is
    // cleared or reused.
    if (handle == 0) return soundState.lastPlayed;
    uint32_t slot = uint32_t(handle) >> 24;
    if (slot >= uint32_t(SND_MAX_INSTANCES)) return nullptr;
    SoundInstance& inst = soundState.instances[slot];
    return inst.handle == handle ? &inst : nullptr;
}

SoundHandle SND_Play(SampleId sample, bool loop, float frequency, float volume, float pan) {
    if (SND_SoundOff() || !soundState.manager) return 0;
    soundState.lastPlayed = nullptr;
    if (frequency == -1.0f) frequency = 22050.0f;
    if (sample < kFirstSampleRow || sample >= SND_MAX_SAMPLES || !soundState.samples[sample].sound) return 0;
    int32_t slot = -1;
    for (int32_t i = 0; i < SND_MAX_INSTANCES && slot < 0; ++i)
        if (soundState.instances[i].handle == 0) slot = i;
    if (slot < 0) return 0;
    SoundSample& s = soundState.samples[sample];
    SoundInstance& inst = soundState.instances[slot];
    inst = SoundInstance{};
    inst.sample = &s;
    // Slot 5 with serial 1000 gives 83887080. The serial wraps to 1 and not 0, because slot 0 with
    // serial 0 would make handle 0, which marks a free slot.
    inst.handle = (slot << 24) + soundState.serial;
    if (++soundState.serial >= 16777215) soundState.serial = 1;
    // Set this early because the three setters below address the instance through handle 0.
    soundState.lastPlayed = &inst;
    AudioBuffer* buffer = nullptr;
    int32_t hr = s.sound->PrePlay(&buffer);
    if (hr != AUD_OK || !buffer) {
        LOG_Write("SND : Failed to pre-play sample %s (%s)", s.name, APP_DXErrorString(hr));
        inst = SoundInstance{};  // freed at once: there is no buffer to wait for
        soundState.lastPlayed = nullptr;
        return 0;
    }
    inst.buffer = buffer;
    SND_SetFrequency(frequency, 0);
    SND_SetVolume(volume, 0);
    SND_SetPan(pan, 0);
    hr = s.sound->PostPlay(buffer, loop);
    if (hr != AUD_OK) {
        LOG_Write("SND : Failed to post-play sample %s (%s)", s.name, APP_DXErrorString(hr));
        // The slot is left in use here; SND_Update frees it when it finds the buffer not playing.
        return 0;
    }
    return inst.handle;
}

SoundHandle SND_PlayNamed(const char* name, float frequency) {
    return SND_Play(SND_GetSampleID(name), false, frequency, 1, 0);
}

void SND_Stop(SoundHandle handle) {
    SoundInstance* inst = SND_GetInstance(handle);
    if (!inst || !inst->handle) return;
    if (inst->buffer) AUD_Stop(inst->buffer);
    // The owner's variable is cleared if it still holds this handle; by now it may name a newer
    // sound.
    if (inst->holder && *inst->holder == inst->handle) *inst->holder = 0;
    if (soundState.lastPlayed == inst) soundState.lastPlayed = nullptr;
    *inst = SoundInstance{};
}

void SND_StopRef(SoundHandle* handle) {
    if (handle) SND_Stop(*handle);
}

void SND_StopAll(bool effectsOnly) {
    if (SND_SoundOff()) return;
    for (SoundInstance& inst : soundState.instances)
        if (inst.handle && (!effectsOnly || inst.category == SND_CAT_EFFECTS)) SND_Stop(inst.handle);
}

void SND_SetVolume(float volume, SoundHandle handle) {
    SoundInstance* inst = SND_GetInstance(handle);
    if (!inst) return;
    inst->volume = volume;
    SND_ApplyVolume(inst);
}

void SND_SetCategory(int32_t category, SoundHandle handle) {
    SoundInstance* inst = SND_GetInstance(handle);
    if (!inst || inst->category == category) return;
    inst->category = category;
    SND_ApplyVolume(inst);
}

void SND_FadeTo(float target, float seconds, SoundHandle handle) {
    SoundInstance* inst = SND_GetInstance(handle);
    if (!inst) return;
    inst->fadeTarget = target;
    // The floor keeps the time above 0, which SND_StepFade divides by and SND_Update reads as no
    // fade.
    inst->fadeTime = std::max(seconds, 0.001f);
    SND_ApplyVolume(inst);
}

void SND_SetPan(float pan, SoundHandle handle) {
    SoundInstance* inst = SND_GetInstance(handle);
    if (!inst || !inst->buffer) return;
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Maps -1..1 to -10000..10000: 0.5 gives 1.5 * 0.5 * 20000 - 10000 = 5000.
    AUD_SetPan(inst->buffer, int32_t((pan + 1.0f) * 0.5f * 20000.0f - 10000.0f));
}

void SND_SetFrequency(float frequency, SoundHandle handle) {
    SoundInstance* inst = SND_GetInstance(handle);
    if (!inst || !inst->buffer || !inst->sample) return;
    // The frequency is relative to 22050, at which a sample plays at its own rate: a 44100 Hz
    // sample asked for at 11025 runs at 22050 Hz.
    AUD_SetFrequency(inst->buffer, int32_t(float(inst->sample->sampleRate) * frequency / 22050.0f));
}

void SND_SetEffectsVolume(float v) {
    soundState.effectsVolume = v;
    soundState.refresh = 1;
}

void SND_SetMusicVolume(float v) {
    soundState.musicVolume = v;
    soundState.refresh = 1;
}

void SND_SetMute(bool mute) {
    if (uint8_t(mute) == soundState.mute) return;
    soundState.mute = mute;
    soundState.refresh = 1;
}

void SND_SetMasterVolume(float v) {
    // SND_Update sets the level each time it gets this far, so without the test every such update
    // would be a refresh.
    if (v == soundState.masterLevel) return;
    soundState.masterLevel = v;
    soundState.refresh = 1;
}

void SND_RefreshVolumes() { soundState.refresh = 1; }

float SND_Attenuation(float volume, float fadeLevel, int32_t category) {
    float v = volume * fadeLevel;
    if (category == SND_CAT_EFFECTS || category == SND_CAT_INTERFACE) v *= soundState.effectsVolume;
    else if (category == SND_CAT_MUSIC) v = mp3State.playing ? 0.0f : v * soundState.musicVolume;
    v = std::clamp(v * soundState.masterLevel, 0.0f, 1.0f);
    // The result is 0 at full volume: 0.5 gives (1 - 0.7071) * 0.5 = 0.146, which SND_ApplyVolume
    // sends as about -1464. Silence comes out as 0.5, so results from 0.49 up, like mute, are
    // pushed to 1, the full -10000.
    float a = (1.0f - std::sin(v * MATH_PI / 2.0f)) * 0.5f;
    if (a >= 0.49f || soundState.mute) a = 1.0f;
    return a;
}

void SND_StepFade(float& level, float target, float& time, float dt) {
    // The time is that of a full sweep from 0 to 1, so a fade from 1 to 0.5 with time 2 takes one
    // second.
    const float step = dt / time;
    if (level < target) level = std::min(level + step, target);
    else level = std::max(level - step, target);
    // Within rounding of the target counts as there (a third taken three times is not quite 1).
    if (std::fabs(level - target) < 1e-5f) {
        level = target;
        time = 0;
    }
}

void SND_ApplyVolume(SoundInstance* inst) {
    if (!inst || !inst->buffer) return;
    float a = SND_Attenuation(inst->volume, inst->fadeLevel, inst->category);
    if (a == inst->lastAttenuation) return;
    inst->lastAttenuation = a;
    AUD_SetVolume(inst->buffer, int32_t(a * -10000.0f));
}

AmbientId SND_AddAmbient(const char* name, float fadeIn, float fadeOut, float maxLevel, int autoOff,
                         int stopWhenSilent) {
    if (SND_SoundOff() || soundState.ambientCount >= SND_MAX_AMBIENTS) return -1;
    AmbientId id = soundState.ambientCount++;
    AmbientLoop& a = soundState.ambients[id];
    a = AmbientLoop{};
    CopyName(a.name, name);
    a.fadeIn = fadeIn;
    a.fadeOut = fadeOut;
    a.maxLevel = maxLevel;
    a.autoOff = uint8_t(autoOff != 0);
    a.stopWhenSilent = uint8_t(stopWhenSilent != 0);
    return id;
}

void SND_SetAmbient(AmbientId id, int on, float level) {
    if (SND_SoundOff() || id < 0 || id >= soundState.ambientCount) return;
    AmbientLoop& a = soundState.ambients[id];
    a.on = uint8_t(on != 0);
    if (level > -1.0f) {
        level = std::clamp(level, 0.0f, 1.0f);
        // The loudest request since the last update wins: 0.2 and then 0.7 leave 0.7.
        if (level > a.request) a.request = level;
    }
}

void SND_UpdateAmbients() {
    const float dt = frameTimer.dt;
    for (int32_t i = 0; i < soundState.ambientCount; ++i) {
        AmbientLoop& a = soundState.ambients[i];
        // Names that begin with O go to the OGG streams, others to the samples.
        const bool stream = a.name[0] == 'O';
        if (!a.on) {
            // Fades shorter than 0.01 s act at once, which also avoids dividing by 0.
            if (a.fadeOut < 0.01f) a.level = 0;
            else a.level -= dt / a.fadeOut;
            // Loops without stopWhenSilent keep their handle and go on at level 0.
            if (a.level <= 0 && a.handle && a.stopWhenSilent) {
                if (stream) OGG_Stop(a.handle);
                else SND_Stop(a.handle);
                a.handle = 0;
            }
        } else {
            if (a.fadeIn < 0.01f) a.level = a.maxLevel;
            else a.level += dt / a.fadeIn;
            if (a.level > 0 && !a.handle) {
                if (stream) {
                    a.handle = OGG_Play(a.name, true, 0);
                    OGG_SetCategory(a.category, a.handle);
                } else {
                    // Starts at volume 0; the real level, once clamped, follows below in the same
                    // pass.
                    a.handle = SND_Play(SND_GetSampleID(a.name), true, -1, 0, 0);
                    // A sample that did not start leaves no handle behind, so
                    // nothing acts on whatever played last.
                    if (a.handle) {
                        SND_SetCategory(a.category, a.handle);
                        if (a.frequency != 0) SND_SetFrequency(a.frequency, a.handle);
                    }
                }
            }
        }
        if (a.request > -1.0f) {
            // maxLevel moves toward the request by gameDt / 0.3 of the gap, so 0.03 s covers a
            // tenth of it. It runs on game time, unlike the fades above.
            a.maxLevel += (a.request - a.maxLevel) * frameTimer.gameDt / 0.3f;
            a.request = -1.0f;
        }
        // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
        // does not allow.
        a.level = std::clamp(a.level, 0.0f, std::max(a.maxLevel, 0.0f));
        if (a.handle) {
            if (stream) OGG_SetVolume(a.level, a.handle);
            else SND_SetVolume(a.level, a.handle);
        }
        // Such a loop has to be switched on again before each update or it fades out.
        if (a.autoOff) a.on = 0;
    }
}

void SND_Update() {
    if (SND_SoundOff() || !soundState.manager) return;
    // The master level comes first, so the MP3 track hears of a minimise in
    // the same update (no further update runs while minimised).
    const bool audible = appWindow.focus && appWindow.active && appWindow.renderReady && !appWindow.quit &&
                         !deviceState.deviceLost;
    SND_SetMasterVolume(audible ? 1.0f : 0.0f);
    MP3_Update();
    const float dt = frameTimer.dt;
    for (SoundInstance& inst : soundState.instances) {
        if (!inst.handle) continue;
        if (inst.fadeTime != 0) {
            SND_StepFade(inst.fadeLevel, inst.fadeTarget, inst.fadeTime, dt);
            if (inst.fadeLevel > 0) SND_ApplyVolume(&inst);
            else SND_Stop(inst.handle);
        } else if (soundState.refresh) {
            SND_ApplyVolume(&inst);
        }
        // The handle is tested again because the fade may just have freed the instance, and
        // SND_Stop(0) would act on the sound played last.
        if (inst.handle && (!inst.buffer || !(AUD_GetStatus(inst.buffer) & AUD_STATUS_PLAYING))) SND_Stop(inst.handle);
    }
    SND_UpdateAmbients();
    OGG_Update();
    MUS_Update();
    // Cleared at the end, so a refresh raised by MP3_Update still reaches the instances in this
    // update.
    soundState.refresh = 0;
}
