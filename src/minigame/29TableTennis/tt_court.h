// Where the table and the two sides are, points on a half of the table, the match settings, the character
// rows of the players and the rotating picks of heat-action rows.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_vec.h"

// Rows: x axis, y axis, facing (z), position.
struct TTennisFrame {
    MGBattingVec axis[4];
};

constexpr float kTTennisTableHeight = 0.76f;
constexpr float kTTennisTableHalfWidth = 0.7625f;
constexpr float kTTennisTableHalfLength = 1.37f;

TTennisFrame GetTTennisTableMatrix();
TTennisFrame GetTTennisSideTransform(int32_t side);
// u across the table, v from the net (0) to the side's end line (1); outside 0..1 extrapolates.
MGBattingVec GetTTennisTablePoint(int32_t side, float u, float v);
// True when the point lies over the playing surface (in the table's own frame).
bool IsOnTTennisTable(MGBattingVec p);
void GetTTennisIntroOrigin(MGBattingVec* position, int32_t* angle);

// 0 when named flag 1263 is set, else 1 for 1264, else 2 for 1265, else 0.
int32_t GetTTennisLevel();

struct MGTTennisSettings {
    MGTTennisSettings();
    ~MGTTennisSettings();
    MGTTennisSettings(const MGTTennisSettings&) = delete;
    MGTTennisSettings& operator=(const MGTTennisSettings&) = delete;
    int32_t hostessIndex = 11;
    int32_t protagonist = 0;
    int32_t computerSide0 = 0;
    int32_t computerSide1 = 1;
    int32_t rankingGame = 0;
    int32_t level = 0;
};
void ClearTTennisSettings();

struct TTennisCharacterRow {
    const char* models[3];
    int32_t voiceCharacter;
    int32_t soundKind;
    int32_t characterNumber;
    int32_t motionVariant;
    uint32_t mask;
    const char* name;
    int32_t nameKind;  // 4: the stored name; 0-3: the name of that raised hostess
};
constexpr int32_t kTTennisCharacterRows = 15;
const TTennisCharacterRow& GetTTennisCharacterRow(int32_t row);
const char* GetTTennisCharacterModel(int32_t row, int32_t i);
const char* GetTTennisCharacterName(int32_t row);
uint32_t GetTTennisCharacterMask(int32_t row);
int32_t GetTTennisOpponentRow(int32_t hostessIndex);
int32_t GetTTennisOpponentHActNumber(int32_t hostessIndex);
int32_t GetTTennisProtagonistRow(int32_t protagonist);
const char* GetTTennisProtagonistModel(int32_t protagonist);

// The creation record of a player.
struct TTennisPlayerParam {
    int32_t groundCollision = 1;
    float scale = -3.4028235e38f;
    int32_t voiceCharacter = 16;
    int32_t soundKind = 0;
    int32_t characterNumber = 20;
    const char* modelName = nullptr;
    TTennisFrame transform{};
    int32_t side = -1;
    int32_t kind = 2;
    int32_t mayUseHeat = 1;
    int32_t motionVariant = 0;
    float arriveRadiusSq = 3.4028235e38f;
    const char* modelNames[3] = {nullptr, nullptr, nullptr};

    int32_t SetCharacter(int32_t row);
    int32_t SetOpponentCharacter(int32_t hostessIndex);
    int32_t SetProtagonistCharacter(int32_t protagonist);
};

// Rows of the heat-shot table, each pick stepping its own counter round.
int32_t NextTTennisStrikerHeatRow();
int32_t NextTTennisReactionHeatRow();
int32_t NextTTennisFinishHeatRow();
