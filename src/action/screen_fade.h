// The screen fade, which covers the whole screen with one colour at a ramped alpha, and the
// environment indices (current weather and time of day) that stage and sound code read.
#pragma once

#include <cstdint>

struct ScreenFadeState {
    uint8_t mode;           // 0 none, 1 towards a lower alpha, 2 towards a higher alpha
    int32_t remaining;      // ticks of 1/60 s left
    int32_t ticksPerFrame;  // the game speed when the fade started, at least 1
    float alpha;
    float step;
    float target;
    uint8_t c1, c2, c3;
    uint16_t priority;
};

constexpr uint16_t kScreenFadeDefaultPriority = 0x3000;

extern ScreenFadeState g_ScreenFade;

float ScreenFadeStart(int32_t frames, float targetAlpha, int32_t priority);
void ScreenFadeUpdate();
void ScreenFadeDraw();
void ScreenFadeSetColor(uint8_t c1, uint8_t c2, uint8_t c3, int32_t force);
void ScreenFadeSetAlpha(float alpha);
void ScreenFadeSetPriority(uint16_t priority);
uint16_t ScreenFadeReset();
bool ScreenFadeIsActive();
bool ScreenFadeIsOpaque();
bool ScreenFadeIsClear();
bool ScreenFadeIsBlack();
bool ScreenFadeIsDone();
bool ScreenFadeIsLowerDone();

// ---- environment indices
enum eWeather : uint32_t { eWeatherClear = 0, eWeatherRain = 1, eWeatherWet = 2 };
enum eTimeOfDay : uint32_t { eTimeNight = 0, eTimeDay = 1, eTimeEvening = 2, eTimeSpecial = 3 };

struct EnvironmentIndices {
    uint32_t weather;
    uint32_t timeOfDay;
};

// The pair while the boot load's common data holds it, else null.
extern EnvironmentIndices* g_pEnvironmentIndices;

EnvironmentIndices* CreateEnvironmentIndices();
void FreeEnvironmentIndices();
void ApplyEnvironmentFile(EnvironmentIndices* indices);
