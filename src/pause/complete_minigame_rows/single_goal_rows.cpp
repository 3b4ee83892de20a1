/*
 * Reads the live save record for the completion page and handles the minigames that have a single
 * value to bring to a target. The minigame_rows helpers do bounded reads and text formatting, also
 * for the rows whose goal is a list. Most rows here are described by a ValueRowForm, which both
 * the fill routine and the completion test read through ShownValue, so they judge the same number.
 * Levels, shogi wins and the golf score have their own paths. TestMinigameRow turns a row number
 * into the matching test.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/pause/complete_minigame_rows/minigame_rows.h"
#include "src/pause/pause_complete_minigame.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

namespace minigame_rows {

uint32_t Record32(uint32_t at) {
    // The whole field must fit: the last accepted offset is kRecordSize - 4.
    if (g_pSaveData == nullptr || at + 4 > game_data::kRecordSize) return 0;
    uint32_t v;
    // Copied bytewise because an offset into the byte record need not be aligned for a 32-bit
    // load. The value is taken in the machine's byte order.
    std::memcpy(&v, g_pSaveData->Record() + at, 4);
    return v;
}
uint16_t Record16(uint32_t at) {
    if (g_pSaveData == nullptr || at + 2 > game_data::kRecordSize) return 0;
    uint16_t v;
    std::memcpy(&v, g_pSaveData->Record() + at, 2);
    return v;
}
uint8_t Record8(uint32_t at) {
    if (g_pSaveData == nullptr || at >= game_data::kRecordSize) return 0;
    return g_pSaveData->Record()[at];
}

const uint8_t* RecordSection(int32_t n) { return g_pSaveData != nullptr ? g_pSaveData->Section(n) : nullptr; }

bool NamedFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

// The out buffer must hold kCompleteTextBytes, as no size is passed. A null text gives just the
// pair of tags.
void Highlight(char* out, const char* text) {
    char wrapped[2 * kCompleteTextBytes];
    std::snprintf(wrapped, sizeof wrapped, "%s%s%s", "<Color:20>", text != nullptr ? text : "", "<Color:Default>");
    CopyCompleteText(out, kCompleteTextBytes, wrapped);
}

void FormatRowNumber(char* out, size_t size, int64_t value) {
    if (GetLanguageIndex() == 3) {
        // Kind 7 has no unit word: the digits and their separators only.
        const int64_t clamped = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
        // The formatter is given a 32-bit number, so larger values are limited first: 3000000000
        // shows as 2147483647. The other languages print the full 64-bit value.
        FormatLargeNumberWestern(out, size, int32_t(clamped), 7, false);
    } else {
        std::snprintf(out, size, "%lld", static_cast<long long>(value));
    }
}

// With value 20, target 50 and unit "X" this gives "20 / 50X", or "20 / 50 X" in language 3. When
// reached, the color tag opens after the value, so the value itself keeps the default color. The
// caller decides reached; it is not worked out from the numbers.
void FormatTargetLine(char* out, int64_t value, int64_t target, const char* unit, bool reached) {
    char v[64];
    char t[64];
    char line[2 * kCompleteTextBytes];
    if (unit == nullptr) unit = "";
    FormatRowNumber(v, sizeof v, value);
    FormatRowNumber(t, sizeof t, target);
    const bool spaced = GetLanguageIndex() == 3;
    if (reached)
        std::snprintf(line, sizeof line, spaced ? "%s%s / %s %s%s" : "%s%s / %s%s%s", v, "<Color:20>", t, unit,
                      "<Color:Default>");
    else std::snprintf(line, sizeof line, spaced ? "%s / %s %s" : "%s / %s%s", v, t, unit);
    // The line is built in a double-size buffer and cut to the row size only here, so out must
    // hold kCompleteTextBytes.
    CopyCompleteText(out, kCompleteTextBytes, line);
}

}  // namespace minigame_rows

using namespace minigame_rows;

namespace {
constexpr uint32_t kCapAll = 99999999;

// Describes a row with one record value and one target. Offsets are bytes in the live record;
// target is the lowest value that meets the goal, and cap is only passed on to SetValueRow.
struct ValueRowForm {
    uint32_t valueAt;
    // As 0 selects the flag, a play count at record offset 0 cannot be expressed.
    uint32_t playCountAt;  // 0: the played flag is the named flag
    int32_t playedFlag;
    uint32_t target;
    uint32_t cap;
    int32_t unit;  // string of table 220
};
// Rows 4, 6-13 and 18 in row order where they have one.
constexpr ValueRowForm kBowlingRow = {62336, 62340, 0, 200, 300, 0};
constexpr ValueRowForm kTintiroRow = {63376, 0, 572, 20000, kCapAll, 0};
constexpr ValueRowForm kChohanRow = {64416, 0, 573, 20000, kCapAll, 0};
constexpr ValueRowForm kHanafudaRow = {65468, 0, 965, 20000, kCapAll, 0};
constexpr ValueRowForm kOichokabuRow = {74848, 0, 584, 10000, kCapAll, 0};
constexpr ValueRowForm kRouletteRow = {66504, 0, 575, 20000, kCapAll, 1};
// In the forms with a play count, the count lies right after the value, four bytes on, and
// playedFlag is left 0 and not read.
constexpr ValueRowForm kPokerRow = {67532, 67536, 0, 10000, kCapAll, 1};
constexpr ValueRowForm kBlackJackRow = {68568, 68572, 0, 10000, kCapAll, 1};
constexpr ValueRowForm kBakaraRow = {79528, 79532, 0, 20000, kCapAll, 1};
constexpr ValueRowForm kMahjongRow = {72692, 0, 581, 50000, kCapAll, 0};

// The two limited rows are recognized by the address of their form, so a copy of kBowlingRow would
// lose its limit. A stored bowling value of 310 is shown as 300.
uint32_t ShownValue(const ValueRowForm& form) {
    const uint32_t v = Record32(form.valueAt);
    // Bowling shows at most a perfect game and mahjong at most its cap.
    if (&form == &kBowlingRow) return std::min<uint32_t>(v, 300);
    if (&form == &kMahjongRow) return std::min<uint32_t>(v, kCapAll);
    return v;
}

bool RowPlayed(const ValueRowForm& form) {
    return form.playCountAt != 0 ? Record32(form.playCountAt) != 0 : NamedFlag(form.playedFlag);
}

// Rows with a play count show the not-played text until played; the others show their value anyway.
void FillValueRow(CPauseCompleteMinigame* page, const ValueRowForm& form) {
    const uint32_t v = ShownValue(form);
    const uint8_t played = RowPlayed(form) ? 1 : 0;
    if (form.playCountAt != 0 && played == 0) {
        page->SetRowText(0, NotTriedText, nullptr, nullptr);
        // The goal state is still reported from the value while the text says not tried, so the
        // row agrees with ValueReached, which ignores play counts.
        const uint8_t reached = v >= form.target ? 1 : 0;
        page->SetRowState(played, 1, reached, reached, 1, nullptr);
        return;
    }
    page->SetValueRow(played, ScoreUnitTexts[form.unit], v, form.target, form.cap);
}

// The limits in ShownValue cannot change the answer, because both lie above their targets: 300
// over 200, and 99999999 over 50000.
int32_t ValueReached(const ValueRowForm& form) { return ShownValue(form) >= form.target ? 1 : 0; }

// The galleries' own queries bring an outdated record up to date before the level is read.
int32_t ShootingLevel() { return int32_t(GetShootingLevel()); }
int32_t Shooting2Level() { return int32_t(GetShooting2Level()); }

// The goal of level 50 is fixed here and again in the two shooting tests; all three must change
// together.
void FillLevelRow(CPauseCompleteMinigame* page, int32_t level, bool played) {
    const bool reached = level >= 50;
    char line[kCompleteTextBytes];
    FormatTargetLine(line, std::min<int32_t>(level, int32_t(kCapAll)), 50, LevelCaptionText, reached);
    page->SetRowText(0, line, nullptr, nullptr);
    page->SetRowState(played ? 1 : 0, 1, reached ? 1 : 0, reached ? 1 : 0, 0, nullptr);
}

// The low 16 bits are read as signed, so a counter of 0xFFFF gives -1 wins.
constexpr int32_t kShogiCounter = 28;
// The counter is a signed 16-bit story counter: a negative one reaches nothing.
int32_t ShogiWins() { return int16_t(uint16_t(CScenarioState::GetNamedCounter(kShogiCounter))); }

constexpr uint32_t kGolfBestAt = 73760;
// Marks a course never finished. It has to be told apart from a score because lower is better in
// this row.
constexpr int32_t kGolfNoRecord = 99;
}  // namespace

// The line argument is ignored in these routines, since each row has a single goal.
void FillMinigameRowBowling(CPauseCompleteMinigame* page, int32_t) { FillValueRow(page, kBowlingRow); }
void FillMinigameRowTintiro(CPauseCompleteMinigame* page, int32_t) { FillValueRow(page, kTintiroRow); }
void FillMinigameRowChohan(CPauseCompleteMinigame* page, int32_t) { FillValueRow(page, kChohanRow); }
void FillMinigameRowHanafuda(CPauseCompleteMinigame* page, int32_t) { FillValueRow(page, kHanafudaRow); }
void FillMinigameRowOichokabu(CPauseCompleteMinigame* page, int32_t) { FillValueRow(page, kOichokabuRow); }
void FillMinigameRowRoulette(CPauseCompleteMinigame* page, int32_t) { FillValueRow(page, kRouletteRow); }
void FillMinigameRowPoker(CPauseCompleteMinigame* page, int32_t) { FillValueRow(page, kPokerRow); }
void FillMinigameRowBlackJack(CPauseCompleteMinigame* page, int32_t) { FillValueRow(page, kBlackJackRow); }
void FillMinigameRowBakara(CPauseCompleteMinigame* page, int32_t) { FillValueRow(page, kBakaraRow); }
void FillMinigameRowMahjong(CPauseCompleteMinigame* page, int32_t) { FillValueRow(page, kMahjongRow); }

void FillMinigameRowShogi(CPauseCompleteMinigame* page, int32_t) {
    const int32_t wins = ShogiWins();
    const uint8_t played = NamedFlag(580) ? 1 : 0;
    // Handled apart because SetValueRow is given an unsigned value: -1 would become 4294967295 and
    // pass the target of 5.
    if (wins < 0) {
        // Signed like the test: a negative count shows as it is and reaches neither target nor cap.
        char shown[64];
        char line[kCompleteTextBytes];
        FormatRowNumber(shown, sizeof shown, wins);
        // The language 3 form puts a space before the unit, as FormatTargetLine does.
        std::snprintf(line, sizeof line, GetLanguageIndex() == 3 ? "%s / 5 %s" : "%s / 5%s", shown, ScoreUnitTexts[2]);
        page->SetRowText(0, line, nullptr, nullptr);
        page->SetRowState(played, 1, 0, 0, 1, nullptr);
        return;
    }
    page->SetValueRow(played, ScoreUnitTexts[2], uint32_t(wins), 5, 1000);
}

void FillMinigameRowShooting(CPauseCompleteMinigame* page, int32_t) {
    // The played state comes from whether a level exists, not from a story flag.
    FillLevelRow(page, ShootingLevel(), HasShootingLevel());
}
void FillMinigameRowShooting2(CPauseCompleteMinigame* page, int32_t) {
    FillLevelRow(page, Shooting2Level(), HasShooting2Level());
}

void FillMinigameRowGolf(CPauseCompleteMinigame* page, int32_t) {
    const int32_t best = int32_t(Record32(kGolfBestAt));
    // A score of -5 or lower meets the goal: -7 does, -4 does not.
    const bool reached = best != kGolfNoRecord && best <= -5;
    char line[kCompleteTextBytes];
    if (best == kGolfNoRecord) {
        std::snprintf(line, sizeof line, "%s", CompletionRowTexts[5]);
    } else if (reached) {
        // The color starts after the score, so only the target part is highlighted, as in
        // FormatTargetLine.
        std::snprintf(line, sizeof line, "%d%s / -5%s", best, "<Color:20>", "<Color:Default>");
    } else {
        // Without save data the record reads as 0, so the row shows "0 / -5" and not the no-record
        // text.
        std::snprintf(line, sizeof line, "%d / -5", best);
    }
    page->SetRowText(0, line, nullptr, nullptr);
    page->SetRowState(NamedFlag(583) ? 1 : 0, 1, reached ? 1 : 0, reached ? 1 : 0, 0, nullptr);
}

// The value tests look only at the stored value, never at the play count or played flag.
int32_t IsMinigameCompleteBowling() { return ValueReached(kBowlingRow); }
int32_t IsMinigameCompleteTintiro() { return ValueReached(kTintiroRow); }
int32_t IsMinigameCompleteChohan() { return ValueReached(kChohanRow); }
int32_t IsMinigameCompleteHanafuda() { return ValueReached(kHanafudaRow); }
int32_t IsMinigameCompleteOichokabu() { return ValueReached(kOichokabuRow); }
int32_t IsMinigameCompleteRoulette() { return ValueReached(kRouletteRow); }
int32_t IsMinigameCompletePoker() { return ValueReached(kPokerRow); }
int32_t IsMinigameCompleteBlackJack() { return ValueReached(kBlackJackRow); }
int32_t IsMinigameCompleteBakara() { return ValueReached(kBakaraRow); }
int32_t IsMinigameCompleteMahjong() { return ValueReached(kMahjongRow); }
int32_t IsMinigameCompleteShooting() { return ShootingLevel() >= 50 ? 1 : 0; }
int32_t IsMinigameCompleteShooting2() { return Shooting2Level() >= 50 ? 1 : 0; }
int32_t IsMinigameCompleteShogi() { return ShogiWins() >= 5 ? 1 : 0; }
int32_t IsMinigameCompleteGolf() {
    const int32_t best = int32_t(Record32(kGolfBestAt));
    // The no-record value 99 needs no check of its own, being above -5.
    return best <= -5 ? 1 : 0;
}

// The case numbers are the page's row order, so moving a row means renumbering here too. An
// unknown row counts as not complete.
int32_t TestMinigameRow(int32_t row) {
    switch (row) {
    case 0: return IsMinigameCompleteMassage();
    case 1: return IsMinigameCompleteTableTennis();
    case 2: return IsMinigameCompleteDarts();
    case 3: return IsMinigameCompleteBilliard();
    case 4: return IsMinigameCompleteBowling();
    case 5: return IsMinigameCompleteKaraoke();
    case 6: return IsMinigameCompleteTintiro();
    case 7: return IsMinigameCompleteChohan();
    case 8: return IsMinigameCompleteHanafuda();
    case 9: return IsMinigameCompleteOichokabu();
    case 10: return IsMinigameCompleteRoulette();
    case 11: return IsMinigameCompletePoker();
    case 12: return IsMinigameCompleteBlackJack();
    case 13: return IsMinigameCompleteBakara();
    case 14: return IsMinigameCompleteCrane();
    case 15: return IsMinigameCompleteShooting();
    case 16: return IsMinigameCompleteShooting2();
    case 17: return IsMinigameCompleteShogi();
    case 18: return IsMinigameCompleteMahjong();
    case 19: return IsMinigameCompleteBattingCenter();
    case 20: return IsMinigameCompleteGolf();
    case 21: return IsMinigameCompleteFishing();
    default: return 0;
    }
}
