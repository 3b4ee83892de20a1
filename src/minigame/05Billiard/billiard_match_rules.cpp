// The rule rows, the foul test, the judgement of a shot and the change of turn.
#include "src/minigame/05Billiard/billiard_match_rules.h"

#include <algorithm>
#include <cmath>

#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/save_data/achievements.h"

namespace mng_billiard {

// BilliardRuleRowFor finds a row by its position, while JudgeShot chooses the judge by the row's
// id. Position and id must therefore stay equal when a row is added or moved.
const BilliardRuleRow BilliardRuleSets[kBilliardRuleSetCount] = {
    {0, kGameNineBall, 9, 0x21, 0},
    {1, kGameRotation, 255, 0x20, 0},
    {2, kGameEightBall, 8, 0x00, 0},
    {3, kGameFourBall, 255, 0x00, 1},
};

// A number past the end falls back to row 0, nine-ball, so the reference is valid for any input.
const BilliardRuleRow& BilliardRuleRowFor(uint32_t ruleSet) {
    return BilliardRuleSets[ruleSet < kBilliardRuleSetCount ? ruleSet : 0];
}

namespace {

// Looks at the table before the shot, because a ball pocketed by this shot was still the one to
// hit. With 3, 7 and 9 in play it gives 3; with no object ball it gives 0.
uint32_t LowestAtStart(const BilliardShotFacts& f) {
    for (uint32_t b = 1; b < 16; ++b)
        if (f.inPlayAtStart[b]) return b;
    return 0;
}

// The 8 is in neither group, so it does not keep a player from having cleared his own balls.
bool InGroup(int32_t group, int32_t ball) { return group == 0 ? ball >= 1 && ball <= 7 : ball >= 9 && ball <= 15; }

bool AnyObjectPocketed(const BilliardShotFacts& f) {
    for (uint32_t b = 1; b < 16; ++b)
        if (f.PocketedByShot(b)) return true;
    return false;
}

// Ball 0 is left out, so a table with just the cue ball on it counts as cleared.
bool AnyObjectLeft(const BilliardShotFacts& f) {
    for (uint32_t b = 1; b < 16; ++b)
        if (f.OnTableAfter(b)) return true;
    return false;
}

}  // namespace

// Collects the fouls shared by the rule sets as bits, so one shot can carry several. Zero means no
// foul.
uint32_t JudgeCommonFouls(const BilliardShotFacts& f) {
    uint32_t bits = 0;
    if (f.PocketedByShot(0)) bits |= ShooterBallPocketed;
    if (f.firstContact < 0) bits |= NoContact;
    for (uint32_t b = 0; b < 16; ++b)
        if (f.inPlayAtStart[b] && !f.pocketed[b] && f.leftTable[b]) bits |= BallOffTable;
    bool anyPocketed = false;
    for (uint32_t b = 0; b < 16; ++b) anyPocketed = anyPocketed || f.PocketedByShot(b);
    // Needs a contact first, so a complete miss is reported as NoContact alone. One cushion or one
    // pocketed ball is enough to avoid this foul.
    if (f.anyBallContact && !f.anyCushion && !anyPocketed) bits |= NoRailAfterContact;
    return bits;
}

namespace {
// The first ball touched is not the lowest-numbered object ball in play (a shot that touched nothing
// compares "none" with it and fails too).
bool WrongFirstBall(const BilliardShotFacts& f) {
    // With 2, 5 and 9 in play a first contact with the 5 is a foul, since the lowest is 2. The
    // sign is tested before the cast, so "none" is not taken for a ball number.
    return f.firstContact < 0 || static_cast<uint32_t>(f.firstContact) != LowestAtStart(f);
}
}  // namespace

uint32_t JudgeNineBall(const BilliardShotFacts& f) {
    return JudgeCommonFouls(f) | (WrongFirstBall(f) ? WrongFirstBallNine : 0);
}

uint32_t JudgeRotation(const BilliardShotFacts& f) {
    return JudgeCommonFouls(f) | (WrongFirstBall(f) ? WrongFirstBallRotation : 0);
}

// The cases are tested from the narrowest to the widest: on the eight, the break, decided groups,
// then the open table. The first two return early, so the group rules do not apply to them.
uint32_t JudgeEightBall(const BilliardShotFacts& f, const BilliardJudgeRecord& record) {
    uint32_t bits = JudgeCommonFouls(f);
    const bool eightDown = f.PocketedByShot(8);
    // On the eight only the 8 and its pocket count, break or not.
    if ((record.flags & kJudgeOnEight) != 0) {
        // A shot on the eight that does not pocket it is a foul here, whatever else went down. The
        // wrong pocket is a foul too, and Judge turns that one into a loss.
        if (!eightDown) bits |= NoOwnBallPocketed;
        else if (f.pocket[8] != record.calledPocket) bits |= EightWrongPocket;
        return bits;
    }
    if ((record.flags & kJudgeBreak) != 0) return bits;
    if ((record.flags & kJudgeOpenTable) == 0) {
        const int32_t first = f.firstContact;
        // Hitting the 8 first fails for both groups, as it is neither below nor above 8.
        const bool ownFirst = first >= 0 && (record.group == 0 ? first < 8 : first > 8);
        if (!ownFirst) bits |= WrongGroupFirst;
        if (AnyObjectPocketed(f)) {
            // The 8 belongs to both groups here.
            bool own = false;
            // Group 0 covers 1 to 8 and group 1 covers 8 to 15. For group 0, pocketing 3 and 12
            // together is fine, but 12 alone sets NoOwnBallPocketed. A shot that pockets nothing
            // skips this test and is no foul by it.
            const uint32_t from = record.group == 0 ? 1 : 8, to = record.group == 0 ? 8 : 15;
            for (uint32_t b = from; b <= to; ++b) own = own || f.PocketedByShot(b);
            if (!own) bits |= NoOwnBallPocketed;
        }
    }
    if (eightDown) bits |= EightPocketed;
    return bits;
}

// Four-ball drops the cushion and contact fouls of the common test and adds the corner rule. That
// rule needs a recorded zone for the cue ball, so it cannot apply right after the zones were
// cleared.
uint32_t JudgeFourBall(const BilliardShotFacts& f) {
    uint32_t bits = JudgeCommonFouls(f) & ~(NoRailAfterContact | NoContact);
    const uint32_t cue = f.cueIndex;
    if (cue >= 16 || f.zone[cue] == kNoZone) return bits;
    int32_t together = 0;
    // Counts the balls that share the cue ball's recorded zone and did not leave it. If balls 2
    // and 3 were recorded in the zone of cue ball 0 and both stayed, the count is 2 and the shot
    // is a CornerRepeat; if one of them left, it is 1 and no foul.
    for (uint32_t b = 0; b < 16; ++b)
        if (b != cue && f.inPlayAtStart[b] && !f.pocketed[b] && !f.outOfZone[b] && f.zone[b] == f.zone[cue]) ++together;
    if (together >= 2) bits |= CornerRepeat;
    return bits;
}

// A record without a row is judged as nine-ball.
uint32_t JudgeShot(const BilliardShotFacts& f, const BilliardJudgeRecord& record) {
    const BilliardRuleRow& row = record.row != nullptr ? *record.row : BilliardRuleSets[0];
    switch (row.id) {
    case 0: return JudgeNineBall(f);
    case 1: return JudgeRotation(f);
    case 2: return JudgeEightBall(f, record);
    case 3: return JudgeFourBall(f);
    default: return JudgeCommonFouls(f);
    }
}

// Looks for the free place nearest the point along falling x, then tries further rows. Returns
// true with a free place in out, or false with the point itself, which is then occupied.
bool BilliardRespotPlace(uint32_t ball, const float point[2], const float positions[16][2], const bool inPlay[16],
                         float out[2]) {
    // The step is 1/32 of a ball's diameter of 0.058. A ball lying exactly on the point is thus
    // cleared after about 32 steps.
    constexpr float kStep = 0.0018125f, kLowestX = -1.2770674f, kRow = 0.058f;
    constexpr float kTwoRadiiSq = 0.058f * 0.058f;
    auto freeAt = [&](float x, float z) {
        for (uint32_t b = 0; b < 16; ++b) {
            // The ball being placed must not block itself, and a ball out of play has no position
            // that matters.
            if (b == ball || !inPlay[b]) continue;
            const float dx = positions[b][0] - x, dz = positions[b][1] - z;
            // Squares are compared to spare a root. Centres exactly one diameter apart pass, so
            // balls may touch.
            if (dx * dx + dz * dz < kTwoRadiiSq) return false;
        }
        return true;
    };
    auto searchRow = [&](float z) {
        for (float x = point[0]; x >= kLowestX; x -= kStep)
            if (freeAt(x, z)) {
                out[0] = x;
                out[1] = z;
                return true;
            }
        return false;
    };
    // The rows lie at z, z - 0.058, z - 0.116 and z - 0.174. The whole first row is searched
    // before the second, so a place far down the point's own line wins over a near one beside it.
    for (int row = 0; row < 4; ++row)
        if (searchRow(point[1] - kRow * static_cast<float>(row))) return true;
    // Every place of the four rows is taken: the caller puts the ball at the point and lets the contacts
    // push the balls apart.
    out[0] = point[0];
    out[1] = point[1];
    return false;
}

bool BilliardLagFault(const BilliardLagBall& b) {
    return b.pocketed || b.leftTable || !b.onTable || b.cushionContacts == 0 || b.crossedCentreLine;
}

// The smaller x is nearer the head cushion and breaks: -1.10 against -0.95 gives player 0. Equal
// positions give player 1. Positions are compared only if neither ball faulted; -1 means both did.
int32_t BilliardLagBreaker(const BilliardLagBall& ball0, const BilliardLagBall& ball1) {
    const bool fault0 = BilliardLagFault(ball0), fault1 = BilliardLagFault(ball1);
    if (fault0 && fault1) return -1;
    if (fault0) return 1;
    if (fault1) return 0;
    return ball0.x < ball1.x ? 0 : 1;
}

// A ring of nine slots that keeps the last eight balls. After eight pushes read is 0 and write is
// 8; the ninth drops the oldest by moving read to 1, fills slot 8 and wraps write to 0, with count
// at 8 again.
void BilliardPocketHistory::Push(int32_t ball) {
    if (count >= 8) {
        read = (read + 1) % 9;
        --count;
    }
    slots[write] = ball;
    write = (write + 1) % 9;
    ++count;
}

// Index 0 is the oldest ball kept, count - 1 the newest. Outside that range the answer is -1,
// which is no ball number.
int32_t BilliardPocketHistory::At(int32_t i) const {
    if (i < 0 || i >= count) return -1;
    return slots[(read + static_cast<uint64_t>(i)) % 9];
}

void BilliardMatchRules::NewGame(uint32_t ruleSet, bool vs, bool cpu0, bool cpu1) {
    *this = BilliardMatchRules{};
    // The assignment above clears scores, statistics and flags of the previous game, so the
    // settings must be written after it.
    row = &BilliardRuleRowFor(ruleSet);
    versus = vs;
    isCpu[0] = cpu0;
    isCpu[1] = cpu1;
    shotFlags = BreakShot | BallInHand;
    if (row->kind == kGameFourBall) shotFlags = Serve;
    // Zone 0 could be mistaken for a recorded zone, so the unused state has its own value. It
    // keeps the corner rule off until a shot has been recorded.
    for (uint8_t& z : zones) z = kNoZone;
}

// Describes the current shooter at this moment. Judge needs it before it clears the break and
// serve flags and before ChangeTurn moves on to the other player.
BilliardJudgeRecord BilliardMatchRules::JudgeRecord() const {
    BilliardJudgeRecord e;
    e.row = row;
    e.group = groups[current];
    e.isSecond = isSecond[current];
    e.calledPocket = static_cast<int32_t>(calledPocket);
    e.flags = static_cast<uint8_t>(((shotFlags & BreakShot) != 0 ? kJudgeBreak : 0) |
                                   ((shotFlags & OnMoneyBall) != 0 ? kJudgeOnEight : 0) |
                                   (openTable != 0 ? kJudgeOpenTable : 0) | ((shotFlags & Serve) != 0 ? kJudgeServe : 0));
    return e;
}

// Works in a fixed order: fouls, score, outcome, then the flags, groups, statistics and wins that
// build on them. The shooter stays the same throughout. ChangeTurn must follow, as it reads the
// foul bits, the pocketed count and the game flags set here.
void BilliardMatchRules::Judge(const BilliardShotFacts& f, const BilliardStoryChallenges& story) {
    const uint32_t kind = row->kind;
    // Both flags are read once at the start, so every later step sees the shot as it was played.
    const bool brk = (shotFlags & BreakShot) != 0, money = (shotFlags & OnMoneyBall) != 0;
    BilliardPlayerStats& st = playerStats[current];

    // Counts object balls only. A pocketed cue ball must not look like a scoring shot.
    pocketedCount = 0;
    for (uint32_t b = 1; b < 16; ++b) pocketedCount += f.PocketedByShot(b) ? 1 : 0;
    // The corner rule compares with the zones recorded at the end of the shooter's previous shot.
    BilliardShotFacts tested = f;
    for (uint32_t b = 0; b < 16; ++b) tested.zone[b] = zones[b];
    tested.cueIndex = CueBall();
    foulBits = JudgeShot(tested, JudgeRecord());
    const bool foul = foulBits != 0;
    for (int i = 0; i < 3; ++i) techniques[i] = f.technique[i] ? 1 : 0;

    gameFouls += foul ? 1 : 0;
    ++gameShots;
    gamePocketingShots += pocketedCount > 0 ? 1 : 0;
    ++st.shots;

    // Cleared for each shot, because the flag tells whether this shot scored and not whether an
    // earlier one did.
    gameFlags &= static_cast<uint8_t>(~Scored);
    hitCount = 0;
    if (kind == kGameRotation && !foul) {
        // Each ball is worth its number: 12 and 5 pocketed at a score of 40 give 57. The score
        // stops at 99.
        for (uint32_t b = 1; b < 16; ++b)
            if (f.PocketedByShot(b)) scores[current] = std::min(scores[current] + static_cast<int32_t>(b), 99);
        gameFlags |= Scored;
    }
    if (kind == kGameFourBall && !foul) {
        const uint32_t touched = f.CueTouchedCount();
        // One point for a shot that touches at least two balls, not one point per ball.
        if (touched >= 2) {
            scores[current] = std::min(scores[current] + 1, 99);
            gameFlags |= Scored;
            // Awarded to a human shooter, but not in a versus game between two humans.
            if (!isCpu[current] && !(versus && !isCpu[0] && !isCpu[1])) UnlockTrophy(Trophy::CAROM_FIRST_POINT);
        }
        hitCount = static_cast<uint8_t>(touched);
    }

    const bool eightDown = f.PocketedByShot(8);
    // The order of this chain matters. Pocketing the 8 early or in the wrong pocket is also a
    // foul, so the losses must come before the foul test, which would let play go on. In rotation
    // the balls 1 to 15 add up to 120, so 61 is more than half. An 8 pocketed on the break ends
    // nothing, and ChangeTurn puts it back.
    if (kind == kGameEightBall && !brk && !money && (eightDown || (f.inPlayAtStart[8] && f.leftTable[8])))
        outcome = kOutcomeLoss;
    else if (kind == kGameEightBall && money && eightDown && f.pocket[8] != static_cast<int32_t>(calledPocket))
        outcome = kOutcomeLoss;
    else if (foul)
        outcome = kOutcomePlayOn;
    else if (kind != kGameFourBall && pocketedCount == 0)
        outcome = kOutcomePlayOn;
    else if (kind == kGameNineBall && f.PocketedByShot(9))
        outcome = kOutcomeWin;
    else if (kind == kGameRotation && scores[current] >= 61)
        outcome = kOutcomeWin;
    else if (kind == kGameEightBall && money && eightDown && f.pocket[8] == static_cast<int32_t>(calledPocket))
        outcome = kOutcomeWin;
    else if (kind == kGameFourBall && scores[current] >= 15)
        outcome = kOutcomeWin;
    else
        outcome = kOutcomePlayOn;

    // Keeps only Scored from the old flags. BreakAce and RunOut must be set after this line, or it
    // would wipe them out.
    gameFlags = static_cast<uint8_t>((gameFlags & Scored) | (outcome != kOutcomePlayOn ? GameOver : 0));
    if (!foul && rackFirstShot != 0 && kind == kGameNineBall && f.PocketedByShot(row->moneyBall)) gameFlags |= BreakAce;
    // The shot counts cover both players, so a run-out needs every shot of the game to have
    // pocketed something, with no foul by either side.
    if (kind == kGameNineBall && gameFouls == 0 && gameShots == gamePocketingShots && !AnyObjectLeft(f) &&
        (gameFlags & GameOver) != 0 && outcome == kOutcomeWin)
        gameFlags |= RunOut;

    // Follows the order in which the balls dropped, so the history shows them in that order.
    for (uint32_t i = 0; i < f.pocketOrderCount && i < 16; ++i)
        if (f.PocketedByShot(f.pocketOrder[i])) pocketHistory[current].Push(static_cast<int32_t>(f.pocketOrder[i]));

    // Groups.
    shotFlags &= static_cast<uint8_t>(~GroupsDecided);
    if (kind == kGameEightBall && openTable != 0) {
        int32_t taken = -1;
        // The break decides the groups only if it pockets a complete set of seven; a few balls of
        // either kind leave the table open.
        if (brk) {
            bool solids = true, stripes = true;
            for (uint32_t b = 1; b <= 7; ++b) solids = solids && f.PocketedByShot(b);
            for (uint32_t b = 9; b <= 15; ++b) stripes = stripes && f.PocketedByShot(b);
            taken = solids ? 0 : stripes ? 1 : -1;
        } else if (pocketedCount > 0) {
            // The first object ball to drop decides. With the order 11, 4 the shooter gets group 1
            // and the other player group 0.
            for (uint32_t i = 0; i < f.pocketOrderCount && i < 16 && taken < 0; ++i) {
                const uint32_t b = f.pocketOrder[i];
                if (b >= 1 && b < 16 && f.PocketedByShot(b)) taken = b >= 8 ? 1 : 0;
            }
        }
        if (taken >= 0) {
            groups[current] = taken;
            groups[current ^ 1] = taken ^ 1;
            shotFlags |= GroupsDecided;
            openTable = 0;
        }
    }

    // Statistics.
    if (foul) {
        ++st.fouls;
        st.currentRun = 0;
    } else if (row->tableModel == 0) {
        // The loop starts at the cue ball, but that one cannot add to the count: pocketing it in a
        // pocket game is a foul, and fouls took the branch above.
        uint32_t down = 0;
        for (uint32_t b = 0; b < 16; ++b) down += f.PocketedByShot(b) ? 1 : 0;
        if (down > 0) {
            ++st.scoringShots;
            ++st.currentRun;
        } else {
            st.currentRun = 0;
        }
        st.ballsPocketed += down;
        st.techniqueCombination += techniques[0] != 0 ? 1 : 0;
        st.techniqueKiss += techniques[2] != 0 ? 1 : 0;
        st.techniqueCarom += techniques[1] != 0 ? 1 : 0;
    } else if ((gameFlags & Scored) != 0) {
        ++st.scoringShots;
        ++st.currentRun;
    } else {
        st.currentRun = 0;
    }
    // Must come after the current run has been updated, and before the first story challenge below
    // reads the best run.
    st.bestRun = std::max(st.bestRun, st.currentRun);
    if ((gameFlags & GameOver) != 0 && outcome == kOutcomeWin) {
        st.breakAces += (gameFlags & BreakAce) != 0 ? 1 : 0;
        st.runOuts += (gameFlags & RunOut) != 0 ? 1 : 0;
    }

    shotFlags &= static_cast<uint8_t>(~ReBreakOffer);
    if ((row->ruleFlags & 0x02) != 0) {
        bool offer = brk && foul;
        if ((row->ruleFlags & 0x01) == 0) offer = (gameFlags & BreakAce) != 0;
        if (offer) shotFlags |= ReBreakOffer;
    }
    if (kind == kGameRotation && !AnyObjectLeft(f)) rackCleared = 1;

    if ((gameFlags & GameOver) != 0) {
        if (story.first && kind == kGameFourBall && outcome == kOutcomeWin && st.bestRun >= 2) challengeFlags[0] = 1;
        // This challenge replaces the result of the game: without its flag even a won game becomes
        // a loss. For nine-ball the flag needs a game without a foul by the player who ended it.
        // It has to run before the wins are counted.
        if (story.second) {
            if (kind == kGameNineBall && st.fouls == 0) challengeFlags[1] = 1;
            outcome = challengeFlags[1] == 1 ? kOutcomeWin : kOutcomeLoss;
        }
    }

    // A versus game counts one win, for its winner once the outcome is final: the shooter on a winning shot,
    // the other player on a losing one (the challenge's verdict included). Counting the shooter's winning
    // shots only would leave a game won on the other side's losing shot out of the winner's wins, which the
    // series compares with its target.
    if ((gameFlags & GameOver) != 0 && versus) ++playerStats[outcome == kOutcomeWin ? current : current ^ 1].wins;

    // Cleared last, because the foul test, the outcome and the break ace above still depend on
    // this being the first shot.
    shotFlags &= static_cast<uint8_t>(~(BreakShot | Serve));
    rackFirstShot = 0;
}

// Tests a shot by what has happened so far and changes nothing in the rules. A missing contact is
// not reported, since it may still come. The final verdict is left to Judge.
bool BilliardMatchRules::LiveFoul(const BilliardShotFacts& f, const CBallNumberIterator& targets) const {
    if (row->kind == kGameFourBall) return false;
    if (f.firstContact >= 0 && !targets.Contains(static_cast<uint32_t>(f.firstContact))) return true;
    if (f.PocketedByShot(0) || (f.inPlayAtStart[0] && f.leftTable[0])) return true;
    if (row->kind != kGameEightBall) return false;
    if (f.inPlayAtStart[8] && f.leftTable[8]) return true;
    // With the groups decided, the 8 may go down only when the shooter is on it, and only in the
    // called pocket.
    if (openTable == 0 && f.PocketedByShot(8)) {
        const bool money = (shotFlags & OnMoneyBall) != 0;
        return !money || f.pocket[8] != static_cast<int32_t>(calledPocket);
    }
    return false;
}

void BilliardMatchRules::BuildTargetList(uint32_t player, const bool onTable[16], CBallNumberIterator& list) const {
    list.Clear();
    // After the game is over the list holds just ball 0, so it is not empty but names no object
    // ball.
    if ((gameFlags & GameOver) != 0) {
        list.Add(0);
        return;
    }
    // A temporary table carries the caller's ball states to MakeTargetBallList, so the list
    // follows onTable and not the balls of the running game.
    CBilliardTaskTable table;
    for (uint32_t b = 0; b < 16; ++b) table.SetBallOnTable(b, onTable[b]);
    MakeTargetBallList(list, table, row->kind, openTable != 0, groups[player & 1] == 1,
                       static_cast<uint32_t>(isSecond[player & 1]));
}

// Prepares the next shot from what Judge left behind and returns the balls to be put back. It must
// run once after each Judge, since a second call could pass the turn again.
BilliardRespot BilliardMatchRules::ChangeTurn(const BilliardShotFacts& f) {
    const uint32_t kind = row->kind;
    const bool foul = foulBits != 0;
    BilliardRespot respot;
    shotFlags &= static_cast<uint8_t>(~CaromReset);

    bool change = false;
    // Without versus the turn stays with the same player whatever happens. In four-ball a shot
    // must touch two balls to keep it; in the other games it must pocket an object ball without a
    // foul.
    if (versus) change = kind == kGameFourBall ? foul || f.CueTouchedCount() < 2 : foul || pocketedCount == 0;
    if (!change) {
        ++consecutiveShots;
        shotFlags &= static_cast<uint8_t>(~TurnChanged);
        // The same player goes on, so the present zones become the starting point for the corner
        // rule on the next shot. When the turn changes they are cleared instead, and the new
        // shooter starts without a restriction.
        if (kind == kGameFourBall)
            for (uint32_t b = 0; b < 16; ++b)
                if (f.OnTableAfter(b)) zones[b] = f.zoneNow[b];
    } else {
        consecutiveShots = 0;
        shotFlags |= TurnChanged;
        // Moved on before the money-ball test below, which has to look at the group of the player
        // who shoots next.
        current ^= 1;
        if (kind == kGameFourBall)
            for (uint32_t b = 0; b < 16; ++b)
                if (f.OnTableAfter(b)) zones[b] = kNoZone;
    }
    // A finished game needs no respot and no ball in hand, so the list goes back empty.
    if ((gameFlags & GameOver) != 0) return respot;

    shotFlags = static_cast<uint8_t>(foul ? shotFlags | BallInHand : shotFlags & ~BallInHand);
    reRack = 0;
    // A cleared rotation table asks for a new rack with a new break. This comes after the foul
    // line above, which would otherwise take the ball in hand away again.
    if (kind == kGameRotation && !AnyObjectLeft(f)) {
        shotFlags |= BallInHand | BreakShot;
        reRack = 1;
    }
    bool caromLeft = false;
    for (uint32_t b = 0; b < 4; ++b) caromLeft = caromLeft || (f.inPlayAtStart[b] && f.leftTable[b]);
    if (kind == kGameFourBall && caromLeft) shotFlags |= CaromReset;

    shotFlags &= static_cast<uint8_t>(~OnMoneyBall);
    // The 9 can be gone while the game goes on, for example when it dropped on a foul. It then has
    // to return to the table, as it decides the game.
    if (kind == kGameNineBall && !f.OnTableAfter(9)) respot.balls[respot.count++] = 9;
    if (kind == kGameRotation && (row->ruleFlags & 0x10) != 0) shotFlags |= OnMoneyBall;
    if (kind == kGameEightBall) {
        if (!f.OnTableAfter(8)) respot.balls[respot.count++] = 8;
        if (openTable == 0) {
            bool left = false;
            // If the next shooter has group 1 and 9 to 15 are all gone, he is on the 8. The test
            // is made anew for each turn because the flag was cleared above.
            for (uint32_t b = 1; b < 16; ++b) left = left || (b != 8 && InGroup(groups[current], b) && f.OnTableAfter(b));
            if (!left) shotFlags |= OnMoneyBall;
        }
    }
    if (kind == kGameFourBall)
        for (uint32_t b = 0; b < 4; ++b)
            if (f.inPlayAtStart[b] && f.leftTable[b]) respot.balls[respot.count++] = b;
    return respot;
}

}  // namespace mng_billiard
