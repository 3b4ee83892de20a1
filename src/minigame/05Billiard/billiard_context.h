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

namespace mng_billiard {

// The play context of the visit: 6 when named flag 622 is set, 4 for one of 1247-1250, 3 for 103, 1 for
// 1361, 2 for 1362, else 0.
int32_t GetPlayContext();
// Bit 1 of the context's row: the main task may open with its greeting talk.
bool IsGreetingTalkEnabled();
// The game type the story asks for: named flag 420 eight-ball (2), 421 nine-ball (0), 422 rotation (1),
// else 4 (the player chooses).
int32_t GetGameTypeFromStory();
// The opponent of player 1: 0 in versus play, 15 in context 1; on a hostess visit the active hostess's
// opponent; then the first story opponent flag that is set (426 12, 425 13, 424 14, 423 15, 1247 1,
// 1248 4, 1249 2, 1250 3); else 0.
int32_t GetOpponentNumber();
// The visit has an opponent (neither 0 nor 20).
bool HasOpponentNumber();
// Opponents 1-10 carry CPU parameters.
bool IsCpuNumber(int32_t n);
// A hostess came along to play (named flag 103).
bool IsHostessMatch();
// On a hostess visit: flag 104 = won, 105 = not won, 106 cleared; nothing otherwise.
void RecordHostessResult(int32_t won);
// Counts a finished game in the story (named counter 12), with the story's reactions held off during the
// write.
void CountBilliardsGame();

}  // namespace mng_billiard

// The hostess (0-9) who came along as companion, -1 without one.
int32_t GetBilliardCompanionHostess();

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
