// The row routines and completion tests of the minigame completion page, one of each per minigame in the
// page's row order. A routine reads the minigame's records afresh and fills the page's row state for the
// line asked; a test says, with no side effect, whether the minigame's goal is met.
#pragma once

#include <cstdint>

class CPauseCompleteMinigame;

namespace minigame_rows {
// Game-data reads at a byte offset of the live record (0 without save data).
uint32_t Record32(uint32_t at);
uint16_t Record16(uint32_t at);
uint8_t Record8(uint32_t at);
// Section n of the live game data (null without save data).
const uint8_t* RecordSection(int32_t n);
// Named story flag n set.
bool NamedFlag(int32_t n);
// "<Color:20>" text "<Color:Default>", formed bounded into out (kCompleteTextBytes).
void Highlight(char* out, const char* text);
// A number in the row's language form: separators in language 3, else plain decimals.
void FormatRowNumber(char* out, size_t size, int64_t value);
// The value-of-target line of the level and batting rows: "%d / %d%s", reached "%d%s / %d%s%s".
void FormatTargetLine(char* out, int64_t value, int64_t target, const char* unit, bool reached);
}  // namespace minigame_rows

void FillMinigameRowMassage(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowTableTennis(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowDarts(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowBilliard(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowBowling(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowKaraoke(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowTintiro(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowChohan(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowHanafuda(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowOichokabu(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowRoulette(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowPoker(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowBlackJack(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowBakara(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowCrane(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowShooting(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowShooting2(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowShogi(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowMahjong(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowBattingCenter(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowGolf(CPauseCompleteMinigame* page, int32_t line);
void FillMinigameRowFishing(CPauseCompleteMinigame* page, int32_t line);

int32_t IsMinigameCompleteMassage();
int32_t IsMinigameCompleteTableTennis();
int32_t IsMinigameCompleteDarts();
int32_t IsMinigameCompleteBilliard();
int32_t IsMinigameCompleteBowling();
int32_t IsMinigameCompleteKaraoke();
int32_t IsMinigameCompleteTintiro();
int32_t IsMinigameCompleteChohan();
int32_t IsMinigameCompleteHanafuda();
int32_t IsMinigameCompleteOichokabu();
int32_t IsMinigameCompleteRoulette();
int32_t IsMinigameCompletePoker();
int32_t IsMinigameCompleteBlackJack();
int32_t IsMinigameCompleteBakara();
int32_t IsMinigameCompleteCrane();
int32_t IsMinigameCompleteShooting();
int32_t IsMinigameCompleteShooting2();
int32_t IsMinigameCompleteShogi();
int32_t IsMinigameCompleteMahjong();
int32_t IsMinigameCompleteBattingCenter();
int32_t IsMinigameCompleteGolf();
int32_t IsMinigameCompleteFishing();

// The completion test of row 0-21 through the row-order switch; 0 for any other row.
int32_t TestMinigameRow(int32_t row);
// The item ids the page shows in the model window for a caught fish kind (0-17) or an obtained crane
// prize (0-22); 0 outside.
int32_t GetFishViewItemId(const CPauseCompleteMinigame* page, int32_t kind);
int32_t GetCraneViewItemId(const CPauseCompleteMinigame* page, int32_t prize);
// Whether crane prize 0-22 has a non-zero obtained count, and whether fish kind 0-17 is in the caught mask.
bool IsCranePrizeObtained(int32_t prize);
bool IsFishKindCaught(int32_t kind);
