// Effect sounds with cool-downs: block hits and ball bounces can happen many
// times in one frame; a sample plays again only after 0.1 s of real time.
#pragma once
#include <cstdint>

inline constexpr int32_t SFX_SAMPLE_SLOTS = 100;

// Seconds left before each sample may play again (above 0 blocks it).
extern float sfxCooldown[SFX_SAMPLE_SLOTS];

// Plays the sample at a slightly random pitch unless a page is shown over the
// level or the sample played within the last 0.1 s.
void SFX_Play(int32_t sampleId);
void SFX_TickCooldowns();
void SFX_ClearCooldowns();
