// The block through which every part of the table-tennis game finds its singletons. Each object writes its
// own entry when it is made and clears it when it goes. The camera history and the pad live in the batting
// centre's block, which both games share.
#pragma once

#include <cstdint>

class MGTTennisHumanSet;
class MGTTennisLoader;
struct MGTTennisSettings;
class MGTTennisGame;
class MGTTennisSound;
class MGTTennisBallPlaying;
class MGTTennisBallList;
class MGTTennisMatch;
class MGTTennisInfoHeat;
class MGTTennisInfoList;
struct MGTTennisFader;

struct MGTTennisGlobals {
    MGTTennisHumanSet* humans = nullptr;
    MGTTennisLoader* loader = nullptr;
    MGTTennisSettings* settings = nullptr;
    MGTTennisGame* game = nullptr;
    MGTTennisSound* sound = nullptr;
    MGTTennisBallPlaying* ball = nullptr;
    MGTTennisBallList* balls = nullptr;
    MGTTennisMatch* match = nullptr;
    MGTTennisInfoHeat* heat = nullptr;
    MGTTennisInfoList* infos = nullptr;
    MGTTennisFader* fader = nullptr;
    // The games-break cameras alternate by these two; never reset while the program runs.
    uint32_t breakCameraCount = 0;
    uint32_t breakCameraKind = 0;
    // The rotating picks of heat-action rows.
    uint32_t strikerRowPick = 0;
    uint32_t reactionRowPick = 0;
    uint32_t finishRowPick = 0;
};

inline MGTTennisGlobals g_TTennis;

// Counters that grow stop at the top instead of wrapping.
inline uint32_t TTennisSaturatingAdd(uint32_t value, uint32_t add = 1) {
    return value > 0xFFFFFFFFu - add ? 0xFFFFFFFFu : value + add;
}
