#include "src/minigame/18BattingCenter/batting_sound.h"

#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/mission/mission_flags.h"

MGBattingSound::MGBattingSound() { g_Batting.sound = this; }

MGBattingSound::~MGBattingSound() {
    if (g_Batting.sound == this) g_Batting.sound = nullptr;
}

int32_t MGBattingSound::SpeakerOfProtagonist() {
    const int32_t p = GetCurrentProtagonist();
    return p >= 1 && p <= 3 ? p : 0;
}
