// The block through which every part of the batting centre finds its singletons and game-wide values.
// Each singleton writes its own entry when it is made and clears it when it goes.
#pragma once

#include <cstdint>

class MGBattingGame;
class MGBattingPad;
class MGBattingRule;
class MGBattingBallList;
class MGBattingResource;
class MGBattingField;
class MGBattingHumanSet;
class MGCameraHistory;
class MGBattingSound;
class MGBattingFilmPlayer;

// The points of a game and those not yet shown; the rules score through it.
struct MGBattingScore {
    int32_t points = 0;
    int32_t pending = 0;
    int32_t pendingMultiplier = 0;
    void AddPoints(int32_t amount, int32_t multiplier) {
        points += amount;
        pending += amount;
        if (pendingMultiplier < multiplier) pendingMultiplier = multiplier;
    }
};

struct MGBattingPlacement {
    float axes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float origin[4] = {0, 0, 0, 1};
};

struct MGBattingGlobals {
    MGBattingGame* game = nullptr;
    MGBattingPad* pad = nullptr;
    MGBattingRule* rule = nullptr;
    MGBattingBallList* balls = nullptr;
    MGBattingResource* resource = nullptr;
    MGBattingField* field = nullptr;
    MGBattingHumanSet* humans = nullptr;
    MGCameraHistory* cameraHistory = nullptr;
    MGBattingSound* sound = nullptr;
    MGBattingFilmPlayer* filmPlayer = nullptr;
    MGBattingScore* score = nullptr;
    MGBattingPlacement batterBox;
    MGBattingPlacement machine;
    MGBattingPlacement cheerSpot;
    float coursePlacement[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    int32_t course = 0;
    int32_t balls_per_game = 20;
    bool showTargets = false;
    int32_t cameraMode = 0;
    bool humanPitcher = false;
    uint32_t gamesStarted = 0;  // never reset while the program runs
    int32_t cheerId = 0;
    int32_t cheerSpotCount = 0;  // cheering spots of the stage (the cheering spot record is the first)
};

inline MGBattingGlobals g_Batting;
