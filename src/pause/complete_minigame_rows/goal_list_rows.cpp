/*
 * Fills the completion page's rows for minigames whose goal is a list of items, such as courses,
 * songs, prizes or fish, and tests whether a list is finished. A fill routine builds the text for
 * the one line asked, then counts achieved items over the whole list, and hands both to the page
 * through SetRowText and SetRowState. The completion tests use the same record readers but take no
 * line. Nothing is cached: each call reads the live record again, and without save data the direct
 * reads give 0.
 */
#include <cstdio>
#include <cstring>

#include "src/pause/complete_minigame_rows/minigame_rows.h"
#include "src/pause/pause_complete_minigame.h"
#include "src/save_data/game_records.h"
#include "src/string_tbl/text_tables.h"

using namespace minigame_rows;

namespace {
// The constants ending in At are byte offsets into the live record. They describe the saved
// layout, so changing one makes a row read a different field of existing saves.
constexpr uint32_t kMassagePlayedAt = 57996;
constexpr uint32_t kMassageRankAt = 58000;
constexpr uint32_t kTableTennisPlayedAt = 79500;
constexpr uint32_t kTableTennisBeatenAt = 79512;
constexpr int32_t kDartsSection = 19;
constexpr int32_t kBilliardSection = 20;
constexpr int32_t kKaraokeSection = 21;
constexpr int32_t kBattingSection = 33;
constexpr uint32_t kKaraokeSongsAt = 61212;
constexpr int32_t kKaraokeSongs = 11;
constexpr uint32_t kCraneCountsAt = 69608;
constexpr int32_t kCranePrizes = 23;
constexpr uint32_t kBattingPlayedAt = 73732;
constexpr uint32_t kFishCaughtAt = 76672;
constexpr uint32_t kFishRecordsAt = 76676;
constexpr uint32_t kFishCastsAt = 76748;
constexpr int32_t kFishKinds = 18;

constexpr int32_t kKaraokeLineOrder[kKaraokeSongs] = {6, 7, 8, 9, 10, 0, 1, 5, 2, 4, 3};
// Indexed by fish kind. The ids are not consecutive (kind 2 is 234, kind 13 is 241), so they
// cannot be computed from the kind.
constexpr int32_t kFishViewItems[kFishKinds] = {243, 242, 234, 244, 245, 246, 247, 248, 249,
                                                250, 251, 252, 253, 241, 256, 254, 255, 257};
constexpr int32_t kCraneViewItems[kCranePrizes] = {300, 301, 302, 303, 304, 529, 524, 523, 525, 527, 528, 526,
                                                   309, 310, 312, 311, 305, 306, 308, 307, 531, 532, 530};
// The fishing game's character order (Hodan, Torigai, Sekimon, Minegawa) as protagonists.
constexpr int32_t kCatcherProtagonist[4] = {0, 2, 1, 3};

// Signed, so a stored word with its top bit set becomes a negative rank, which callers must handle
// before indexing a text table.
int32_t MassageRank(int32_t c) { return int32_t(Record32(kMassageRankAt + 4u * uint32_t(c))); }

bool DartsCleared(int32_t kind, int32_t level) { return IsDartsCleared(RecordSection(kDartsSection), kind, level); }
bool DartsPlayed(int32_t kind, int32_t level) { return IsDartsPlayed(RecordSection(kDartsSection), kind, level); }
// Goes over 5 levels of 3 kinds, 15 pairs in all, matching the total passed by
// FillMinigameRowDarts.
int32_t DartsClearedCount() {
    int32_t n = 0;
    for (int32_t level = 0; level < 5; ++level)
        for (int32_t kind = 0; kind < 3; ++kind) n += DartsCleared(kind, level) ? 1 : 0;
    return n;
}

uint8_t BilliardStatus(int32_t game) { return GetBilliardStatus(RecordSection(kBilliardSection), game); }
int32_t BilliardWonCount() { return CountBilliardWins(RecordSection(kBilliardSection)); }

uint32_t KaraokeWord(int32_t song) { return Record32(kKaraokeSongsAt + 4u * uint32_t(song)); }
// The best score is the top 12 bits of the song word; the low byte serves as the sung mark. For
// example 0x38400001 gives 0x384, which is 900, with a non-zero low byte.
uint32_t KaraokeBest(int32_t song) { return KaraokeWord(song) >> 20; }

int32_t CraneCount(int32_t prize) { return int32_t(Record32(kCraneCountsAt + 4u * uint32_t(prize))); }
// Counts different prizes, not copies: a prize held five times still adds 1.
int32_t CraneObtained() {
    int32_t n = 0;
    for (int32_t i = 0; i < kCranePrizes; ++i) n += CraneCount(i) > 0 ? 1 : 0;
    return n;
}

uint32_t BattingBest(int32_t c) { return GetBattingCourseBest(RecordSection(kBattingSection), c); }
uint32_t BattingTarget(int32_t c) { return uint32_t(GetBattingCourseTarget(c)); }
int32_t BattingReached() {
    int32_t n = 0;
    for (int32_t c = 0; c < 4; ++c) n += BattingBest(c) >= BattingTarget(c) ? 1 : 0;
    return n;
}

// The mask runs from the top bit down: kind 0 is bit 31 and kind 17 is bit 14. The kind must be in
// range before the call, since it sets the shift distance.
bool FishCaught(int32_t kind) { return (Record32(kFishCaughtAt) >> (31 - kind) & 1u) != 0; }
int32_t FishCaughtCount() {
    int32_t n = 0;
    for (int32_t k = 0; k < kFishKinds; ++k) n += FishCaught(k) ? 1 : 0;
    return n;
}

// The detail format is used only when it asks for exactly a text, a number and a text, in that order.
bool IsFishDetailFormat(const char* format) {
    // The arguments given to snprintf are fixed, so a table text with other conversions would make
    // it read them with the wrong types.
    if (format == nullptr) return false;
    static constexpr char kExpected[3] = {'s', 'd', 's'};
    int32_t n = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        // If the text ends in a lone percent sign, p now stands on the terminator. That matches no
        // expected letter, so the function returns before the loop can step past the end.
        ++p;
        // A doubled percent sign prints one character and takes no argument.
        if (*p == '%') continue;
        // The letter must follow the percent sign directly, so a width such as "%3d" is refused at
        // the 3. A fourth conversion is refused as well.
        if (n >= 3 || *p != kExpected[n]) return false;
        ++n;
    }
    return n == 3;
}
}  // namespace

void FillMinigameRowMassage(CPauseCompleteMinigame* page, int32_t line) {
    const uint32_t played = Record32(kMassagePlayedAt);
    char text[kCompleteTextBytes];
    bool complete = false;
    // The range test comes first so that line is a valid shift distance. Bit n of the played word
    // belongs to course n.
    if (line < 0 || line > 3 || (played >> line & 1u) == 0) {
        CopyCompleteText(text, sizeof text, NotTriedText);
    } else {
        const int32_t rank = MassageRank(line);
        if (rank == 3) {
            Highlight(text, ActivityRatingTexts[3]);
            complete = true;
        } else {
            // A saved rank outside 0-3 names nothing.
            CopyCompleteText(text, sizeof text, rank >= 0 && rank < 3 ? ActivityRatingTexts[rank] : "");
        }
    }
    // Counted over all four courses whatever line is shown, and without looking at the played
    // bits, just as IsMinigameCompleteMassage does.
    int32_t achieved = 0;
    for (int32_t c = 0; c < 4; ++c) achieved += MassageRank(c) == 3 ? 1 : 0;
    page->SetRowText(0, text, nullptr, nullptr);
    page->SetRowState((played & 0xFu) != 0 ? 1 : 0, 4, uint8_t(achieved), complete ? 1 : 0, 4, nullptr);
}

int32_t IsMinigameCompleteMassage() {
    for (int32_t c = 0; c < 4; ++c)
        if (MassageRank(c) != 3) return 0;
    return 1;
}

void FillMinigameRowTableTennis(CPauseCompleteMinigame* page, int32_t line) {
    // Checked before the offsets are formed, because a negative line would turn into a huge
    // unsigned offset.
    const bool valid = line >= 0 && line < 3;
    const bool played = valid && Record32(kTableTennisPlayedAt + 4u * uint32_t(line)) != 0;
    const bool beaten = valid && Record32(kTableTennisBeatenAt + 4u * uint32_t(line)) != 0;
    // Played is decided first, so an opponent with no played word shows the not-tried text
    // whatever the beaten word holds.
    const char* text = !played ? NotTriedText : beaten ? WonStateText : NotWonStateText;
    bool any = false;
    int32_t achieved = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        any = any || Record32(kTableTennisPlayedAt + 4 * i) != 0;
        achieved += Record32(kTableTennisBeatenAt + 4 * i) != 0 ? 1 : 0;
    }
    page->SetRowText(beaten ? 1 : 0, text, nullptr, nullptr);
    page->SetRowState(any ? 1 : 0, 3, uint8_t(achieved), beaten ? 1 : 0, 3, nullptr);
}

int32_t IsMinigameCompleteTableTennis() {
    for (uint32_t i = 0; i < 3; ++i)
        if (Record32(kTableTennisBeatenAt + 4 * i) == 0) return 0;
    return 1;
}

void FillMinigameRowDarts(CPauseCompleteMinigame* page, int32_t line) {
    const int32_t kind = line % 3;
    const int32_t level = line / 3;
    const bool cleared = DartsPlayed(kind, level) && DartsCleared(kind, level);
    if (!DartsPlayed(kind, level)) page->SetRowText(0, NotTriedText, nullptr, nullptr);
    else if (cleared) page->SetRowText(1, CompletionRowTexts[1], nullptr, nullptr);
    else page->SetRowText(0, CompletionRowTexts[3], nullptr, nullptr);
    // The row's played state comes from a story flag, while the line's own text depends on the
    // darts section.
    page->SetRowState(NamedFlag(568) ? 1 : 0, 15, uint8_t(DartsClearedCount()), cleared ? 1 : 0, 15, nullptr);
}

int32_t IsMinigameCompleteDarts() { return IsDartsAllCleared(RecordSection(kDartsSection)) ? 1 : 0; }

void FillMinigameRowBilliard(CPauseCompleteMinigame* page, int32_t line) {
    const int32_t game = line % 4;
    const int32_t level = line / 4;
    const bool valid = line >= 0 && line < 16;
    const uint8_t status = valid ? BilliardStatus(game) : 0;
    const bool played = valid && (status >> (4 + level) & 1u) != 0;
    const bool won = played && (status >> level & 1u) != 0;
    if (!played) page->SetRowText(0, NotTriedText, nullptr, nullptr);
    else if (won) page->SetRowText(1, CompletionRowTexts[1], nullptr, nullptr);
    else page->SetRowText(0, CompletionRowTexts[3], nullptr, nullptr);
    page->SetRowState(NamedFlag(569) ? 1 : 0, 16, uint8_t(BilliardWonCount()), won ? 1 : 0, 16, nullptr);
}

int32_t IsMinigameCompleteBilliard() {
    return GetBilliardClearRate(RecordSection(kBilliardSection)) >= 1.0f ? 1 : 0;
}

void FillMinigameRowKaraoke(CPauseCompleteMinigame* page, int32_t line) {
    char text[kCompleteTextBytes] = {};
    bool complete = false;
    if (line >= 0 && line < kKaraokeSongs) {
        const int32_t song = kKaraokeLineOrder[line];
        char title[kCompleteTextBytes] = {};
        char rank[kCompleteTextBytes] = {};
        // The call fills both buffers, but only the rank is shown here.
        GetKaraokeSongRank(RecordSection(kKaraokeSection), song, title, sizeof title, rank, sizeof rank);
        complete = KaraokeBest(song) >= 900;
        if (complete) Highlight(text, rank);
        else CopyCompleteText(text, sizeof text, rank);
    }
    // One sung song is enough to mark the row as played, and this is worked out even when line is
    // out of range and the text stays empty.
    bool sung = false;
    int32_t achieved = 0;
    for (int32_t n = 0; n < kKaraokeSongs; ++n) {
        sung = sung || (KaraokeWord(n) & 0xFFu) != 0;
        achieved += KaraokeBest(n) >= 900 ? 1 : 0;
    }
    page->SetRowText(0, text, nullptr, nullptr);
    page->SetRowState(sung ? 1 : 0, 11, uint8_t(achieved), complete ? 1 : 0, 11, nullptr);
}

int32_t IsMinigameCompleteKaraoke() {
    for (int32_t n = 0; n < kKaraokeSongs; ++n)
        if (KaraokeBest(n) < 900) return 0;
    return 1;
}

void FillMinigameRowCrane(CPauseCompleteMinigame* page, int32_t line) {
    const bool obtained = line >= 0 && line < kCranePrizes && CraneCount(line) > 0;
    const bool played = NamedFlag(955);
    page->SetRowText(obtained ? 1 : 0, obtained ? ChickNameTexts[line] : UnknownChickText, nullptr, nullptr);
    // The prize's name depends on its count alone, but the line's completed state also needs the
    // played flag.
    page->SetRowState(played ? 1 : 0, 23, uint8_t(CraneObtained()), played && obtained ? 1 : 0, 23, nullptr);
}

int32_t IsMinigameCompleteCrane() { return CraneObtained() == kCranePrizes ? 1 : 0; }

void FillMinigameRowBattingCenter(CPauseCompleteMinigame* page, int32_t line) {
    const uint32_t played = Record32(kBattingPlayedAt);
    const bool valid = line >= 0 && line < 4;
    // Compares the best with the target without the played bit; only the text below depends on
    // that bit.
    const bool reached = valid && BattingBest(line) >= BattingTarget(line);
    char text[kCompleteTextBytes];
    if (valid && (played >> line & 1u) != 0)
        FormatTargetLine(text, BattingBest(line), BattingTarget(line), PointsAbbrevText, reached);
    else CopyCompleteText(text, sizeof text, NotTriedText);
    page->SetRowText(0, text, nullptr, nullptr);
    page->SetRowState((played & 0xFu) != 0 ? 1 : 0, 4, uint8_t(BattingReached()), reached ? 1 : 0, 4, nullptr);
}

int32_t IsMinigameCompleteBattingCenter() { return IsBattingAllCleared(RecordSection(kBattingSection)) ? 1 : 0; }

void FillMinigameRowFishing(CPauseCompleteMinigame* page, int32_t line) {
    const bool valid = line >= 0 && line < kFishKinds;
    const bool caught = valid && FishCaught(line);
    const bool played = Record8(kFishCastsAt) != 0;
    const char* name = valid ? FishNameTexts[line] : "";
    // Each fish has four bytes: a 16-bit size, then a 16-bit catcher. Kind 2 has its size at 76684
    // and its catcher at 76686. The 18 entries end at 76748, where the cast count begins.
    const uint32_t record = valid ? kFishRecordsAt + 4u * uint32_t(line) : 0;
    const int32_t size = valid ? Record16(record) : 0;
    const uint16_t catcher = valid ? Record16(record + 2) : 0;
    // A saved catcher outside 0-3 names no one.
    const char* who = catcher < 4 ? ProtagonistFullNameTexts[kCatcherProtagonist[catcher]] : "";
    char extra[2 * kCompleteTextBytes];
    // A table text that fails the check is replaced by the built-in form, which takes the same
    // three arguments in the same order.
    if (IsFishDetailFormat(FishRecordFormatText)) std::snprintf(extra, sizeof extra, FishRecordFormatText, name, size, who);
    else std::snprintf(extra, sizeof extra, "%s\xE3\x80\x80%dcm\n\xE9\x87\xA3\xE4\xBA\xBA\xE3\x80\x80%s", name, size, who);
    char extraField[kCompleteTextBytes];
    // The detail is formed in a buffer twice as large, then copied bounded to the field size.
    CopyCompleteText(extraField, sizeof extraField, extra);
    page->SetRowText(caught ? 1 : 0, caught ? name : UnknownFishText, nullptr, nullptr);
    page->SetRowState(played ? 1 : 0, 18, uint8_t(FishCaughtCount()), caught && played ? 1 : 0, 18, extraField);
}

int32_t IsMinigameCompleteFishing() { return FishCaughtCount() == kFishKinds ? 1 : 0; }

bool IsCranePrizeObtained(int32_t prize) { return prize >= 0 && prize < kCranePrizes && CraneCount(prize) != 0; }
// The range test must stay in front, since FishCaught shifts by 31 - kind.
bool IsFishKindCaught(int32_t kind) { return kind >= 0 && kind < kFishKinds && FishCaught(kind); }

int32_t GetFishViewItemId(const CPauseCompleteMinigame*, int32_t kind) {
    return kind >= 0 && kind < kFishKinds ? kFishViewItems[kind] : 0;
}
int32_t GetCraneViewItemId(const CPauseCompleteMinigame*, int32_t prize) {
    return prize >= 0 && prize < kCranePrizes ? kCraneViewItems[prize] : 0;
}
