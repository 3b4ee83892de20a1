/*
 * Keeps the arena's win, loss and title counters in the save data's arena block and turns them
 * into fame levels, rosters, unlock states and fighter entries. Counters go through
 * ArenaRecordRead and ArenaRecordWrite at fixed byte offsets; updates go to copy 4, while some
 * roster rules read copies 0 and 2. Rosters feed the unlock tests, which feed the fighter states
 * and face cells. ComputeTrainedFighterStats leaves its results in shared globals that the entry
 * builders read afterwards, so it has to run before them. Without save data the reads give 0 and
 * the writes do nothing.
 */
#include "src/colosseum/arena_records.h"

#include <cmath>
#include <cstring>

#include "src/action/action_fighter_manager.h"
#include "src/colosseum/arena_preview.h"
#include "src/colosseum/fighter_training.h"
#include "src/fighter/fighter_kind_table.h"
#include "src/fighter/name_key.h"
#include "src/file/enemy_dispose_record.h"
#include "src/motion/motion_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"

namespace {

// Offsets inside one arena record copy.
constexpr uint32_t kRecEntriesAt = 4, kRecChampionshipsAt = 30, kRecFighterFlagsAt = 56, kRecWinsAt = 256,
                   kRecLossesAt = 1556, kRecPairFlagsAt = 2856, kRecTagWinsAt = 2936, kRecTagLossesAt = 3456,
                   kRecDefencesAt = 3978, kRecFameAt = 3988, kRecBestDefencesAt = 4042;
// Both caps fit the two-byte counters, so a counter stops at its cap and does not wrap to 0.
constexpr uint32_t kRecCountMax = 9999, kRecDefenceMax = 999;

// These range checks guard the offset arithmetic: the record accessors do not check offsets, so an
// index outside the tables would reach a neighbouring counter.
bool KindOk(int32_t kind) { return kind >= 0 && kind < kArenaRecordKinds; }
bool FighterOk(int32_t f) { return f >= 0 && f < kArenaFighters; }
bool PairOk(int32_t p) { return p >= 0 && p < kArenaTagPairs; }

// Saturating increment of a two-byte counter in copy 4: a value already at the cap is left as it
// is.
void CountUp(uint32_t offset, uint32_t cap) {
    const uint32_t v = ArenaRecordRead(4, offset, 2);
    if (v < cap) ArenaRecordWrite(4, offset, 2, v + 1);
}

// Adds one column of a two-byte table over all kinds, where rowBytes is the size of one kind's
// row. Wins against fighter 7 in kind 2 lie at 256 + 100 * 2 + 2 * 7 = 470. The total is cut to 16
// bits.
uint32_t SumOverKinds(int32_t protagonist, uint32_t base, uint32_t rowBytes, int32_t index) {
    uint32_t sum = 0;
    for (int32_t k = 0; k < kArenaRecordKinds; ++k) sum += ArenaRecordRead(protagonist, base + rowBytes * uint32_t(k) + 2 * uint32_t(index), 2);
    return sum & 0xFFFFu;
}

bool Flag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

// Championships in every kind 1-12 of the third protagonist's copy.
bool ThirdProtagonistWonAll() {
    // Starts at 1 because kind 0 is not required. One kind without a championship is enough to
    // fail.
    for (int32_t k = 1; k < kArenaRecordKinds; ++k)
        if (ArenaRecordRead(2, kRecChampionshipsAt + 2 * uint32_t(k), 2) == 0) return false;
    return true;
}

// Both ends are inclusive.
bool InRange(int32_t f, int32_t lo, int32_t hi) { return f >= lo && f <= hi; }
bool OneOf(int32_t f, std::initializer_list<int32_t> ids) {
    for (int32_t i : ids)
        if (f == i) return true;
    return false;
}

// Fighters 45-49 that need their named flag (1149-1153).
bool TrainedMember(int32_t f, std::initializer_list<int32_t> allowed) {
    // The list is tested first, so a flag number is formed only for the ids a caller allows.
    return OneOf(f, allowed) && Flag(1149 + (f - 45));
}

// Fighters named outright are in; the rest depend on a veteran record or a named flag. Kinds 4 and
// 5 fall to the default because IsFighterInKindRoster decides them by pair.
bool SinglesRoster(int32_t kind, int32_t f) {
    switch (kind) {
        case 0:
            if (GetCurrentProtagonist() == 0) return false;
            // The flags 1150-1153 belong to 46-49 in order, so fighter 48 needs flag 1152. Every
            // other valid id passes the plain range check below.
            if (InRange(f, 46, 49)) return Flag(1150 + (f - 46));
            return FighterOk(f);
        case 1: {
            if (f == 0 || f == 1)
                return ArenaRecordRead(2, kRecWinsAt + 2 * uint32_t(f), 2) + ArenaRecordRead(2, kRecLossesAt + 2 * uint32_t(f), 2) != 0;
            if (InRange(f, 2, 6) || InRange(f, 8, 13)) return true;
            // These five ids also have to be in IsArenaVeteranFighter's own list, which refuses
            // any other id.
            if (OneOf(f, {32, 37, 39, 42, 44})) return IsArenaVeteranFighter(f);
            return TrainedMember(f, {47, 49});
        }
        case 2:
            if (InRange(f, 4, 6) || InRange(f, 8, 10) || OneOf(f, {14, 17, 18, 19})) return true;
            if (OneOf(f, {42, 44})) return IsArenaVeteranFighter(f);
            return TrainedMember(f, {45, 46, 47, 48, 49});
        case 3:
            if (InRange(f, 11, 14) || OneOf(f, {16, 17}) || InRange(f, 20, 23) || OneOf(f, {28, 30, 36})) return true;
            return TrainedMember(f, {45, 46, 48});
        case 6: return OneOf(f, {7, 15, 24, 31, 33, 38, 43});
        case 7:
            if (OneOf(f, {8, 10, 11, 13}) || InRange(f, 18, 20) || OneOf(f, {22, 25, 26, 28, 29})) return true;
            return TrainedMember(f, {46});
        case 8: return OneOf(f, {12, 14, 16, 17, 20, 21, 23, 26, 27, 30, 32, 36, 40});
        case 9: return OneOf(f, {13, 14, 16, 18, 19, 22, 25, 28, 32, 40, 41});
        case 10:
            if (InRange(f, 17, 19) || OneOf(f, {21, 23, 27, 29, 30, 34, 37, 39})) return true;
            return TrainedMember(f, {45});
        case 11: return OneOf(f, {25, 26, 27, 29, 32, 34, 35, 37, 39, 42, 44});
        case 12: return InRange(f, 34, 37) || InRange(f, 39, 42) || f == 44;
        default: return false;
    }
}

}  // namespace

// Reads 1, 2 or, for any other width, 4 bytes. The memcpy lets an offset have any alignment. A
// missing block reads as 0, which callers take as "never happened"; the offset itself must be
// valid.
uint32_t ArenaRecordRead(int32_t protagonist, uint32_t offset, uint32_t bytes) {
    if (g_pSaveData == nullptr) return 0;
    const uint8_t* b = g_pSaveData->GetArenaBlock(protagonist);
    if (b == nullptr) return 0;
    if (bytes == 1) return b[offset];
    if (bytes == 2) {
        uint16_t v;
        std::memcpy(&v, b + offset, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, b + offset, 4);
    return v;
}

// Mirrors ArenaRecordRead: the value is cut to the width given, so a caller caps it beforehand,
// and a write without a block is dropped silently.
void ArenaRecordWrite(int32_t protagonist, uint32_t offset, uint32_t bytes, uint32_t value) {
    if (g_pSaveData == nullptr) return;
    uint8_t* b = g_pSaveData->GetArenaBlock(protagonist);
    if (b == nullptr) return;
    if (bytes == 1) {
        b[offset] = uint8_t(value);
    } else if (bytes == 2) {
        const uint16_t v = uint16_t(value);
        std::memcpy(b + offset, &v, 2);
    } else {
        std::memcpy(b + offset, &value, 4);
    }
}

// ---- fame

int32_t GetFameLevel(uint32_t points) {
    // The level is the number of thresholds reached, and points equal to a threshold already
    // count.
    int32_t level = 0;
    for (uint32_t t : kArenaFameThresholds)
        if (t <= points) ++level;
    return level;
}

// Strictly greater, so standing exactly on a threshold answers the following one. The first hit is
// the nearest only because the table ascends; past the last entry the top value is returned.
uint32_t GetNextFameThreshold(uint32_t points) {
    for (uint32_t t : kArenaFameThresholds)
        if (t > points) return t;
    return kArenaFameTop;
}

// Level n was reached at entry n - 1. Level 0 has no entry, so it must be handled before indexing.
uint32_t GetFameLevelFloor(uint32_t points) {
    const int32_t level = GetFameLevel(points);
    return level == 0 ? 0 : kArenaFameThresholds[level - 1];
}

uint32_t GetArenaFame() { return ArenaRecordRead(4, kRecFameAt, 4); }
void SetArenaFame(uint32_t points) { ArenaRecordWrite(4, kRecFameAt, 4, points); }

// ---- current tournament

int32_t GetRoundOpponent(int32_t round) { return ArenaOpponents[round >= 0 && round < kArenaRounds ? round : 0]; }

// The round is narrowed to a byte before the check: -1 becomes 255 and falls back to slot 0.
int32_t GetArenaRoundPrizeClass(int32_t round) {
    const uint8_t r = uint8_t(round);
    return ArenaRoundPrizeClass[r < kArenaRounds ? r : 0];
}

// Answers 0 both for pair 0 and for a fighter in no pair. A caller that must tell them apart needs
// its own search, as GetArenaFighterState does.
int32_t FindArenaTagPair(int32_t fighter) {
    for (int32_t p = 0; p < kArenaTagPairs; ++p)
        if (kArenaTagPairTable[p][0] == fighter || kArenaTagPairTable[p][1] == fighter) return p;
    return 0;
}

// Both outputs are written in either case, as zeros with a false answer for a bad pair, so neither
// pointer may be null.
bool GetArenaTagPairMembers(int32_t pair, int32_t* first, int32_t* second) {
    const bool ok = PairOk(pair);
    *first = ok ? kArenaTagPairTable[pair][0] : 0;
    *second = ok ? kArenaTagPairTable[pair][1] : 0;
    return ok;
}

// The same fighter-to-kind mapping as kPartnerStyles further down; a change to one has to be made
// in the other.
int32_t GetArenaPartnerKind() {
    switch (ArenaTagPartner) {
        case 45: return 163;
        case 46: return 164;
        case 47: return 162;
        case 48: return 165;
        case 49: return 166;
        default: return 0;
    }
}

bool IsArenaKind0To12() { return ArenaModeActive != 0 && ArenaTournamentKind < 13; }
bool IsArenaAllStar() { return ArenaModeActive != 0 && (ArenaTournamentKind == 30 || ArenaTournamentKind == 31); }
// Kind 28 gets 4 here, although BuildArenaFighterEntry groups it with 13-27 for the opponents' hp.
int32_t GetArenaMatchLimit() { return ArenaTournamentKind >= 13 && ArenaTournamentKind <= 27 ? 1 : 4; }

// ---- record sums and reads

// Ids 50-63 exist only as tag members: they have no singles record.
int32_t CountArenaWinsVs(int32_t fighter) { return FighterOk(fighter) ? int32_t(SumOverKinds(4, kRecWinsAt, 100, fighter)) : 0; }
int32_t CountArenaLossesVs(int32_t fighter) { return FighterOk(fighter) ? int32_t(SumOverKinds(4, kRecLossesAt, 100, fighter)) : 0; }
// Tag tables have 40-byte rows, two bytes for each of 20 pairs: pair 3 in kind 1 is at 2936 + 40 +
// 6 = 2982.
int32_t CountArenaTagWinsVs(int32_t pair) { return PairOk(pair) ? int32_t(SumOverKinds(4, kRecTagWinsAt, 40, pair)) : 0; }
int32_t CountArenaTagLossesVs(int32_t pair) { return PairOk(pair) ? int32_t(SumOverKinds(4, kRecTagLossesAt, 40, pair)) : 0; }

// Looks at one kind only, where the Count...Vs functions add up all of them. A win or a loss is
// enough.
bool HasArenaFought(int32_t kind, int32_t fighter) {
    if (!KindOk(kind) || !FighterOk(fighter)) return false;
    const uint32_t at = 100 * uint32_t(kind) + 2 * uint32_t(fighter);
    return ((ArenaRecordRead(4, kRecWinsAt + at, 2) + ArenaRecordRead(4, kRecLossesAt + at, 2)) & 0xFFFFu) != 0;
}

int32_t GetArenaChampionships(int32_t kind) { return KindOk(kind) ? int32_t(ArenaRecordRead(4, kRecChampionshipsAt + 2 * uint32_t(kind), 2)) : 0; }
int32_t GetArenaEntries(int32_t kind) { return KindOk(kind) ? int32_t(ArenaRecordRead(4, kRecEntriesAt + 2 * uint32_t(kind), 2)) : 0; }
// The title values come through the save data's own accessors instead of offsets, with 0 or false
// when there is no save data.
int32_t GetTitleDefences() { return g_pSaveData != nullptr ? g_pSaveData->GetArenaRunCount() : 0; }
int32_t GetBestTitleDefences() { return g_pSaveData != nullptr ? g_pSaveData->GetArenaBestRunCount() : 0; }
int32_t GetTitleChallenger() { return g_pSaveData != nullptr ? g_pSaveData->GetArenaLastPicked() : 0; }
bool HasTitleEntryRight() { return g_pSaveData != nullptr && g_pSaveData->GetArenaRunSwitch() != 0; }
bool IsArenaFighterSeen(int32_t fighter) {
    return g_pSaveData != nullptr && g_pSaveData->TestArenaFighterFlags(fighter, 0x80000000u) != 0;
}
int32_t GetArenaWaitingCount(int32_t fighter) { return g_pSaveData != nullptr ? g_pSaveData->GetArenaWaitCount(fighter) : 0; }

// ---- record updates

void CountArenaEntry(int32_t kind) {
    if (KindOk(kind)) CountUp(kRecEntriesAt + 2 * uint32_t(kind), kRecCountMax);
}
void CountArenaChampionship(int32_t kind) {
    if (KindOk(kind)) CountUp(kRecChampionshipsAt + 2 * uint32_t(kind), kRecCountMax);
}
void CountArenaWin(int32_t kind, int32_t fighter) {
    if (KindOk(kind) && FighterOk(fighter)) CountUp(kRecWinsAt + 100 * uint32_t(kind) + 2 * uint32_t(fighter), kRecCountMax);
}
void CountArenaLoss(int32_t kind, int32_t fighter) {
    if (KindOk(kind) && FighterOk(fighter)) CountUp(kRecLossesAt + 100 * uint32_t(kind) + 2 * uint32_t(fighter), kRecCountMax);
}
void CountArenaTagWin(int32_t kind, int32_t pair) {
    if (KindOk(kind) && PairOk(pair)) CountUp(kRecTagWinsAt + 40 * uint32_t(kind) + 2 * uint32_t(pair), kRecCountMax);
}
void CountArenaTagLoss(int32_t kind, int32_t pair) {
    if (KindOk(kind) && PairOk(pair)) CountUp(kRecTagLossesAt + 40 * uint32_t(kind) + 2 * uint32_t(pair), kRecCountMax);
}
// The count stays at 999 once there, and the best is written only when the new count passes it: a
// run of 5 with a best of 5 makes both 6.
void CountTitleDefence() {
    const uint32_t v = ArenaRecordRead(4, kRecDefencesAt, 2);
    const uint32_t next = v < kRecDefenceMax ? v + 1 : kRecDefenceMax;
    ArenaRecordWrite(4, kRecDefencesAt, 2, next);
    if (next > ArenaRecordRead(4, kRecBestDefencesAt, 2)) ArenaRecordWrite(4, kRecBestDefencesAt, 2, next);
}

// ---- rosters and unlocks

bool IsFighterInKindRoster(int32_t kind, int32_t fighter, int32_t pair) {
    // In the tag kinds 4 and 5 only the pair counts and the fighter is ignored; in all other kinds
    // it is the reverse.
    if (kind == 4) return (pair == 0 && ThirdProtagonistWonAll()) || InRange(pair, 1, 9) || pair == 12;
    if (kind == 5) return InRange(pair, 8, 19);
    return FighterOk(fighter) && SinglesRoster(kind, fighter);
}

// Needs ten wins in all, added over every kind of copies 2 and 0: six in one and four in the other
// are enough.
bool IsArenaVeteranFighter(int32_t fighter) {
    if (!OneOf(fighter, {32, 37, 39, 42, 44})) return false;
    uint32_t wins = 0;
    for (int32_t protagonist : {2, 0})
        for (int32_t k = 0; k < kArenaRecordKinds; ++k)
            wins += ArenaRecordRead(protagonist, kRecWinsAt + 100 * uint32_t(k) + 2 * uint32_t(fighter), 2);
    return wins > 9;
}

// Pair 20 lies outside every pair range, so kinds 4 and 5 can never unlock a fighter here. A kind
// counts only when it is open and lists him.
bool IsArenaFighterUnlocked(int32_t fighter) {
    for (int32_t k = 0; k < kArenaRecordKinds; ++k)
        if (IsArenaKindOpen(k) && IsFighterInKindRoster(k, fighter, 20)) return true;
    return false;
}

// Answers 0 beaten at least once, 1 fought but never beaten, 2 unlocked but not fought, 3 locked.
// Wins are tested first, so one win hides any number of losses.
int32_t GetArenaFighterState(int32_t id, bool tag) {
    if (!tag) {
        if (CountArenaWinsVs(id) != 0) return 0;
        if (CountArenaLossesVs(id) != 0) return 1;
        return IsArenaFighterUnlocked(id) ? 2 : 3;
    }
    // Starts at -1 so that a fighter in no pair ends as locked and does not borrow the record of
    // pair 0.
    int32_t pair = -1;
    for (int32_t p = 0; p < kArenaTagPairs && pair < 0; ++p)
        if (kArenaTagPairTable[p][0] == id || kArenaTagPairTable[p][1] == id) pair = p;
    if (pair < 0) return 3;
    if (CountArenaTagWinsVs(pair) != 0) return 0;
    if (CountArenaTagLossesVs(pair) != 0) return 1;
    return IsArenaTagPairOpen(pair) ? 2 : 3;
}

// With lockCheck, ids from 50 up are judged by their tag pair, and forceTagRule extends that to
// lower ids. The first pair holding the id decides; an id in no pair is not locked by this rule.
int32_t GetArenaFaceCellIndex(int32_t id, bool lockCheck, bool forceTagRule) {
    if (lockCheck) {
        if (id >= 50 || forceTagRule) {
            for (int32_t p = 0; p < kArenaTagPairs; ++p)
                if (kArenaTagPairTable[p][0] == id || kArenaTagPairTable[p][1] == id) {
                    if (!IsArenaTagPairOpen(p)) return kArenaLockedFaceCell;
                    break;
                }
        } else if (!IsArenaFighterUnlocked(id)) {
            return kArenaLockedFaceCell;
        }
    }
    // Tag-only ids sit five cells further on: 50 uses cell 55 and 63 uses cell 68.
    if (id >= 50 && id <= 63) return id + 5;
    // The atlas holds 72 cells: any other id outside it takes the hidden-fighter face.
    return id >= 0 && id < 72 ? id : kArenaLockedFaceCell;
}

// The atlas is 8 columns by 9 rows. Cell 10 is column 2, row 1, which gives u 0.25 to 0.375 and v
// 1/9 to 2/9.
ArenaFaceRect GetArenaFaceCell(int32_t id, bool lockCheck, bool forceTagRule) {
    const int32_t c = GetArenaFaceCellIndex(id, lockCheck, forceTagRule);
    const float column = float(c % 8), row = float(c / 8);
    return {column * 0.125f, row / 9.0f, (column + 1.0f) * 0.125f, (row + 1.0f) / 9.0f};
}

// ---- trained fighters

void ComputeTrainedFighterStats(int32_t disciple, bool live) {
    // Results go to ArenaOpponentParams, the training record's chances and ArenaTrainedBlock. Each
    // call overwrites the last one's, so they must be used before another disciple is computed.
    FighterTrainingState& training = GetFighterTrainingState();
    // A disciple met outside the dojo fights as the save data holds him, not as the copy of the last dojo
    // visit (or of another save loaded since) left him.
    if (!live) SyncTrainingRecords();
    const TrainingStats* rec = GetTrainingRecord(disciple);
    const TrainingStats empty{};
    const TrainingStats& source = live ? training.live : (rec != nullptr ? *rec : empty);
    const float a = source.a, b = source.b, c = source.c;
    // Condition becomes a step of 20 points: 65 gives step 3 and a factor of 0.8.
    int32_t k = source.condition / 20;
    const int32_t l = source.second / 20;
    const ArenaTrainedFighter& t = ArenaTrainedBlock;
    auto hasTrait = [&](int32_t n) { return t.traits[0] == n || t.traits[1] == n || t.traits[2] == n; };
    // Outside live use both branches give step 5, so a stored disciple has the full factor 1.0
    // whatever his condition. In live use trait 5 raises him one step.
    if (hasTrait(5)) k = live ? k + 1 : 5;
    else if (!live) k = 5;
    const float ft = k <= 1 ? 0.5f : k == 2 ? 0.7f : k == 3 ? 0.8f : k == 4 ? 0.9f : 1.0f;
    float fu = 1.0f;
    // Remainders 30-99 give 1.2 and 0-29 give 0.8, about 70 to 30. The roll affects only the first
    // of the four values below.
    if (hasTrait(3) && live) fu = Random15() % 100 > 29 ? 1.2f : 0.8f;
    float fv = 1.0f;
    // The per-kind entries exist only for the fighter-training kinds.
    const int32_t kindIndex = ArenaTournamentKind - 13;
    // The range check has to come before kindIndex is used, since it is negative below kind 13.
    // Kind 13 reads entry 0 and kind 28 entry 15.
    if (hasTrait(8) && live && ArenaTournamentKind >= 13 && ArenaTournamentKind <= 28) {
        const TrainingStats* current = GetTrainingRecord(5);
        if (current != nullptr && current->kindEntries[kindIndex] != 0) fv = 1.2f;
    }
    float fw = 1.0f;
    if (hasTrait(9) && live) fw = l == 0 ? 0.8f : l == 1 ? 0.9f : l == 2 ? 1.0f : l == 3 ? 1.1f : 1.25f;
    const float common = ft * fv * fw;
    // Each value is a weighted sum of two stats, cut to a whole number. With a, b and c at 100 and
    // every factor at 1 they are 70, 60, 60 and 70.
    uint8_t p[4] = {uint8_t(int32_t((0.5f * a + 0.2f * b) * common * fu)), uint8_t(int32_t((0.3f * a + 0.3f * c) * common)),
                    uint8_t(int32_t((0.2f * b + 0.4f * c) * common)), uint8_t(int32_t((0.5f * b + 0.2f * c) * common))};
    // Rises linearly with a and is held within 0.5 to 1.2: a = 50 gives 0.85, and from a = 100 on
    // it stays at 1.2.
    float speed = 0.007f * a + 0.5f;
    speed = speed < 0.5f ? 0.5f : speed > 1.2f ? 1.2f : speed;
    // Only in live use, and only when all three stats reach their thresholds, are the computed
    // values replaced by the maximum ones.
    if (live && source.a >= ArenaTrainedThresholds[0] && source.b >= ArenaTrainedThresholds[1] && source.c >= ArenaOpponentParams[0][3]) {
        speed = 1.2f;
        for (uint8_t& v : p) v = 99;
    }
    // Writes rows 1-4 of column 3. Row 0 of that column holds the threshold for c, which is read
    // above and in EvalDiscipleSkillCondition, so the + 1 must stay.
    for (int32_t i = 0; i < 4; ++i) ArenaOpponentParams[i + 1][3] = p[i];
    // The training masters of the bout that follows take these as their near, far, defense and sway chances.
    for (int32_t i = 0; i < 4; ++i) GetFighterTrainingRecord().chances[i] = p[i];
    ArenaTrainedBlock.speedFactor = speed;
    // In the dojo's own match the disciple fights with the vitality he has left; met in the arena, with his full
    // vitality.
    ArenaTrainedBlock.hp = live ? source.hp : source.maxHp;
}

// Tests the live stats as percentages of their thresholds; a number without a case is never
// fulfilled.
bool EvalDiscipleSkillCondition(int32_t n) {
    const TrainingStats& s = GetFighterTrainingState().live;
    auto pct = [](uint32_t value, uint32_t threshold) -> uint32_t {
        // A zero threshold counts as 255 percent, which passes every test and avoids dividing by
        // zero. Division rounds down: 63 of 70 is 90 and fails "> 90", while 64 of 70 is 91 and
        // passes.
        if (threshold == 0) return 255;
        const uint32_t v = value * 100 / threshold;
        return v > 255 ? 255 : v;
    };
    const uint32_t a = pct(s.a, ArenaTrainedThresholds[0]), b = pct(s.b, ArenaTrainedThresholds[1]), c = pct(s.c, ArenaOpponentParams[0][3]);
    switch (n) {
        case 0: return c > 90;
        case 1: return a > 70 && c > 70;
        case 2: return a > 50 && c > 90;
        case 6: return c > 30 && b > 30;
        case 7: case 54: return c > 50;
        case 8: return c > 50 && b > 30;
        case 9: return c > 90 && b > 50;
        case 11: return a > 90 && c > 80;
        case 39: return a > 90;
        case 47: return c > 30;
        case 48: return b > 50;
        case 56: return a > 50;
        default: return false;
    }
}

void DecayDiscipleStats() { DecayTrainingRecords(); }

// ---- end of a match

void EndArenaMatch() {
    static constexpr int32_t kCleared[] = {307, 1090, 1613, 837, 838, 839, 1614, 1615, 1616, 836, 835, 840, 1052, 1053, 1154, 1155, 1156, 1157};
    for (int32_t n : kCleared) CScenarioState::SetNamedFlag(n, 0);
    for (int32_t n = 1307; n <= 1321; ++n) CScenarioState::SetNamedFlag(n, 0);
    for (int32_t n : {1093, 1092, 1091, 823}) CScenarioState::SetNamedFlag(n, 0);
    // Ends the arena mode, so IsArenaKind0To12 and IsArenaAllStar answer false from here. The
    // tournament kind keeps its last value, so code that reads it alone still sees that kind.
    ArenaModeActive = 0;
}

// ---- encounter entries

namespace {

// Ties a trained fighter's arena id to his fighter kind and idle motion set. The id minus 45 is
// his disciple number.
struct PartnerStyle {
    int32_t fighter;
    int32_t kind;
    const char* motionSet;
};
constexpr PartnerStyle kPartnerStyles[5] = {{45, 163, "e_btlst_MIN_01"},
                                            {46, 164, "e_btlst_VRNS_02"},
                                            {47, 162, "e_btlst_GAI_02"},
                                            {48, 165, "e_btlst_KICKB_01"},
                                            {49, 166, "e_btlst_SMO_01"}};

// Copies at most size - 1 characters and zeroes the rest, so the field is terminated and keeps
// nothing of its old text. A null text gives an empty field.
void CopyName(char* out, size_t size, const char* text) {
    size_t n = 0;
    for (; text != nullptr && text[n] != '\0' && n + 1 < size; ++n) out[n] = text[n];
    std::memset(out + n, 0, size - n);
}

// Step 2: the values of the fighter-kind row.
void FillFromKind(EnemyDisposeRecord* e, int32_t kind) {
    // An unknown kind takes its values from row 1, while fighter_kind below still stores the
    // number asked for.
    const FighterKindEntry* row = GetFighterKindEntry(uint32_t(kind));
    if (row == nullptr) row = GetFighterKindEntry(1);
    e->fighter_kind = uint8_t(kind);
    CopyName(e->name, sizeof e->name, row->displayName);
    MakeNameKey(e->model_key, row->modelName);
    e->hp = row->baseValueA;
    // Flags are added to those already in the entry, unlike the other fields, which are
    // overwritten; the caller must pass an entry whose flags are set up.
    e->kind_flags |= row->baseFlags;
    e->voice = row->classValue;
    e->power = uint8_t(kind == 39 || kind == 132 ? row->level * 2 : row->level);
}

// Rounds down: power 55 at factor 0.85 becomes 46. It scales the stored value in place, so it must
// run once, after FillFromKind has set the power.
void ScalePower(EnemyDisposeRecord* e, float factor) { e->power = uint8_t(int32_t(float(e->power) * factor)); }

bool IsTrainedKind(int32_t kind) { return kind >= 162 && kind <= 166; }

// A kind without a weapon leaves item_name untouched. All but one of the weapons are given only in
// tournaments 0 and 6.
void GiveWeapon(EnemyDisposeRecord* e, int32_t kind) {
    int32_t item = 0;
    if (ArenaTournamentKind == 0 || ArenaTournamentKind == 6) {
        switch (kind) {
            case 91: item = 3000; break;
            case 95: item = 3001; break;
            case 100: item = 3002; break;
            case 109: item = 3003; break;
            case 121: item = 3004; break;
            case 123: item = 3006; break;
            case 142: item = 9007; break;
            default: break;
        }
    }
    // Kind 135 carries its weapon in every tournament, hence the test outside the block.
    if (kind == 135) item = 3015;
    if (item != 0) FormatArenaWeaponItem(e->item_name, sizeof e->item_name, item);
}

}  // namespace

void BuildArenaFighterEntry(EnemyDisposeRecord* entry, int32_t round, int32_t side) {
    // A refused call leaves the entry unchanged, so the caller cannot tell it from a built one by
    // a return value.
    if (entry == nullptr || round < 0 || round > 2 || GetFighterManager() == nullptr) return;
    const bool tag = ArenaModeActive != 0 && (ArenaTournamentKind == 4 || ArenaTournamentKind == 5);
    // A negative side means the player's partner, and only in the tag kinds; elsewhere any side
    // gives the single opponent.
    if (tag && side < 0) {
        int32_t kind = 1;
        const char* motion = nullptr;
        // The stats are computed inside the loop because the hp and speed factor are read from
        // ArenaTrainedBlock below. A partner not in the table stays kind 1 with an empty motion
        // name.
        for (const PartnerStyle& s : kPartnerStyles)
            if (s.fighter == ArenaTagPartner) {
                ComputeTrainedFighterStats(s.fighter - 45, false);
                kind = s.kind;
                motion = s.motionSet;
            }
        FillFromKind(entry, kind);
        entry->side = 3;
        CopyName(entry->init_motion, sizeof entry->init_motion, motion);
        const uint16_t max = kind == 34 ? 1000 : IsTrainedKind(kind) ? ArenaTrainedBlock.hp : entry->hp;
        entry->hp = max;
        // 0xFFFF means no hp was carried over, and half170 is then left alone. With the recovery
        // switch on, 400 carried of 1000 becomes 400 + 300 = 700; with it off, or when the sum
        // reaches the maximum, the partner gets the full 1000.
        if (ArenaPartnerCarriedHp != 0xFFFF) {
            const uint32_t recovered = ArenaPartnerCarriedHp + uint32_t(0.3f * float(max));
            entry->half170 = uint16_t(ArenaPartnerRecoverySwitch != 0 && recovered < max ? recovered : max);
        }
        ScalePower(entry, ArenaTrainedBlock.speedFactor);
        return;
    }
    const int32_t s = tag && side == 1 ? 1 : 0;
    const int32_t kind = ArenaOpponentKinds[s][round];
    FillFromKind(entry, kind);
    entry->side = 4;
    MotionManager* mm = MotionManager::Get();
    const int32_t set = ArenaOpponentMotionSets[s][round];
    // Without a motion manager or with a negative set the name is cleared instead of looked up.
    CopyName(entry->init_motion, sizeof entry->init_motion, mm != nullptr && set >= 0 ? mm->GetBankEntry(set) : nullptr);
    // In these kinds the hp comes from the per-round table, and neither the bonus of 800 nor the
    // trained stats apply.
    if (ArenaModeActive != 0 && ArenaTournamentKind >= 13 && ArenaTournamentKind <= 28) {
        entry->hp = ArenaOpponentHp[round];
    } else {
        if (ArenaTournamentKind == 0) entry->hp = uint16_t(entry->hp + 800);
        // Tag matches use fighter 0 so that the trained-fighter branch below is never entered for
        // them.
        const int32_t fighter = tag ? 0 : GetRoundOpponent(round);
        if (!tag && fighter >= 45 && fighter <= 49) {
            ComputeTrainedFighterStats(fighter - 45, false);
            // The kind comes from a different table than the fighter id, so both must name a
            // trained fighter before his stats replace the row's.
            if (IsTrainedKind(kind)) {
                // This replaces the hp set above, bonus included, so the 800 of kind 0 is added
                // afresh: 1200 becomes 2000, not 2800.
                entry->hp = uint16_t(ArenaTrainedBlock.hp + (ArenaTournamentKind == 0 ? 800 : 0));
                ScalePower(entry, ArenaTrainedBlock.speedFactor);
            }
        }
    }
    GiveWeapon(entry, kind);
}

void BuildDiscipleEntry(EnemyDisposeRecord* entry) {
    if (entry == nullptr) return;
    // With no style flag the disciple takes one whole row of the partner table (kind and motion set together).
    int32_t kind = 164;
    const char* motion = "e_btlst_VRNS_02";
    // The first set flag among 880-884 wins. Their order differs from the partner table's (882
    // stands for kind 162), so the motion set is found by kind and not by index.
    for (int32_t i = 0; i < 5; ++i)
        if (CScenarioState::TestNamedFlag(880 + i, 1) != 0) {
            static constexpr int32_t kStyleOrder[5] = {163, 164, 162, 165, 166};
            for (const PartnerStyle& s : kPartnerStyles)
                if (s.kind == kStyleOrder[i]) motion = s.motionSet;
            kind = kStyleOrder[i];
            break;
        }
    FillFromKind(entry, kind);
    entry->side = 3;
    CopyName(entry->init_motion, sizeof entry->init_motion, motion);
    const TrainingStats& live = GetFighterTrainingState().live;
    // The entry's hp is the maximum and half170 what the disciple has left.
    entry->hp = live.maxHp;
    entry->half170 = live.hp;
    // The factor is whatever ComputeTrainedFighterStats stored last; it is not computed here, so
    // that call must come first.
    ScalePower(entry, ArenaTrainedBlock.speedFactor);
}
