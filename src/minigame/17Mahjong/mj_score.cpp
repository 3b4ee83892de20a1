/*
 * Turns a finished mahjong hand into yaku, han, fu and payments, and also keeps the rule settings,
 * the table fee and the match records. MjEvaluateWin decomposes the hand, tries the special shapes
 * first, then scores the readings of a standard hand for each role the winning tile can play and
 * leaves the best one in place. The helpers pass results through shared state: the award functions
 * read g_MjEval and the analysis in g_MjTable and append to the yaku list there. Fu and payment
 * must therefore be computed after the yaku of the same reading, because they depend on its pinfu
 * flag, tile tags and counters.
 */
#include "src/minigame/17Mahjong/mj_score.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/minigame/17Mahjong/mj_hand.h"
#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"

// The columns are han, whether an open hand loses one han, whether the han count as yaku, and the
// limit bit. The row number is the yaku's identity in the award calls and in the name texts, so
// rows cannot be reordered. Rows 15 and 52 have 0 in the third column: they raise the total han
// but not the yaku han.
const MjYakuRow MjYakuTable[kMjYakuRows] = {
    {1, 0, 1, 0},       {1, 0, 1, 0},       {2, 0, 1, 0},       {1, 0, 1, 0},       {2, 0, 1, 0},
    {1, 0, 1, 0},       {2, 0, 1, 0},       {1, 0, 1, 0},       {2, 0, 1, 0},       {1, 0, 1, 0},
    {1, 0, 1, 0},       {1, 0, 1, 0},       {1, 0, 1, 0},       {1, 0, 1, 0},       {1, 0, 1, 0},
    {1, 0, 0, 0},       {1, 0, 1, 0},       {1, 0, 1, 0},       {1, 0, 1, 0},       {1, 0, 1, 0},
    {2, 1, 1, 0},       {2, 0, 1, 0},       {2, 1, 1, 0},       {2, 0, 1, 0},       {2, 0, 1, 0},
    {2, 0, 1, 0},       {2, 0, 1, 0},       {2, 0, 1, 0},       {2, 1, 1, 0},       {2, 0, 1, 0},
    {2, 0, 1, 0},       {2, 0, 1, 0},       {3, 1, 1, 0},       {3, 1, 1, 0},       {3, 0, 1, 0},
    {6, 1, 1, 0},       {13, 0, 1, 0x1},    {13, 0, 1, 0x2},    {13, 0, 1, 0x4},    {26, 0, 1, 0x8},
    {13, 0, 1, 0x10},   {26, 0, 1, 0x20},   {13, 0, 1, 0x40},   {13, 0, 1, 0x80},   {26, 0, 1, 0x100},
    {13, 0, 1, 0x200},  {13, 0, 1, 0x400},  {13, 0, 1, 0x800},  {13, 0, 1, 0x1000}, {13, 0, 1, 0x2000},
    {26, 0, 1, 0x4000}, {13, 0, 1, 0x8000}, {1, 0, 0, 0},       {5, 0, 1, 0},       {1, 0, 1, 0},
    {13, 0, 1, 0x20000}, {5, 0, 1, 0},
};

namespace {
constexpr int32_t kLimitHan = 13;
// Stands in for a stop value of 0, so that the search for the best reading runs to its end.
constexpr int32_t kNeverStop = 208;
constexpr int32_t kMahjongSection = 32;
// Byte offsets inside the mahjong save section; moving one changes where existing saves are read.
constexpr uint32_t kRuleSelectionAt = 4;
// Number of choices for each of the five rule settings; a valid option runs from 0 to one less
// than this.
constexpr int32_t kRuleChoices[5] = {2, 2, 2, 2, 3};

MjHandAnalysis& SA() { return g_MjTable.analysis; }
MjEvalContext& SX() { return g_MjEval; }
// Only the low byte of a hand entry is the tile index, so higher bits are masked off before a
// lookup.
int32_t HandTileAt(int32_t i) { return SX().hand->hand.entries[std::clamp(i, 0, 13)] & 0xFF; }
bool Rule(uint32_t bit) { return (g_MjTable.rules.options & bit) != 0; }
int32_t RoundWind() { return (g_MjTable.roundIndex / 4) % 4; }
// Tests the han in the table, not the han awarded: 13 or more dora still do not make row 52 a
// limit row.
bool IsLimitRow(int32_t row) { return MjYakuTable[row].han >= kLimitHan; }
// Complete as groups plus one pair, with no loose tile and no unfinished sequence. Seven pairs
// fail this test, so callers that accept them check for them separately.
bool StandardComplete() {
    const MjHandAnalysis& a = SA();
    return a.pairCount == 1 && a.isolatedCount == 0 && a.twoSidedCount + a.edgeCount + a.gapCount == 0;
}
int32_t RoundUp100(int32_t v) { return (v + 99) / 100 * 100; }
int32_t EvalSeat() { return std::clamp(SX().seat, 0, 4); }

// Awards what depends on the moment of the win rather than on the tiles. A win in the first
// go-around returns early with one award: row 47 for the dealer, row 48 for another seat's
// self-draw, or row 53 for a ron if that rule is on. Without the rule such a ron goes on to the
// ordinary awards.
void MjAwardSituational(bool onDiscard) {
    const MjTable& t = g_MjTable;
    const MjSeatRound& r = t.seatRound[EvalSeat()];
    const bool closed = SX().closed != 0;
    if (t.robbingKong != 0) MjAwardYaku(54, closed);
    if (r.firstGoAround != 0) {
        if (r.seatWind == 0) return MjAwardYaku(47, closed);
        if (!onDiscard) return MjAwardYaku(48, closed);
        if (Rule(kMjRuleRenhou)) return MjAwardYaku(53, closed);
    }
    // States 3 and 4 both earn riichi, as row 31 if it was a double riichi and row 14 otherwise;
    // state 3 earns row 15 as well.
    if (r.riichiState == 3 || r.riichiState == 4) MjAwardYaku(r.doubleRiichi != 0 ? 31 : 14, closed);
    if (r.riichiState == 3) MjAwardYaku(15, closed);
    const MjHandAnalysis& a = SA();
    // A win on a kan's replacement tile takes precedence over the last-tile awards, so an empty
    // wall adds nothing after a kan draw.
    if (a.isolatedCount == 0 && a.twoSidedCount + a.edgeCount + a.gapCount == 0) {
        if (t.afterKanDraw != 0 && t.robbingKong == 0)
            MjAwardYaku(17, closed);
        else if (t.afterKanDraw == 0 && t.wallLeft == 0)
            MjAwardYaku(onDiscard ? 19 : 18, closed);
    }
    if (!onDiscard && closed) MjAwardYaku(16, closed);
}

void MjAwardHonours() {
    const MjHandAnalysis& a = SA();
    const bool closed = SX().closed != 0;
    if ((a.attrUnion & kMjAttrHonour) == 0 || a.census[3].tripletCount + a.census[4].tripletCount == 0 ||
        !StandardComplete())
        return;
    const int32_t* winds = a.census[3].counts;
    const int32_t round = RoundWind(), seat = SX().seatWind & 3;
    // Each wind has two rows, one han at 1 + 2 * wind and two han at 2 + 2 * wind. In the east
    // round (0) an east seat gets row 2 for two han, while a south seat (1) with both triplets
    // gets rows 1 and 3 for one han each.
    if (round == seat) {
        if (winds[round] >= 3) MjAwardYaku(2 + 2 * round, closed);
    } else {
        if (winds[round] >= 3) MjAwardYaku(1 + 2 * round, closed);
        if (winds[seat] >= 3) MjAwardYaku(1 + 2 * seat, closed);
    }
    const int32_t windGroups = a.census[3].tripletCount;
    // The single wind awards above need no undoing: the first limit row clears the ordinary
    // entries from the list.
    if (windGroups == 4) return MjAwardYaku(44, closed);
    if (windGroups == 3 && SX().pairSuit == 3) MjAwardYaku(45, closed);
    const int32_t* dragons = a.census[4].counts;
    int32_t big = 0;
    for (int32_t d = 0; d < 3; ++d)
        if (dragons[d] >= 3) ++big;
    // Three dragon triplets replace the single awards with the limit row 43. With two triplets and
    // a dragon pair the awards add up instead: one han for each triplet and two for row 30, four
    // in all.
    if (big == 3) {
        MjAwardYaku(43, closed);
    } else {
        for (int32_t d = 0; d < 3; ++d)
            if (dragons[d] >= 3) MjAwardYaku(9 + d, closed);
        if (a.census[4].tripletCount == 2 && SX().pairSuit == 4) MjAwardYaku(30, closed);
    }
}

// Numbers count from 0, so the accepted bamboo tiles are 2, 3, 4, 6 and 8, together with the
// dragon numbered 1. Melds are checked too, since a single other tile there spoils the hand.
bool AllGreen() {
    auto green = [](const MjTileList& l) {
        for (int32_t i = 0; i < l.count; ++i) {
            const MjTile& t = MjTileOf(l.entries[i]);
            const bool bamboo = t.suit == 1 && (t.number == 1 || t.number == 2 || t.number == 3 || t.number == 5 ||
                                                t.number == 7);
            if (!bamboo && !(t.suit == 4 && t.number == 1)) return false;
        }
        return true;
    };
    return green(SX().hand->hand) && green(SX().hand->melds);
}

// Works from the union of all tile attributes, so a missing bit proves that no tile of that sort
// is present. Seven pairs are let through because these yaku also apply to them. The first chain
// judges simples, terminals and honours, the second part the suits, and the two can add up: a
// closed one-suit hand of simples gets rows 12 and 35.
void MjAwardHandColour() {
    const MjHandAnalysis& a = SA();
    const bool sevenPairs = SX().sevenPairs != 0;
    if (!StandardComplete() && !sevenPairs) return;
    const bool closed = SX().closed != 0;
    const int32_t attr = a.attrUnion;
    const bool simple = (attr & kMjAttrSimple) != 0, terminal = (attr & kMjAttrTerminal) != 0,
               honour = (attr & kMjAttrHonour) != 0;
    if (!terminal && !honour) {
        if (closed || Rule(kMjRuleOpenTanyao)) MjAwardYaku(12, closed);
    } else if (!simple && !honour) {
        MjAwardYaku(46, closed);
    } else if (!simple && !terminal) {
        return MjAwardYaku(36, closed);
    } else if (!simple) {
        MjAwardYaku(21, closed);
    } else if ((attr & kMjAttrSuited) != 0 && !sevenPairs && (attr & kMjAttrNoOutsideGroup) == 0) {
        MjAwardYaku(honour ? 20 : 32, closed);
    }
    // The mask ignores honours, so a hand of one suit plus honours still compares equal to that
    // suit; the honour bit then separates row 33 from row 35.
    const int32_t suits = attr & (kMjAttrCharacters | kMjAttrBamboo | kMjAttrCircles);
    if (suits == kMjAttrBamboo && AllGreen()) return MjAwardYaku(37, closed);
    if (suits != kMjAttrCharacters && suits != kMjAttrBamboo && suits != kMjAttrCircles) return;
    if (honour) return MjAwardYaku(33, closed);
    // Nine gates needs a closed hand that is not seven pairs, so every other one-suit hand ends
    // here as a plain flush.
    if (sevenPairs || !closed) return MjAwardYaku(35, closed);
    const int32_t suit = suits == kMjAttrCharacters ? 0 : suits == kMjAttrBamboo ? 1 : 2;
    const int32_t* c = a.census[suit].counts;
    bool gates = c[0] >= 3 && c[8] >= 3;
    for (int32_t n = 1; n < 8; ++n) gates = gates && c[n] >= 1;
    if (!gates) return MjAwardYaku(35, closed);
    const MjTile& last = MjTileOf(HandTileAt(SX().handCount - 1));
    // The winning tile is the last hand entry. If its kind now counts 2 or 4, the hand already
    // held the full 1112345678999 before the win and waited on nine tiles, which is row 39.
    // Winning on a 5 makes two 5s and gives 39; a missing 2 gives a count of 1 and row 38.
    const int32_t n = a.census[last.suit].counts[last.number];
    MjAwardYaku(n == 2 || n == 4 ? 39 : 38, closed);
}

void MjAwardKongsAndConcealed() {
    const MjHandAnalysis& a = SA();
    const bool closed = SX().closed != 0;
    const int32_t kongs = a.closedKongCount + a.openKongCount;
    if (kongs == 4) MjAwardYaku(42, closed);
    if (kongs == 3) MjAwardYaku(26, closed);
    // A triplet completed by a discard has already been moved to the open count by MjScoreReading.
    // Three concealed triplets and a fourth finished by ron thus give 3 here and row 24, not row
    // 40.
    const int32_t concealed = a.tripletCount + a.closedKongCount;
    // If the last tile completed the pair, all four triplets stood before the win, which earns the
    // double limit row 41.
    if (concealed == 4) MjAwardYaku(MjTagOf(SX().handCount - 1) == kMjTagPair ? 41 : 40, closed);
    if (concealed == 3) MjAwardYaku(24, closed);
}

// No sequence at all means all triplets, row 23. Four sequences make pinfu if the hand is closed,
// the pair is neither a dragon nor the seat or round wind, and the winning tile finished a
// two-sided wait.
void MjAwardSequenceShape(int32_t winIndex) {
    const MjHandAnalysis& a = SA();
    const bool closed = SX().closed != 0;
    const int32_t sequences = a.sequenceCount + a.chiCount;
    if (sequences == 0) return MjAwardYaku(23, closed);
    if (sequences != 4) return;
    if ((a.attrUnion & kMjAttrDragon) != 0) return;
    if (a.census[3].counts[SX().seatWind & 3] > 0 || a.census[3].counts[RoundWind()] > 0) return;
    const int32_t tag = MjTagOf(winIndex);
    const int32_t number = MjTileOf(HandTileAt(winIndex)).number;
    if (tag != kMjTagSeqLow && tag != kMjTagSeqHigh) return;
    // With numbers from 0, a 7 finishing 7-8-9 and a 3 finishing 1-2-3 are edge waits, which rule
    // out pinfu.
    if ((tag == kMjTagSeqLow && number == 6) || (tag == kMjTagSeqHigh && number == 2)) return;
    if (closed) {
        MjAwardYaku(0, closed);
        // MjComputeFu reads this flag for the base fu and to leave out the wait fu.
        SX().pinfu = 1;
    }
}

bool HasNumber(const MjKindCensus::Group* g, int32_t count, int32_t number) {
    for (int32_t k = 0; k < std::min(count, 4); ++k)
        if (g[k].number == number) return true;
    return false;
}

void MjAwardThreeColour() {
    const MjHandAnalysis& a = SA();
    const bool closed = SX().closed != 0;
    if (Rule(kMjRuleThreeConsecutiveTriplets)) {
        for (int32_t s = 0; s < 3; ++s) {
            const MjKindCensus& c = a.census[s];
            if (c.tripletCount < 3) continue;
            bool run = false;
            for (int32_t k = 0; k < std::min(c.tripletCount, 4); ++k) {
                const int32_t n = c.triplets[k].number;
                if (HasNumber(c.triplets, c.tripletCount, n + 1) && HasNumber(c.triplets, c.tripletCount, n + 2)) run = true;
            }
            if (run) MjAwardYaku(25, closed);
            // A hand has four groups, so no second suit can hold three triplets as well.
            break;
        }
    }
    const MjKindCensus* c = a.census;
    if (c[0].tripletCount > 0 && c[1].tripletCount > 0 && c[2].tripletCount > 0) {
        for (int32_t k = 0; k < std::min(c[0].tripletCount, 4); ++k) {
            const int32_t n = c[0].triplets[k].number;
            if (HasNumber(c[1].triplets, c[1].tripletCount, n) && HasNumber(c[2].triplets, c[2].tripletCount, n))
                return MjAwardYaku(29, closed);
        }
        // Triplets in all three suits leave one group at most, so the sequence test below could
        // not succeed.
        return;
    }
    if (c[0].sequenceCount > 0 && c[1].sequenceCount > 0 && c[2].sequenceCount > 0) {
        for (int32_t k = 0; k < std::min(c[0].sequenceCount, 4); ++k) {
            const int32_t n = c[0].sequences[k].number;
            if (HasNumber(c[1].sequences, c[1].sequenceCount, n) && HasNumber(c[2].sequences, c[2].sequenceCount, n))
                return MjAwardYaku(28, closed);
        }
    }
}

void MjAwardStraight() {
    const MjHandAnalysis& a = SA();
    if (a.sequenceCount + a.chiCount < 3) return;
    for (int32_t s = 0; s < 3; ++s) {
        const MjKindCensus& c = a.census[s];
        if (c.sequenceCount < 3) continue;
        // The sequences start at 0, 3 and 6, which are 1-2-3, 4-5-6 and 7-8-9.
        if (HasNumber(c.sequences, c.sequenceCount, 0) && HasNumber(c.sequences, c.sequenceCount, 3) &&
            HasNumber(c.sequences, c.sequenceCount, 6))
            MjAwardYaku(22, SX().closed != 0);
        return;
    }
}

// Counts pairs of equal sequences within a suit, for closed hands. One pair gives row 13; two
// pairs give row 34 in its place.
void MjAwardIdenticalSequences() {
    const MjHandAnalysis& a = SA();
    if (a.sequenceCount < 2 || SX().closed == 0) return;
    int32_t sets = 0;
    for (int32_t s = 0; s < 3; ++s) {
        const MjKindCensus& c = a.census[s];
        const int32_t n = std::min(c.sequenceCount, 4);
        bool matched[4] = {};
        for (int32_t i = 0; i < n; ++i) {
            if (matched[i] || c.sequences[i].open != 0) continue;
            int32_t equal = 0;
            for (int32_t k = i + 1; k < n; ++k)
                if (!matched[k] && c.sequences[k].open == 0 && c.sequences[k].number == c.sequences[i].number) {
                    matched[k] = true;
                    ++equal;
                }
            // Two or three equal sequences make one pair, four make two. In 1-2-3 three times plus
            // 4-5-6, the first finds two equals and marks them, so they are not counted again.
            if (equal == 1 || equal == 2) sets += 1;
            if (equal == 3) sets += 2;
        }
    }
    if (sets == 1) MjAwardYaku(13, true);
    if (sets >= 2) MjAwardYaku(34, true);
}

// One scored candidate: its value, and the winning tile's hand index and the reading needed to
// rebuild it.
struct Scored {
    int32_t han, fu, points, index, reading;
};

// MjScoreReading has to run first, since han and fu are taken from what it leaves. It also changes
// the triplet counters, so the caller must restore them before scoring again.
Scored ScoreAt(bool onDiscard, int32_t j, int32_t reading) {
    MjScoreReading(onDiscard, j);
    const int32_t han = MjHanCapped(false);
    const int32_t fu = MjComputeFu(j, onDiscard);
    // Payer type -1 gives the base points, which is enough to rank readings without knowing who
    // pays.
    return {han, fu, RoundUp100(MjComputePayment(han, fu, -1)), j, reading};
}

// Points decide first, then han, then fu. Limits make ties common: 4 han 40 fu and 5 han 30 fu
// both reach 2000, and the 5 han win.
bool Better(const Scored& c, const Scored& best) {
    if (c.points != best.points) return c.points > best.points;
    if (c.han != best.han) return c.han > best.han;
    return c.fu > best.fu;
}

// The counters and census as a reading leaves them, restored before each winning-tile position is scored.
struct Snapshot {
    // The copy takes eleven consecutive int32 counters starting at isolatedCount. Adding, moving
    // or retyping a counter in that part of MjHandAnalysis means changing this size and both
    // copies.
    int32_t counters[11];
    int32_t attrUnion;
    MjKindCensus census[5];
    int32_t pairNumber, pairSuit;
    void Take() {
        std::memcpy(counters, &SA().isolatedCount, sizeof(counters));
        attrUnion = SA().attrUnion;
        std::memcpy(census, SA().census, sizeof(census));
        pairNumber = SX().pairNumber;
        pairSuit = SX().pairSuit;
    }
    void Restore() const {
        std::memcpy(&SA().isolatedCount, counters, sizeof(counters));
        SA().attrUnion = attrUnion;
        std::memcpy(SA().census, census, sizeof(census));
        SX().pairNumber = pairNumber;
        SX().pairSuit = pairSuit;
    }
};
}  // namespace

void MjClearYaku() {
    MjHandAnalysis& a = SA();
    a.yakuCount = a.totalHan = a.yakuHan = a.limitBits = a.evalHan = 0;
}

// Keeps ordinary yaku and limit yaku from mixing. The first limit row empties the list, and
// afterwards ordinary rows are refused, so the award functions can run in any order. Several limit
// rows do add up: rows 40 and 42 together make 26 han.
void MjAddYaku(int32_t row, int32_t han) {
    if (row < 0 || row >= kMjYakuRows) return;
    MjHandAnalysis& a = SA();
    const bool limitListed = a.yakuCount > 0 && IsLimitRow(a.yaku[0].row);
    if (limitListed && !IsLimitRow(row)) return;
    if (!limitListed && IsLimitRow(row)) MjClearYaku();
    if (a.yakuCount >= kMjYakuListCapacity) return;  // the list holds 21 entries; later ones are not counted
    a.yaku[a.yakuCount++] = {row, han};
    a.limitBits |= MjYakuTable[row].limitBit;
    a.totalHan += han;
    if (MjYakuTable[row].countsAsYaku != 0) a.yakuHan += han;
    a.evalHan += han;
    // With the cap rule an ordinary hand stops at 13 han: 12 plus a dora entry of 3 gives 13, not
    // 15. The yaku han stay uncapped.
    if (Rule(kMjRuleHanCap) && !IsLimitRow(a.yaku[0].row)) a.totalHan = std::min(a.totalHan, kLimitHan);
}

void MjAwardYaku(int32_t row, bool closed) {
    if (row < 0 || row >= kMjYakuRows) return;
    const MjYakuRow& r = MjYakuTable[row];
    int32_t han = r.han;
    // An open hand loses one han on the rows marked for it, so row 35 falls from 6 to 5. Limit
    // rows are never reduced.
    if (r.han < kLimitHan && r.openReduction != 0 && !closed) han -= 1;
    MjAddYaku(row, han);
}

// Adds the dora of hand and melds as one entry with their sum. Limit hands get none. Because row
// 52 does not count as yaku, a hand with nothing but dora still has 0 yaku han.
void MjAwardDora() {
    const MjHandAnalysis& a = SA();
    if (a.yakuCount > 0 && IsLimitRow(a.yaku[0].row)) return;
    if (Rule(kMjRuleThirteenUnrelated) && a.yakuCount > 0 && a.yaku[0].row == 51) return;
    int32_t sum = 0;
    for (const MjTileList* l : {&SX().hand->hand, &SX().hand->melds})
        for (int32_t i = 0; i < l->count; ++i) sum += MjTileOf(l->entries[i]).doraValue;
    if (sum > 0) MjAddYaku(52, sum);
}

// Scores the reading now in the analysis with the winning tile taken to be at winIndex. It clears
// the yaku list and the pinfu flag itself, but not its change to the triplet counters.
void MjScoreReading(bool onDiscard, int32_t winIndex) {
    MjHandAnalysis& a = SA();
    MjClearYaku();
    SX().pinfu = 0;
    // On a ron, the triplet that the discard completed counts as open. Both the counter and the
    // matching census entry must change before any award reads them.
    if (onDiscard && MjTagOf(winIndex) == kMjTagTriplet) {
        const MjTile& w = MjTileOf(HandTileAt(winIndex));
        a.tripletCount -= 1;
        a.openTripletCount += 1;
        MjKindCensus& c = a.census[w.suit];
        for (int32_t k = 0; k < std::min(c.tripletCount, 4); ++k)
            if (c.triplets[k].number == w.number && c.triplets[k].open == 0) {
                c.triplets[k].open = 1;
                break;
            }
    }
    MjAwardSituational(onDiscard);
    MjAwardHonours();
    MjAwardHandColour();
    if (!StandardComplete()) return;
    MjAwardKongsAndConcealed();
    MjAwardSequenceShape(winIndex);
    MjAwardThreeColour();
    MjAwardStraight();
    MjAwardIdenticalSequences();
}

// Expects the winning tile as the last hand entry and returns the index of the tile that plays its
// part in the best reading. The search ends early once a reading reaches stopHan, which is
// compared with the han before dora; 0 means no early end.
int32_t MjEvaluateWin(bool onDiscard, int32_t stopHan) {
    MjEvalContext& x = SX();
    MjHandAnalysis& a = SA();
    if (stopHan == 0) stopHan = kNeverStop;
    MjClearYaku();
    x.pinfu = 0;
    MjDecomposeStandard(x.seat, x.hand);
    const int32_t n = x.handCount;
    const bool closed = x.closed != 0;
    if (Rule(kMjRuleCirclesPairs) && closed) {
        bool pairs = true;
        for (int32_t k = 1; k < 8; ++k) pairs = pairs && a.census[2].counts[k] == 2;
        if (pairs) {
            MjAwardSituational(onDiscard);
            MjAwardYaku(55, closed);
            return n - 1;
        }
    }
    // Seven pairs have no groups to read in different ways, so they are scored once, without the
    // search below.
    if (x.sevenPairs != 0) {
        MjAwardSituational(onDiscard);
        MjAwardYaku(27, closed);
        MjAwardHandColour();
        MjAwardDora();
        return n - 1;
    }
    if (MjIsThirteenOrphansShape()) {
        MjAwardSituational(onDiscard);
        // If the last tile is not isolated it formed the pair, so all thirteen kinds were there
        // before the win and the hand gets the double limit row 50.
        MjAwardYaku(MjTagOf(n - 1) != kMjTagIsolated ? 50 : 49, closed);
        return n - 1;
    }
    if (Rule(kMjRuleThirteenUnrelated) && g_MjTable.seatRound[EvalSeat()].firstGoAround != 0 &&
        MjIsThirteenUnrelated()) {
        MjAwardYaku(51, closed);
        MjAwardDora();
        return n - 1;
    }
    const int32_t winTile = HandTileAt(n - 1);
    Snapshot base;  // reading 0 as the decomposition left it
    // Must be taken before the first ScoreAt, which may move a triplet to the open counter.
    base.Take();
    Snapshot copy = base;
    Scored best = ScoreAt(onDiscard, n - 1, 0);
    Scored last = best;
    if (best.han < stopHan) {
        MjEnumerateReadings();
        bool stopped = false;
        for (int32_t r = 0; r < a.readingCount && !stopped; ++r) {
            a.currentReading = r;
            // A reading is applied on top of reading 0, so that state is restored first; the
            // result is kept in copy for the winning-tile positions tried below.
            if (r > 0) {
                base.Restore();
                MjApplyReading(r);
                copy.Take();
            }
            int32_t lastTag = 0;
            // Tiles equal to the winning one may sit in different groups, and the choice changes
            // yaku and fu. With 4-5-6 and a 5-5 pair, a winning 5 can be the middle of the
            // sequence or half of the pair. Neighbouring positions with the same tag are skipped,
            // since they score alike.
            for (int32_t j = n - 1; j >= 0 && !stopped; --j) {
                if (!MjSameKind(HandTileAt(j), winTile)) continue;
                const int32_t tag = a.readings[r][j];
                if (tag == lastTag) continue;
                lastTag = tag;
                copy.Restore();
                last = ScoreAt(onDiscard, j, r);
                if (Better(last, best)) best = last;
                if (best.han >= stopHan) stopped = true;
            }
        }
        (void)stopped;
    }
    // The analysis still holds the candidate scored last. If that is not the best one, the best is
    // rebuilt from reading 0 and scored again, so that the yaku list, counters and pinfu flag
    // match the returned index.
    if (last.index != best.index || last.reading != best.reading) {
        a.currentReading = best.reading;
        base.Restore();
        if (best.reading > 0) MjApplyReading(best.reading);
        MjScoreReading(onDiscard, best.index);
    }
    MjAwardDora();
    return best.index;
}

// Derives the wait from the part the winning tile plays in its group. With numbers from 0, 6 at
// the low end is the 7 of 7-8-9 and 2 at the high end is the 3 of 1-2-3, both edge waits.
int32_t MjWaitKind(int32_t winIndex) {
    const int32_t number = MjTileOf(HandTileAt(winIndex)).number;
    switch (MjTagOf(winIndex)) {
        case kMjTagPair: return kMjWaitSingle;
        case kMjTagTriplet: return kMjWaitDoublePair;
        case kMjTagSeqLow: return number == 6 ? kMjWaitEdge : kMjWaitTwoSided;
        case kMjTagSeqMid: return kMjWaitClosed;
        case kMjTagSeqHigh: return number == 2 ? kMjWaitEdge : kMjWaitTwoSided;
        default: return kMjWaitNone;
    }
}

// Returns unrounded fu; payment and display round up to tens themselves. A closed ron with one
// concealed triplet of simples and a closed wait gives 30 + 4 + 2 = 36, paid as 40.
int32_t MjComputeFu(int32_t winIndex, bool onDiscard) {
    const MjEvalContext& x = SX();
    if (x.sevenPairs != 0) return 25;
    const bool pinfu = x.pinfu != 0;
    int32_t fu = onDiscard ? (x.closed != 0 ? 30 : 20) : (pinfu ? 20 : 22);
    const int32_t tag = MjTagOf(winIndex);
    const int32_t wait = MjWaitKind(winIndex);
    if ((wait == kMjWaitEdge || wait == kMjWaitClosed || wait == kMjWaitSingle) && !pinfu) fu += 2;
    int32_t sixes = 0;
    for (int32_t i = 0; i < x.handCount; ++i) {
        const MjEvalEntry& e = x.entries[i];
        if (MjTagOf(e.handIndex) != kMjTagTriplet) continue;
        // Each triplet shows up as three tagged entries, and one in three is scored. This relies
        // on the tiles of a triplet standing next to each other in entries.
        if (sixes++ % 3 != 0) continue;
        const MjTile& t = MjTileOf(HandTileAt(e.handIndex));
        const bool completedByClaim = onDiscard && tag == kMjTagTriplet && MjSameKind(HandTileAt(e.handIndex), HandTileAt(winIndex));
        int32_t v = completedByClaim ? 2 : 4;
        if ((t.attr & kMjAttrOutside) != 0) v *= 2;
        fu += v;
    }
    if (SA().pairCount > 0) {
        if (x.pairSuit == 4) fu += 2;
        if (x.pairSuit == 3 && x.pairNumber == RoundWind()) fu += 2;
        // A pair that is both round and seat wind passes both tests and earns 4 fu.
        if (x.pairSuit == 3 && x.pairNumber == (x.seatWind & 3)) fu += 2;
    }
    const MjTileList& m = x.hand->melds;
    for (int32_t i = 0; i < m.count;) {
        const MjTile& t = MjTileOf(m.entries[i]);
        const bool outside = (t.attr & kMjAttrOutside) != 0;
        switch (t.meldKind) {
            case 1: fu += outside ? 4 : 2; break;
            case 3: fu += outside ? 32 : 16; break;
            case 4: fu += outside ? 16 : 8; break;
            default: break;
        }
        // A kong takes four meld entries and the other melds three; a wrong step would read the
        // next meld from its middle.
        i += (t.meldKind == 3 || t.meldKind == 4) ? 4 : 3;
    }
    // An open ron with no extra fu would stay at 20, and is raised to 30.
    if (fu == 20 && !pinfu) fu = 30;
    return fu;
}

// The base is the rounded fu times 2 to the power of han + 2. For 3 han 40 fu that is 40 * 32 =
// 1280, so a non-dealer's ron pays 5120, rounded up to 5200. Payer types outside the listed cases
// get the base unrounded.
int32_t MjComputePayment(int32_t han, int32_t fu, int32_t payerType) {
    int32_t base;
    if (han < kLimitHan) {
        const int32_t f = SX().sevenPairs != 0 ? 25 : (fu + 9) / 10 * 10;
        base = f << (std::max(han, 0) + 2);
        // Above 2000 the han alone decide: up to 5 give 2000, 6 and 7 give 3000, 8 to 10 give
        // 4000, 11 and 12 give 6000. 4 han 30 fu is 1920 and stays below.
        if (base > 2000) base = han <= 5 ? 2000 : han <= 7 ? 3000 : han <= 10 ? 4000 : 6000;
    } else {
        // Each full 13 han is worth another 8000, so 26 han give 16000.
        base = (han / kLimitHan) * 8000;
    }
    switch (payerType) {
        case kMjDealerSelfDrawEach: return RoundUp100(base * 2);
        case kMjDealerRon: return RoundUp100(base * 6);
        case kMjSelfDrawNonDealerPays: return RoundUp100(base);
        case kMjSelfDrawDealerPays: return RoundUp100(base * 2);
        case kMjNonDealerRon: return RoundUp100(base * 4);
        default: return base;
    }
}

// Writes the han and fu line and returns the limit rank, 0 for none. From 13 han the line stays
// empty and the rank is 5. Fu are written up to 5 han, and not for seven pairs.
int32_t MjFormatHanFu(char* out, int32_t han, int32_t fu, int32_t points) {
    constexpr size_t kOut = 32;  // callers hand a line of at least this size
    out[0] = '\0';
    if (han > 12) return 5;
    int32_t rank;
    char fuText[16] = "";
    if (han >= 11)
        rank = 4;
    else if (han >= 8)
        rank = 3;
    else if (han >= 6)
        rank = 2;
    else {
        const bool dealer = SX().seatWind == 0;
        // Up to 5 han the rank depends on the points passed in: 12000 for the dealer or 8000 for
        // the others makes rank 1.
        rank = points > (dealer ? 11999 : 7999) ? 1 : 0;
        if (SX().sevenPairs == 0) {
            fu = (fu + 9) / 10 * 10;
            std::snprintf(fuText, sizeof(fuText), "%d fu ", fu);
        }
    }
    SA().fuShown = fu;
    std::snprintf(out, kOut, "%s %d han", fuText, han);
    return rank;
}

int32_t MjHanCapped(bool yakuOnly) {
    const int32_t v = yakuOnly ? SA().yakuHan : SA().totalHan;
    // Above 13 the han are rounded down to a multiple of 13, so 14 counts as 13 and 27 as 26.
    return v > kLimitHan ? v / kLimitHan * kLimitHan : v;
}

int32_t MjYakuHan(int32_t row) { return row >= 0 && row < kMjYakuRows ? MjYakuTable[row].han : 0; }
// Positions outside the list give -1 here and in MjYakuListRow, which MjYakuListName turns into
// null.
int32_t MjYakuListHan(int32_t n) { return n >= 0 && n < SA().yakuCount ? SA().yaku[n].han : -1; }
int32_t MjYakuListRow(int32_t n) { return n >= 0 && n < SA().yakuCount ? SA().yaku[n].row : -1; }

const char* MjYakuListName(int32_t n) {
    const int32_t row = MjYakuListRow(n);
    return row >= 0 ? MahjongYakuNameTexts[row] : nullptr;
}

int32_t MjLimitFlags() {
    const MjHandAnalysis& a = SA();
    int32_t bits = a.limitBits;
    // An ordinary hand that reaches 13 han by counting gets a bit of its own, one that no table
    // row uses.
    if (a.yakuCount > 0 && !IsLimitRow(a.yaku[0].row) && a.totalHan >= kLimitHan) bits |= 0x10000;
    return bits;
}

// Without a save the current options stay as they are.
void MjRulesLoad() {
    uint8_t* section = g_pSaveData != nullptr ? g_pSaveData->Section(kMahjongSection) : nullptr;
    if (section == nullptr) return;
    std::memcpy(g_MjTable.ruleOptions, section + kRuleSelectionAt, sizeof(g_MjTable.ruleOptions));
    // A damaged or foreign save can hold any byte here; an option the row does not have is the row's first.
    for (int32_t row = 0; row < 5; ++row) {
        // The top bit is left out of the range check and kept: 0x81 passes as option 1 in a
        // setting with two choices, while 2 is reset there but accepted in the last setting.
        if ((g_MjTable.ruleOptions[row] & 0x7F) >= kRuleChoices[row]) {
            std::fprintf(stderr, "mahjong: saved rule option %d of setting %d reset\n", g_MjTable.ruleOptions[row], row);
            g_MjTable.ruleOptions[row] = 0;
        }
    }
}

void MjRulesSave() {
    uint8_t* section = g_pSaveData != nullptr ? g_pSaveData->Section(kMahjongSection) : nullptr;
    if (section == nullptr) return;
    std::memcpy(section + kRuleSelectionAt, g_MjTable.ruleOptions, sizeof(g_MjTable.ruleOptions));
}

namespace {
constexpr int32_t kMoneyCounter = 3;
constexpr uint32_t kBestGainAt = 12;
constexpr uint32_t kBestGainCap = 99999999;
// Point adjustment by final place, first to fourth; the four values add up to zero.
constexpr int32_t kPlacementBonus[4] = {25000, 0, -10000, -15000};

bool InRankingMission() {
    const CMission* mission = GetCurrentMission();
    return mission != nullptr && mission->m_kind == kMjRankingMissionType;
}

// Final places are 1 to 4; anything else in the record is read as the nearest place.
int32_t PlaceOf(int32_t seat) { return std::clamp(g_MjTable.seatInfo[seat].finalRank, 1, 4); }
}  // namespace

// Takes the fee from the protagonist's money counter. Ranking matches are free, and
// MjRecordsMatchEnd pays nothing out for them either.
void MjPayTableFee() {
    constexpr int32_t kTableFee = 25000;
    if (InRankingMission()) return;
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(GetCurrentProtagonist(), kMoneyCounter, -kTableFee);
}

// In the ranking mission the ladder is updated; outside it the player's final points go to the
// money counter. The best gain is kept in both cases.
void MjRecordsMatchEnd(const int32_t (&seatPoints)[kMjSeats]) {
    const MjTable& t = g_MjTable;
    const bool ranking = InRankingMission();
    if (ranking && g_MjVisit.ranking != nullptr) {
        mng_mahjong::CMjRanking& ladder = *g_MjVisit.ranking;
        // Read once before the entries change, so all four seats are placed from the same start:
        // first place goes to the window start, fourth to three places below. Sorting waits until
        // all four are updated.
        const int32_t window = ladder.WindowStart(0);
        ladder.ClearTrends();
        for (int32_t s = 0; s < kMjSeats; ++s) ladder.UpdateEntry(t.seatInfo[s].character, window + PlaceOf(s) - 1);
        ladder.SortAndSave();
    }
    if (t.humanSeat < 0 || t.humanSeat >= kMjSeats) {
        std::fprintf(stderr, "mahjong: match end with no player seat (%d): nothing recorded\n", t.humanSeat);
        return;
    }
    const int32_t finalPoints = seatPoints[t.humanSeat];
    // Takes the place adjustment back out, so that the record compares play alone: 60000 in first
    // place and 20000 in fourth both give 35000.
    const int64_t gain = int64_t(finalPoints) - kPlacementBonus[PlaceOf(t.humanSeat) - 1];
    uint8_t* section = g_pSaveData != nullptr ? g_pSaveData->Section(kMahjongSection) : nullptr;
    if (section != nullptr) {
        uint32_t best;
        std::memcpy(&best, section + kBestGainAt, sizeof(best));
        // A stored record above the cap is read as the cap, so it cannot be beaten, since a new
        // record is capped at the same value.
        best = std::min(best, kBestGainCap);
        if (gain > 0 && gain > int64_t(best)) {
            const uint32_t record = uint32_t(std::min<int64_t>(gain, kBestGainCap));
            std::memcpy(section + kBestGainAt, &record, sizeof(record));
        }
    }
    if (!ranking && g_pSaveData != nullptr) g_pSaveData->AddCounter(GetCurrentProtagonist(), kMoneyCounter, finalPoints);
}
