#include "src/minigame/17Mahjong/mj_main_menu.h"

// Minimal for now: there is no menu to wait for.
void* MjStartMainMenuTask(void*) { return nullptr; }
