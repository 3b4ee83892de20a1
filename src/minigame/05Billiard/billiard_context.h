// Who the billiards hall is visited with, read from the story state: the play context of a visit and the
// opponent chosen for it, and the billiards record of the saved game data.
#pragma once

#include <cstdint>

// Play contexts.
constexpr int32_t kBilliardFreePlay = 0;
constexpr int32_t kBilliardChallengeA = 1;
constexpr int32_t kBilliardChallengeB = 2;
constexpr int32_t kBilliardHostess = 3;
constexpr int32_t kBilliardStoryMatch = 4;
constexpr int32_t kBilliardTwoPlayer = 6;

// 6 when named flag 622 is set, 4 for one of 1247-1250, 3 for 103, 1 for 1361, 2 for 1362, else 0.
int32_t GetBilliardPlayContext();
bool IsBilliardTwoPlayer();
// The hostess (0-9) who came along as companion, -1 without one.
int32_t GetBilliardCompanionHostess();
// The opponent id of a visit: 0 in two-player play, 15 in context 1, on a hostess visit the companion hostess's
// opponent, then the first story opponent flag that is set, else 0.
int32_t SelectBilliardOpponent();

// The billiards record of the game data: per opponent id 0-19 a byte of won (bits 0-3) and started (bits
// 4-7) rule sets, the automatic-tutorial byte and the visited byte.
constexpr uint32_t kBilliardRecordAt = 60160;
constexpr uint32_t kBilliardRecordOpponentsAt = 4;
constexpr int32_t kBilliardRecordOpponents = 20;
constexpr uint32_t kBilliardRecordTutorialAt = 44;
constexpr uint32_t kBilliardRecordVisitedAt = 45;
constexpr uint32_t kBilliardRecordBytes = 46;
// The record inside the current game data, null without save data.
uint8_t* GetBilliardRecord();
// Sets bit n of opponent id's byte; ids outside 0-19 change nothing.
void SetBilliardRecordBit(int32_t opponent, int32_t bit);
