#include "src/minigame/18BattingCenter/batting_sound.h"

#include "src/minigame/18BattingCenter/batting_globals.h"

MGBattingSound::MGBattingSound() { g_Batting.sound = this; }

MGBattingSound::~MGBattingSound() {
    if (g_Batting.sound == this) g_Batting.sound = nullptr;
}
