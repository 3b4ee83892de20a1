/*
 * Turns a darts turn into award counts plus the one award to show, and maps a landing point on the
 * roulette to a prize. DetectAward picks the current player's three throws and counter row, then
 * hands them to the points rules or the cricket rules by game type. Both raise counters for the
 * feats they find and overwrite the answer as they go, so the feat tested last is the one shown.
 * The roulette half shares no state with this: RoulettePrizeAt settles the centre and the outside
 * by distance, then walks a table of sector widths by angle.
 */
#include "src/minigame/04Darts/darts_award.h"

#include <cmath>

#include "engine/base/angle.h"
#include "src/minigame/04Darts/darts_rules.h"

namespace MGDarts {

namespace {

bool AllBulls(const DartsThrow* d) { return d[0].isBull != 0 && d[1].isBull != 0 && d[2].isBull != 0; }
bool AllInnerBulls(const DartsThrow* d) {
    return d[0].isInnerBull != 0 && d[1].isInnerBull != 0 && d[2].isInnerBull != 0;
}
// Three darts on one number 1-20 with one multiplier of 2 or 3.
bool InABed(const DartsThrow* d) {
    // Only the first dart needs the range checks, because the other two must equal it.
    const bool number = d[0].number >= 1 && d[0].number <= 20;
    const bool multiplier = d[0].multiplier == 2 || d[0].multiplier == 3;
    return number && multiplier && d[1].number == d[0].number && d[2].number == d[0].number &&
           d[1].multiplier == d[0].multiplier && d[2].multiplier == d[0].multiplier;
}
bool AllTriple20(const DartsThrow* d) {
    for (int32_t i = 0; i < 3; ++i)
        if (d[i].number != 20 || d[i].multiplier != 3) return false;
    return true;
}

// The bull feats: hat trick always, three in the black on top when all three are inner bulls.
int32_t BullAward(const DartsThrow* d, int32_t* counts) {
    // Counted before the inner test, so three inner bulls raise both counters while only the
    // higher feat is returned.
    ++counts[kAwardHatTrick];
    if (!AllInnerBulls(d)) return kAwardHatTrick;
    ++counts[kAwardThreeInTheBlack];
    return kAwardThreeInTheBlack;
}

int32_t PointsAward(DartsGameRules& game, const DartsThrow* d, int32_t* counts) {
    // An all-bull turn leaves here, so it raises neither ton counter whatever it scores.
    if (AllBulls(d)) return BullAward(d, counts);
    int32_t award = -1;
    const int32_t points = game.InningPoints(game.m_player, game.m_inning);
    if (points >= 101 && points <= 150) {
        ++counts[kAwardLowTon];
        award = kAwardLowTon;
    } else if (points > 150) {
        ++counts[kAwardHighTon];
        award = kAwardHighTon;
    }
    if (InABed(d)) {
        ++counts[kAwardThreeInABed];
        award = kAwardThreeInABed;
    }
    // Three triple 20s also pass the tests above: at 180 points the turn raises the high ton,
    // three in a bed and ton 80 counters, and ton 80 is returned.
    if (AllTriple20(d)) {
        ++counts[kAwardTon80];
        award = kAwardTon80;
    }
    return award;
}

int32_t CricketAward(const DartsThrow* d, int32_t* counts) {
    int32_t award = -1;
    int32_t marks = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (d[i].counted != 0) marks += d[i].multiplier;
    // A hidden target's first hit counts an extra mark, so a turn can count up to 12: nine or more is the
    // top marks award.
    if (marks >= 5) {
        // The kinds run downwards as the marks go up: 5 marks give 11, 7 give 9, 8 give 8, and 9
        // or more give 7.
        award = marks >= 9 ? kAwardNineMarks : kAwardFiveMarks - (marks - 5);
        ++counts[award];
    }
    const bool allCounted = d[0].counted != 0 && d[1].counted != 0 && d[2].counted != 0;
    // The marks are already counted by now, so a bull turn with five or more raises that counter
    // too, though the bull feat replaces it as the answer.
    if (AllBulls(d) && allCounted) return BullAward(d, counts);
    // One uncounted dart rules out the feats below and leaves the marks award, or -1.
    if (!allCounted) return award;
    if (InABed(d)) {
        ++counts[kAwardThreeInABed];
        award = kAwardThreeInABed;
    }
    const bool triples = d[0].multiplier == 3 && d[1].multiplier == 3 && d[2].multiplier == 3;
    if (triples && d[0].number != d[1].number && d[0].number != d[2].number && d[1].number != d[2].number) {
        ++counts[kAwardWhiteHorse];
        award = kAwardWhiteHorse;
    }
    if (AllTriple20(d)) {
        ++counts[kAwardTon80];
        award = kAwardTon80;
    }
    return award;
}

// One slice of the wheel: its width in 16-bit angle units (65536 to a turn) and its prize, an
// index into kPrizeTalkIds.
struct RouletteSector {
    int32_t width;
    int32_t prize;
};
// Order matters: each sector begins where the one before ends, so changing one width shifts all
// those after it.
constexpr RouletteSector kRouletteTable0[] = {{910, 4},  {3640, 1}, {8192, 3}, {2730, 4}, {1820, 0}, {2730, 4},
                                              {8192, 3}, {3640, 2}, {1820, 4}, {3640, 1}, {8192, 3}, {2730, 4},
                                              {1820, 0}, {2730, 4}, {8192, 3}, {3640, 2}, {1820, 4}};
constexpr RouletteSector kRouletteTable1[] = {{4551, 1}, {8192, 3}, {910, 4},  {5461, 0}, {910, 4},
                                              {8192, 3}, {4551, 2}, {4551, 1}, {8192, 3}, {910, 4},
                                              {5461, 0}, {910, 4},  {8192, 3}, {5461, 2}};
constexpr RouletteSector kRouletteTable2[] = {{910, 4},  {3640, 1}, {7281, 3}, {3640, 4}, {1820, 0}, {3640, 4},
                                              {7281, 3}, {3640, 2}, {1820, 4}, {3640, 1}, {7281, 3}, {3640, 4},
                                              {1820, 0}, {3640, 4}, {7281, 3}, {3640, 2}, {1820, 4}};
struct RouletteTable {
    const RouletteSector* sectors;
    int32_t count;
};
constexpr RouletteTable kRouletteTables[kRouletteKinds] = {
    {kRouletteTable0, int32_t(sizeof kRouletteTable0 / sizeof kRouletteTable0[0])},
    {kRouletteTable1, int32_t(sizeof kRouletteTable1 / sizeof kRouletteTable1[0])},
    {kRouletteTable2, int32_t(sizeof kRouletteTable2 / sizeof kRouletteTable2[0])},
};

}  // namespace

const float kRouletteCentreRadius[kRouletteKinds] = {0.0573f, 0.0191f, 0.0764f};
const uint32_t kPrizeTalkIds[5] = {0x18306E9, 0x18306E6, 0x18306EA, 0x18306E7, 0x18306E8};

// Adds to the counters on every call, so call it once per turn, while m_player and m_inning still
// point at that turn. Out-of-range indices or another game type count nothing and give -1.
int32_t DetectAward(DartsGameRules& game) {
    const int32_t player = game.m_player;
    const int32_t inning = game.m_inning;
    if (player < 0 || player > 1 || inning < 0 || inning >= kMaxInnings) return -1;
    const DartsThrow* d = game.m_throws[player][inning];
    int32_t* counts = game.m_awardCounts[player];
    switch (game.m_gameType) {
    case kGameZeroOne:
    case kGameCountUp:
        return PointsAward(game, d, counts);
    case kGameCricket:
        return CricketAward(d, counts);
    default:
        return -1;
    }
}

// The narrowing wraps the angle into -0x8000..0x7FFF, the range the sector walk starts from;
// 0xC000, for example, becomes -0x4000.
int32_t RouletteAngle(float x, float y) { return int32_t(int16_t(uint16_t(vqd::math_atan2_angle16(x, y)))); }

int32_t RoulettePrizeAt(int32_t kind, float x, float y, int32_t prize) {
    if (kind < 0 || kind >= kRouletteKinds) kind = 0;
    const float r = std::sqrt(x * x + y * y);
    // Both distance tests are strict, so a point exactly on either radius still belongs to a
    // sector.
    if (r < kRouletteCentreRadius[kind]) return kPrizeNone;
    if (r > kRouletteRadius) return prize;
    // The widths add up to a little more than a full turn: the sectors follow one another from -0x8000
    // and the last one takes whatever is left up to 0x7FFF.
    const int32_t angle = RouletteAngle(x, y);
    const RouletteTable& table = kRouletteTables[kind];
    int32_t start = -0x8000;
    for (int32_t i = 0; i < table.count; ++i) {
        // The end is exclusive. On table 0, angle 0 passes eight sectors, the eighth ending at
        // -914, and falls in the ninth, which ends at 906: prize 4.
        const int32_t end = start + table.sectors[i].width;
        if (angle < end || i == table.count - 1) return table.sectors[i].prize;
        start = end;
    }
    return prize;
}

}  // namespace MGDarts
