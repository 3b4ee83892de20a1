#include "src/minigame/18BattingCenter/batting_human_manager.h"

#include <new>

#include "src/minigame/18BattingCenter/batting_globals.h"

MGBattingHumanManager::MGBattingHumanManager() { g_Batting.humans = this; }

MGBattingHumanManager::~MGBattingHumanManager() {
    DestroyBatter();
    if (g_Batting.humans == this) g_Batting.humans = nullptr;
}

MGBattingBatter* MGBattingHumanManager::CreateBatter() {
    if (batter == nullptr) batter = new (std::nothrow) MGBattingBatter();
    return batter;
}

void MGBattingHumanManager::DestroyBatter() {
    delete batter;
    batter = nullptr;
}
