// The in-level display: energy, score, power-up and boss panels, the screen
// glows for energy gain and damage, the low-energy warning and the hint line.
#pragma once
#include <cstdint>

struct HudState {
    float hudShow = 0;           // 0..1 presence of the HUD
    float energyBar = 0;         // displayed energy, eased toward the energy
    float bossBar = 0;           // displayed boss health
    int32_t shownPowerUp = 0;    // PowerUpType whose name the top panel shows
    float shownPowerUpTime = 0;  // its seconds left
    float powerUpPanelOut = 1;   // 0 fully in view, 1 fully out
    float bossPanelOut = 1;
    uint8_t alarmPlayed = 0;     // the alarm of the current warning blink has sounded
};
extern HudState hudState;

// Draws the HUD; last in every frame.
void HUD_Draw();
