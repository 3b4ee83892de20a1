// The table's main menu between games: start a game (or a ranking match), leave the table, change the rules,
// read the basics, or look at the ranking.
#pragma once

#include <cstdint>

class CSpriteSelectWindow;

struct MjMainMenuTask {
    int32_t state;  // 0 and 1 the opening delay, 2 choosing, 3 blinking after a choice
    int32_t nextState;
    int32_t delay;
    void* parent;
    int32_t cursor;
    int32_t count;
    int32_t ids[6];
    const char* texts[6];
    CSpriteSelectWindow* window;
    int32_t blink;
};

// Item ids of the main menu.
enum MjMainMenuItem : int32_t {
    kMjMenuStartGame = 0, kMjMenuStartRanking = 1, kMjMenuLeave = 2, kMjMenuRules = 3, kMjMenuBasics = 4,
    kMjMenuViewRanking = 5,
};

// A child task of the table main task `parent`; the table main task waits for it to end.
void* MjStartMainMenuTask(void* parent);
