/*
 * Plays effect samples with a cool-down each; SFX_TickCooldowns must run every frame, or a sample
 * played once stays blocked until SFX_ClearCooldowns.
 */
#include "game/sfx.h"

#include "audio/sound.h"
#include "core/timer.h"
#include "render/maths.h"
#include "ui/modes.h"

float sfxCooldown[SFX_SAMPLE_SLOTS];

void SFX_Play(int32_t sampleId) {
    if (modeState.brightness != 0) return;
    if (sampleId < 0 || sampleId >= SFX_SAMPLE_SLOTS) return;
    if (sfxCooldown[sampleId] > 0) return;
    sfxCooldown[sampleId] = 0.1f;
    SND_Play(sampleId, false, (float)MATH_RandomInt(21000, 2000), 1, 0);
}

void SFX_TickCooldowns() {
    // Values run on below 0, which still counts as ready.
    for (float& c : sfxCooldown) c -= frameTimer.dt;
}

void SFX_ClearCooldowns() {
    for (float& c : sfxCooldown) c = 0;
}
