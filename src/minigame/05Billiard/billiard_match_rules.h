// The rules a billiards match plays by: the four rule rows, the foul test, the judgement of a shot (outcome,
// points, eight-ball groups, statistics, story challenges) and the change of turn with its respots. The facts
// of a shot come from the table; the rules keep the match's scores, flags and statistics.
#pragma once

#include <bit>
#include <cstdint>

#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_scene.h"

namespace mng_billiard {

struct BilliardRuleRow {
    uint8_t id;
    uint8_t kind;
    uint8_t moneyBall;
    uint8_t ruleFlags;
    uint32_t tableModel;
};
constexpr uint32_t kBilliardRuleSetCount = 4;
extern const BilliardRuleRow BilliardRuleSets[kBilliardRuleSetCount];
// The row of a rule-set number; numbers past the table give row 0.
const BilliardRuleRow& BilliardRuleRowFor(uint32_t ruleSet);

// The rule flags of the judge word, one bit per rule a shot broke.
constexpr uint32_t ShooterBallPocketed = 0x0001;     // ball 0 went down
constexpr uint32_t BallOffTable = 0x0002;            // a ball in play and not pocketed left the table
constexpr uint32_t NoRailAfterContact = 0x0004;      // balls met, no cushion was touched, nothing went down
constexpr uint32_t NoContact = 0x0008;               // the shooter's ball met no ball
constexpr uint32_t WrongFirstBallNine = 0x0010;      // nine-ball: not the lowest object ball first
constexpr uint32_t WrongFirstBallRotation = 0x0040;  // rotation: the same
constexpr uint32_t EightWrongPocket = 0x0100;        // eight-ball, on the eight: the 8 fell elsewhere
constexpr uint32_t EightPocketed = 0x0200;           // eight-ball: the 8 fell before its time
constexpr uint32_t WrongGroupFirst = 0x0400;         // eight-ball: the first ball is not of the shooter's group
constexpr uint32_t NoOwnBallPocketed = 0x0800;       // eight-ball: nothing of the shooter's went down
constexpr uint32_t CornerRepeat = 0x2000;            // four-ball: two balls stayed with the shooter's in a corner
// The same bits under the names the match uses for its fouls.
constexpr uint32_t FoulScratch = ShooterBallPocketed;
constexpr uint32_t FoulOffTable = BallOffTable;
constexpr uint32_t FoulNoRail = NoRailAfterContact;
constexpr uint32_t FoulNoHit = NoContact;
constexpr uint32_t FoulWrongBallNine = WrongFirstBallNine;
constexpr uint32_t FoulWrongBallRotation = WrongFirstBallRotation;
constexpr uint32_t FoulWrongPocket = EightWrongPocket;
constexpr uint32_t FoulEightDown = EightPocketed;
constexpr uint32_t FoulWrongGroup = WrongGroupFirst;
constexpr uint32_t FoulNoOwnBall = NoOwnBallPocketed;
constexpr uint32_t FoulCornerZone = CornerRepeat;

// shotFlags bits.
constexpr uint8_t TurnChanged = 0x01;
constexpr uint8_t BallInHand = 0x02;
constexpr uint8_t BreakShot = 0x04;
constexpr uint8_t Serve = 0x08;
constexpr uint8_t ReBreakOffer = 0x10;
constexpr uint8_t GroupsDecided = 0x20;
constexpr uint8_t OnMoneyBall = 0x40;
constexpr uint8_t CaromReset = 0x80;

// gameFlags bits.
constexpr uint8_t GameOver = 0x01;
constexpr uint8_t BreakAce = 0x02;
constexpr uint8_t RunOut = 0x04;
constexpr uint8_t Scored = 0x08;

// Outcomes of a shot, for the shooter.
constexpr int32_t kOutcomeWin = 0;
constexpr int32_t kOutcomeLoss = 1;
constexpr int32_t kOutcomePlayOn = 3;

// What GetCornerZone answers for a point in none of the four-ball corner zones.
constexpr uint8_t kNoZone = 255;

// Where a ball that must go back on the table is put (the table finds a free place near it).
constexpr float kRespotPoint[3] = {0.655f, 0.769f, 0.0f};

// What the table saw of one shot.
struct BilliardShotFacts {
    BilliardShotFacts() {
        for (int i = 0; i < 16; ++i) zone[i] = zoneNow[i] = kNoZone;
    }
    bool inPlayAtStart[16] = {};
    bool pocketed[16] = {};     // down in a pocket now
    int32_t pocket[16] = {};    // which pocket
    bool leftTable[16] = {};
    int32_t firstContact = -1;  // first ball the cue ball met, -1 for none
    uint32_t cueTouched = 0;    // the balls the cue ball touched, bit b for ball b
    bool anyCushion = false;    // any ball touched a cushion during the shot
    uint32_t pocketOrder[16] = {};  // balls in the order they went down
    uint32_t pocketOrderCount = 0;
    bool technique[3] = {};     // combination, carom, kiss for a legal ball
    uint8_t zone[16] = {};      // four-ball zones recorded at the end of the shooter's previous shot
    uint8_t zoneNow[16] = {};   // four-ball zones where the balls rest now
    bool outOfZone[16] = {};    // left all zones during the shot
    uint32_t cueIndex = 0;      // the shooter's ball
    bool anyBallContact = false;  // some ball touched another during the shot

    // How many balls the cue ball touched.
    uint32_t CueTouchedCount() const { return static_cast<uint32_t>(std::popcount(cueTouched)); }
    bool PocketedByShot(uint32_t b) const { return b < 16 && inPlayAtStart[b] && pocketed[b]; }
    bool OnTableAfter(uint32_t b) const { return b < 16 && inPlayAtStart[b] && !pocketed[b] && !leftTable[b]; }
};

// What the judge is told of a shot besides the table: the game-type row (its judge field picks the judge),
// the shooter's group (0 solids, 1 stripes), whether the shooter is the second player, the pocket called
// for the 8 and the shot's flags.
constexpr uint8_t kJudgeBreak = 0x01;
constexpr uint8_t kJudgeOnEight = 0x02;
constexpr uint8_t kJudgeOpenTable = 0x04;
constexpr uint8_t kJudgeServe = 0x08;  // not read by the judges
struct BilliardJudgeRecord {
    const BilliardRuleRow* row = nullptr;  // null: row 0
    int32_t group = 0;
    int32_t isSecond = 0;
    int32_t calledPocket = 0;
    uint8_t flags = 0;
};

// The judges of one shot, on what the table saw of it (taken before the match takes the fallen balls out
// of play). They read and change nothing else.
// Ball 0 down, no contact, a ball off the table, balls met without a cushion and nothing down.
uint32_t JudgeCommonFouls(const BilliardShotFacts& table);
// The common word and the wrong first ball of nine-ball or rotation.
uint32_t JudgeNineBall(const BilliardShotFacts& table);
uint32_t JudgeRotation(const BilliardShotFacts& table);
// The common word and the eight-ball rules of the shot's flags, group and called pocket.
uint32_t JudgeEightBall(const BilliardShotFacts& table, const BilliardJudgeRecord& record);
// The common word without the contact rules, and the corner rule of the shooter's ball.
uint32_t JudgeFourBall(const BilliardShotFacts& table);
// The judge the record's game-type row names.
uint32_t JudgeShot(const BilliardShotFacts& table, const BilliardJudgeRecord& record);

// The last 8 balls that went down on a player's shots, oldest dropped first.
struct BilliardPocketHistory {
    int32_t slots[9] = {};
    uint64_t read = 0, write = 0;
    int32_t count = 0;
    void Push(int32_t ball);
    // The i-th oldest entry (0 to count - 1).
    int32_t At(int32_t i) const;
};

// The story challenges the scenario names for this game.
struct BilliardStoryChallenges {
    bool first = false;   // four-ball won with a run of 2 or more
    bool second = false;  // nine-ball with no foul; decides the outcome whatever the kind
};

// A respot the change of turn asks the table for.
struct BilliardRespot {
    uint32_t balls[4] = {};
    uint32_t count = 0;
};

// A free place for ball `ball` near `point` (x, z on the cloth): from the point, x goes down in steps of
// 0.0018125 while the ball overlaps another in-play ball, to x = -1.2770674; then the next row, 0.058 lower
// in z, from the point's x, for four rows. False when all four rows are taken; the point is given back then,
// and the table puts the ball there, stops every ball and runs one group of sub-steps to part them.
bool BilliardRespotPlace(uint32_t ball, const float point[2], const float positions[16][2], const bool inPlay[16],
                         float out[2]);

// What the table saw of one lag ball's shot.
struct BilliardLagBall {
    bool pocketed = false;
    bool leftTable = false;
    bool onTable = true;
    uint32_t cushionContacts = 0;
    bool crossedCentreLine = false;  // its z changed sign during the shot
    float x = 0.0f;                  // where it stopped
};
// A lag ball is at fault when it went down, left or is off the table, touched no cushion or crossed the
// long centre line.
bool BilliardLagFault(const BilliardLagBall& ball);
// Who breaks after the two lag shots: the player whose ball is not at fault, else the one nearer the head
// cushion (smaller x; player 1 on equal x); -1 when both are at fault and the lag is played again.
int32_t BilliardLagBreaker(const BilliardLagBall& ball0, const BilliardLagBall& ball1);

class BilliardMatchRules {
public:
    // Clears everything for a new game under the row.
    void NewGame(uint32_t ruleSet, bool versus, bool cpu0, bool cpu1);

    // Judges the finished shot of player `current`: counters, points, outcome, game flags, pocket history,
    // groups, statistics, re-break offer, rotation rack, story challenges. The shot's bookkeeping flags
    // (break, serve, first rack shot) are cleared at the end.
    void Judge(const BilliardShotFacts& facts, const BilliardStoryChallenges& story);
    // Decides who shoots next and what goes back on the table; returns the respots.
    BilliardRespot ChangeTurn(const BilliardShotFacts& facts);
    // While the balls move (pocket games): whether what happened so far already makes the shot a foul, given
    // the shooter's legal targets.
    bool LiveFoul(const BilliardShotFacts& now, const CBallNumberIterator& targets) const;
    // The legal targets of a player now; {0} once the game is over.
    void BuildTargetList(uint32_t player, const bool onTable[16], CBallNumberIterator& list) const;

    const BilliardRuleRow* row = &BilliardRuleSets[0];
    bool versus = true;
    bool isCpu[2] = {};
    uint32_t current = 0;
    uint32_t consecutiveShots = 0;
    int32_t scores[2] = {};
    int32_t scoreTargets[2] = {15, 15};
    int32_t groups[2] = {};
    uint8_t openTable = 1;
    int32_t isSecond[2] = {0, 1};
    uint32_t gameFouls = 0, gameShots = 0, gamePocketingShots = 0;
    int32_t rackFirstShot = 1;
    BilliardPlayerStats playerStats[2] = {};
    uint8_t shotFlags = 0;
    uint8_t reRack = 0;
    uint32_t calledPocket = 0;
    uint32_t foulBits = 0;
    uint32_t pocketedCount = 0;
    int32_t outcome = kOutcomePlayOn;
    uint8_t gameFlags = 0;
    uint8_t hitCount = 0;
    BilliardPocketHistory pocketHistory[2];
    int32_t techniques[3] = {};
    int32_t rackCleared = 0;
    uint8_t challengeFlags[2] = {};
    uint8_t zones[16] = {};  // four-ball: zones recorded for the next shot's corner test

    uint32_t CueBall() const { return row->kind == kGameFourBall ? static_cast<uint32_t>(isSecond[current]) : 0; }
    // The judge record of the current shooter's shot.
    BilliardJudgeRecord JudgeRecord() const;
};

}  // namespace mng_billiard
