/*
 * Judges billiard shots by plane geometry, from the ball positions of a table it only reads, and
 * keeps no state between calls. RankPockets orders the pockets for one ball by how straight the
 * shot is; ChooseTargetBall and ScorePlacement build on that order to pick a ball to play or to
 * rate a spot for the cue ball. Bank shots are unfolded by mirroring: BuildBankPath turns a string
 * of cushion letters into straight legs, and TestShotPath checks those legs for pocket corners,
 * bad cushion contacts and balls in the way. A direct shot is the same path with no letters, hence
 * one leg.
 */
#include "src/minigame/05Billiard/billiard_shot_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"

namespace mng_billiard {

namespace {

// Serves as the zero limit both for lengths and, in LegPassesNear, for a squared length, where it
// drops legs shorter than about 0.00035.
constexpr float kEvalEps = 1.1920929e-7f;
constexpr float kEvalY = 0.769f;
constexpr float kEvalR = 0.029f;
// Twice kEvalR: the distance between centres at which two balls touch, so a ball's path can be
// tested as a thin line against other centres.
constexpr float kEvalTwoR = 0.058f;

// A vector too short to have a direction gives zero instead of a division by zero, so cosines
// built on it come out as 0.
BVec4 UnitOf(BVec4 v) {
    const float l = Length3(v);
    return l <= kEvalEps ? BVec4{} : v * (1.0f / l);
}

// Whether the segment passes within reach of the point, its nearest point lying between its ends.
bool LegPassesNear(BVec4 a, BVec4 b, BVec4 p, float reach) {
    // With a leg from (0, 0) to (1, 0) and a reach of 0.058, a point at (0.5, 0.05) gives t = 0.5
    // and counts as near. A point at (1.01, 0) gives t = 1.01 and does not, though it is only 0.01
    // past the end.
    const BVec4 u = b - a;
    const float l2 = Dot3(u, u);
    if (l2 <= kEvalEps) return false;
    const float t = Dot3(p - a, u) / l2;
    if (t < 0.0f || t > 1.0f) return false;
    return Length3(a + u * t - p) < reach;
}

// Pairs of x and z: three points, each repeated in the four quarters of the table. The callers
// pass the count 12 by hand, so it must change with the array.
constexpr float kJawPoints[12][2] = {
    {0.08f, 0.6420308f},      {-0.08f, 0.6420308f},      {0.08f, -0.6420308f},     {-0.08f, -0.6420308f},
    {1.1908f, 0.6420308f},    {-1.1908f, 0.6420308f},    {1.1908f, -0.6420308f},   {-1.1908f, -0.6420308f},
    {1.3060675f, 0.5538f},    {-1.3060675f, 0.5538f},    {1.3060675f, -0.5538f},   {-1.3060675f, -0.5538f},
};
constexpr float kCushionEnds[12][2] = {
    {0.119f, 0.6855308f},     {-0.119f, 0.6855308f},     {0.119f, -0.6855308f},    {-0.119f, -0.6855308f},
    {1.3510674f, 0.5320308f}, {-1.3510674f, 0.5320308f}, {1.3510674f, -0.5320308f}, {-1.3510674f, -0.5320308f},
    {1.1760675f, 0.6900308f}, {-1.1760675f, 0.6900308f}, {1.1760675f, -0.6900308f}, {-1.1760675f, -0.6900308f},
};

// The points carry no height; they are lifted to kEvalY, the height BuildBankPath gives its legs,
// so the distance is measured in the plane.
bool LegNearAny(const BilliardLeg& leg, const float (*points)[2], int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (LegPassesNear(leg.start, leg.end, {points[i][0], kEvalY, points[i][1], 0.0f}, kEvalR)) return true;
    return false;
}

}  // namespace

float SpeedForDistance(float distance, float endSpeed) {
    float v = endSpeed;
    float remaining = distance;
    // Each step covers at least 0.000001 / 24, so the loop ends; a huge distance is cut to the table's
    // diagonal scale a thousand times over rather than spun through.
    remaining = std::min(remaining, 1000.0f);
    while (remaining > 0.0f) {
        v = (v + 0.000001f) / 0.9999f;
        remaining -= v / 24.0f;
    }
    return v;
}

// The two parts add up to v again: v = (3, 0, 4) with n = (0, 0, 2) gives normal (0, 0, 4) and
// tangential (3, 0, 0). A normal without length is replaced by the x axis. Either output may be
// null.
void SplitAlongNormal(BVec4 v, BVec4 n, BVec4* tangential, BVec4* normal) {
    BVec4 unit = Length3(n) < kEvalEps ? BVec4{1.0f, 0.0f, 0.0f, 0.0f} : UnitOf(n);
    const BVec4 along = unit * Dot3(v, unit);
    if (normal != nullptr) *normal = along;
    if (tangential != nullptr) *tangential = v - along;
}

float CosineBetween(BVec4 a, BVec4 b) { return Dot3(UnitOf(a), UnitOf(b)); }

// A pocket's value is the cosine between the cue ball's way to the ghost ball and the ball's way
// onward from it: 1 is a straight shot, 0 a right-angle cut. Pockets that are not open keep -1,
// the lowest cosine, and are left out of count; callers read no further than count entries.
RankedPockets RankPockets(BVec4 ball, BVec4 cue, bool fourBall) {
    RankedPockets r;
    for (int32_t k = 0; k < 6; ++k) {
        r.pocket[k] = k;
        r.value[k] = -1.0f;
        if (!IsSidePocketOpen(k, ball, 0, fourBall)) continue;
        const BVec4 ghost = GetGhostBallForPocket(k, ball, 0, fourBall);
        r.value[k] = CosineBetween(ball - ghost, ghost - cue);
        ++r.count;
    }
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t j = i + 1; j < 6; ++j)
            if (r.value[i] < r.value[j]) {
                // Value and pocket number must move together, as the two arrays are matched by
                // index.
                std::swap(r.value[i], r.value[j]);
                std::swap(r.pocket[i], r.pocket[j]);
            }
    return r;
}

// Pocket 0 is also the answer when no pocket is open, so the result alone does not tell that a
// shot exists.
int32_t BestPocketFor(const CBilliardTaskTable& table, uint32_t ball) {
    const RankedPockets r = RankPockets(table.GetBall(ball).position, table.GetBall(uint32_t(table.CueIndex)).position);
    return r.count > 0 ? r.pocket[0] : 0;
}

uint32_t ChooseTargetBall(const CBilliardTaskTable& table, int32_t kind, bool nearestMode, bool caromOpening,
                          bool openTable, bool stripes, uint32_t cueBall) {
    const BVec4 cue = table.GetBall(cueBall).position;
    // This mode ignores the game kind and its rules. Ball 0 is not a candidate, and ball 1 is
    // returned when no ball is on the table.
    if (nearestMode) {
        uint32_t best = 1;
        float nearest = 1000.0f;
        for (uint32_t n = 1; n <= 15; ++n) {
            if (!table.IsBallOnTable(n)) continue;
            const float d = Length3(table.GetBall(n).position - cue);
            if (d < nearest) {
                nearest = d;
                best = n;
            }
        }
        return best;
    }
    CBallNumberIterator list;
    switch (kind) {
    case kGameNineBall:
    case kGameRotation:
        list.Add(table.GetLowestObjectBall());
        break;
    case kGameEightBall:
        if (openTable) {
            const uint32_t solids = table.CountGroupInPlay(0), stripesLeft = table.CountGroupInPlay(1);
            for (uint32_t n = 1; n <= 15; ++n) {
                if (n == 8 || !table.IsBallOnTable(n)) continue;
                const bool isStripe = n > 8;
                // On an open table the group with fewer balls left is preferred: with 3 solids and
                // 5 stripes only solids are listed, with 4 and 4 both are. The 8 was left out
                // above.
                if (solids == stripesLeft || (solids < stripesLeft ? !isStripe : isStripe)) list.Add(n);
            }
        } else {
            for (uint32_t n = stripes ? 9u : 1u; n <= (stripes ? 15u : 7u); ++n)
                if (table.IsBallOnTable(n)) list.Add(n);
            // The 8 becomes a candidate only once the player's own group is gone.
            if (list.GetCount() == 0 && table.IsBallOnTable(8)) list.Add(8);
        }
        if (list.GetCount() == 0) list.Add(0);
        break;
    case kGameFourBall:
        // In four-ball, balls 0 and 1 are the two cue balls, so the opponent's is a target too,
        // except under caromOpening.
        if (!caromOpening) list.Add(cueBall == 0 ? 1u : 0u);
        list.Add(2);
        list.Add(3);
        break;
    default:
        break;
    }
    const bool fourBall = kind == kGameFourBall;
    float bestScore = -200.0f;
    uint32_t best = 0;
    for (list.Reset(); list.IsValid(); list.Next()) {
        const uint32_t n = list.Get();
        // Outside four-ball, 0 is the filler for an empty list and not a target; skipping it
        // leaves best at 0, which callers get as "no ball".
        if (n == 0 && !fourBall) continue;
        const BVec4 ball = table.GetBall(n).position;
        const RankedPockets r = RankPockets(ball, cue, fourBall);
        const int32_t pocket = r.count > 0 ? r.pocket[0] : 0;
        const BVec4 ghost = GetGhostBallForPocket(pocket, ball, 0, fourBall);
        float score = CosineBetween(ghost - cue, GetPocketCenter(pocket) - ball);
        const BilliardPathResult path = TestShotPath(table, ball, cue, cue, "", 0, int32_t(n), int32_t(cueBall), -1, -1,
                                                     nullptr, false, !fourBall);
        // Cosines span -1 to 1, so taking off 2 puts obstructed balls behind clear ones: 0.9
        // becomes -1.1 and loses to a clear -0.5. When all are obstructed, the straightest still
        // wins.
        if (path.kind != kPathClear) score -= 2.0f;
        // On equal scores the later ball in the list wins.
        if (score >= bestScore) {
            bestScore = score;
            best = n;
        }
    }
    return best;
}

void MakeChosenTargetList(CBallNumberIterator& list, const CBilliardTaskTable& table, int32_t kind, bool nearestMode,
                          bool caromOpening, bool openTable, bool stripes, uint32_t cueBall) {
    list.Clear();
    list.Add(ChooseTargetBall(table, kind, nearestMode, caromOpening, openTable, stripes, cueBall));
}

// Returns the number of legs, letters plus one, or 0 when no path exists; legs is written only on
// success. mirroredStart must be start reflected through the whole pattern, since the line from it
// to end is the unfolded shot. Without letters it plays no part and the single leg runs from start
// to end.
int32_t BuildBankPath(BilliardLeg legs[5], BVec4 end, BVec4 start, BVec4 mirroredStart, const char* pattern,
                      uint32_t length) {
    const uint32_t n = pattern == nullptr ? 0 : std::min<uint32_t>(length, uint32_t(std::strlen(pattern)));
    if (n > 4) return 0;
    start.y = end.y = mirroredStart.y = kEvalY;
    BVec4 contacts[4];
    const BVec4 m = mirroredStart, e = end;
    for (uint32_t k = 0; k < n; ++k) {
        const char letter = pattern[k];
        const bool vertical = letter == 'R' || letter == 'L';
        const float value = letter == 'R' ? kBedHalfLength : letter == 'L' ? -kBedHalfLength
                            : letter == 'D' ? kBedHalfWidth : -kBedHalfWidth;
        // The cushion line mirrored through the later letters: mirror a point on it.
        const BVec4 onLine = vertical ? BVec4{value, kEvalY, 0.0f, 0.0f} : BVec4{0.0f, kEvalY, value, 0.0f};
        const BVec4 image = MirrorByPath(onLine, pattern + k + 1, n - k - 1);
        BVec4 hit;
        if (vertical) {
            const float dx = e.x - m.x;
            if (std::fabs(dx) <= kEvalEps) return 0;
            // For a single R with the cushion at x = H, a start at H - 1 is mirrored to H + 1.
            // With the end at H - 0.5, t = -1 / -1.5 = 2/3, so z running from 0 to 0.3 meets the
            // cushion at 0.2.
            const float t = (image.x - m.x) / dx;
            hit = {image.x, kEvalY, m.z + t * (e.z - m.z), 0.0f};
        } else {
            const float dz = e.z - m.z;
            if (std::fabs(dz) <= kEvalEps) return 0;
            const float t = (image.z - m.z) / dz;
            hit = {m.x + t * (e.x - m.x), kEvalY, image.z, 0.0f};
        }
        // The hit lies in the unfolded plane; undoing the later reflections in reverse order
        // brings it back onto the real cushion. The small margin in the test below absorbs
        // rounding.
        const BVec4 back = MirrorByPathReversed(hit, pattern + k + 1, n - k - 1);
        if (back.x < -kBedHalfLength - 1e-5f || back.x > kBedHalfLength + 1e-5f || back.z < -kBedHalfWidth - 1e-5f ||
            back.z > kBedHalfWidth + 1e-5f)
            return 0;
        contacts[k] = back;
    }
    BVec4 from = start;
    for (uint32_t k = 0; k < n; ++k) {
        legs[k] = {from, contacts[k]};
        from = contacts[k];
    }
    legs[n] = {from, end};
    return int32_t(n + 1);
}

// Legs are checked in playing order and the first obstacle ends the test, so a later leg is not
// looked at once an earlier one fails. The result's leg counts back from the end: 0 is the last
// leg, and a block on the first of three gives 2.
BilliardPathResult TestShotPath(const CBilliardTaskTable& table, BVec4 end, BVec4 start, BVec4 mirroredStart,
                                const char* pattern, uint32_t length, int32_t targetBall, int32_t skipA, int32_t skipB,
                                int32_t skipC, const BVec4* point, bool checkEnd, bool pocketGame) {
    BilliardPathResult result;
    BilliardLeg legs[5];
    const int32_t n = BuildBankPath(legs, end, start, mirroredStart, pattern, length);
    if (n == 0) {
        result.kind = kPathNone;
        return result;
    }
    if (checkEnd && (std::fabs(legs[n - 1].end.x) > 1.2843175f || std::fabs(legs[n - 1].end.z) > 0.6202808f)) {
        result.kind = kPathInvalid;
        return result;
    }
    if (pocketGame && (LegNearAny(legs[0], kJawPoints, 12) || LegNearAny(legs[n - 1], kJawPoints, 12) ||
                       LegNearAny(legs[n - 1], kCushionEnds, 12))) {
        result.kind = kPathInvalid;
        return result;
    }
    for (int32_t k = 0; k < n; ++k) {
        const BilliardLeg& leg = legs[k];
        // Each leg but the last ends on the cushion named by its letter. Contacts in the pocket
        // openings are refused: on U or D an x of 0.05 fails and 0.5 passes.
        if (pocketGame && k < n - 1) {
            const char letter = pattern[k];
            const BVec4 c = leg.end;
            const float ax = std::fabs(c.x), az = std::fabs(c.z);
            if ((letter == 'R' || letter == 'L') && az > 0.5548f && az < 0.7592f) result.kind = kPathInvalid;
            if ((letter == 'U' || letter == 'D') && ((ax > 1.2018f && ax < 1.4062f) || ax < 0.099f)) result.kind = kPathInvalid;
            if (result.kind == kPathInvalid) return result;
        }
        if (point != nullptr && LegPassesNear(leg.start, leg.end, *point, kEvalTwoR)) {
            result.kind = kPathMeetsPoint;
            // 16 lies just past the ball numbers 0 to 15 and so marks the extra point.
            result.ball = 16;
            result.leg = n - k - 1;
            return result;
        }
        float nearest = 1e30f;
        int32_t hit = -1;
        for (int32_t b = 0; b < 16; ++b) {
            // The target is ignored only on the last leg, which ends at it; on an earlier leg it
            // blocks like other balls.
            if (b == skipA || b == skipB || b == skipC || (k == n - 1 && b == targetBall)) continue;
            if (!table.IsBallOnTable(uint32_t(b))) continue;
            const BVec4 centre = table.GetBall(uint32_t(b)).position;
            if (!LegPassesNear(leg.start, leg.end, centre, kEvalTwoR)) continue;
            // Measured from the start of the leg, so the ball reported is the one met first.
            const float d = Length3(centre - leg.start);
            if (d < nearest) {
                nearest = d;
                hit = b;
            }
        }
        if (hit >= 0) {
            result.kind = kPathBlocked;
            result.ball = hit;
            result.leg = n - k - 1;
            return result;
        }
    }
    return result;
}

// Results fall into bands: -9999999 for a spot that is not free, -100 or less when no shot is
// open, and around 10000 when one is. ball and pocket are written only in the last case, so
// callers must not read them otherwise.
float ScorePlacement(uint32_t* ball, int32_t* pocket, const CBallNumberIterator& list, const CBilliardTaskTable& table,
                     BVec4 cue, bool distancePenalty) {
    cue.y = kEvalY;
    if (!table.IsPlacementFree(cue)) return -9999999.0f;
    if (list.GetCount() == 0) return -100.0f;
    // Walking moves the iterator, so a copy is used and the caller's list keeps its place.
    CBallNumberIterator walk(list);
    float sum = 0.0f;
    int32_t counted = 0;
    bool scored = false;
    float best = 0.0f;
    for (walk.Reset(); walk.IsValid(); walk.Next()) {
        const uint32_t n = walk.Get();
        if (!table.IsBallOnTable(n)) continue;
        const BVec4 b = table.GetBall(n).position;
        sum += Length3(b - cue);
        ++counted;
        const RankedPockets r = RankPockets(b, cue);
        for (int32_t i = 0; i < r.count; ++i) {
            const int32_t k = r.pocket[i];
            const BVec4 ghost = GetGhostBallForPocket(k, b, 0);
            const BVec4 aim = GetPocketAimPoint(k, b, 0);
            bool blocked = false;
            // Starts at 1 because the cue ball is the one being placed. Both the cue ball's way to
            // the ghost ball and the target's way to the pocket must be free.
            for (uint32_t o = 1; o <= 15 && !blocked; ++o) {
                if (o == n || !table.IsBallOnTable(o)) continue;
                const BVec4 c = table.GetBall(o).position;
                blocked = LegPassesNear(cue, ghost, c, kEvalTwoR) || LegPassesNear(b, aim, c, kEvalTwoR);
            }
            if (blocked) continue;
            // A straight shot on a ball with 3 open pockets scores 1 + 100 - 9 = 92, returned as
            // 10092. With the distance penalty and 1.5 of total travel it loses 15 more.
            float score = CosineBetween(ghost - cue, aim - b) + 100.0f - 3.0f * float(r.count);
            if (distancePenalty) score -= 10.0f * (Length3(ghost - cue) + Length3(aim - b));
            if (!scored || score > best) {
                best = score;
                scored = true;
                if (ball != nullptr) *ball = n;
                if (pocket != nullptr) *pocket = k;
            }
            // Pockets come straightest first, so the first unblocked one settles this ball.
            break;
        }
    }
    if (scored) return best + 10000.0f;
    // With no shot open, a smaller mean distance to the listed balls gives the better score: a
    // mean of 0.8 returns -100.8.
    return -100.0f - (counted > 0 ? sum / float(counted) : sum);
}

// Each L or R flips x and each other letter flips z, so only the number of flips matters, not
// their order: (0.6, 0, 0.8) with "LU" becomes (-0.6, 0, -0.8). Height is ignored, and points that
// coincide in the plane give a zero direction.
BVec4 StrokeDirection(BVec4 cueOrigin, BVec4 contact, const char* pattern, uint32_t length) {
    BVec4 d = UnitOf(BVec4{contact.x - cueOrigin.x, 0.0f, contact.z - cueOrigin.z, 0.0f});
    for (uint32_t k = 0; pattern != nullptr && k < length && pattern[k] != '\0'; ++k) {
        if (pattern[k] == 'L' || pattern[k] == 'R') d.x = -d.x;
        else d.z = -d.z;
    }
    return d;
}

}  // namespace mng_billiard
