// The rules of a darts game: the game kinds and their constants, what each dart scores, when a turn, an
// inning and the game end, the standings and statistics, the darts records and story results a game
// writes, the cricket targets, the CPU opponent's choice and the aim and throw state of the current dart.
// The game sequence runs these from its state machine.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_board.h"
#include "src/minigame/04Darts/darts_cse.h"

class CMtRandom;

namespace MGDarts {

class MGDartsSound;
class DartsLedBoard;
class MGDartsCseCommon;

constexpr int32_t kMaxInnings = 20;  // the per-inning tables hold 20 innings a player
constexpr int32_t kCricketTargets = 7;
constexpr int32_t kCricketBullCode = 20;
constexpr int32_t kNoHact = 30;
constexpr int32_t kBullHunterInnings = 33333;
constexpr int32_t kBullHunterCap = 99999;
constexpr int32_t kCricketLeadCap = 200;
constexpr int32_t kTwoPlayerOpponent = 13;
constexpr int32_t kZeroOneInnings[6] = {5, 10, 15, 20, 20, 20};
constexpr int32_t kZeroOneStartScores[6] = {301, 501, 701, 901, 1101, 1501};
constexpr int32_t kCricketStandardTargets[kCricketTargets] = {14, 15, 16, 17, 18, 19, kCricketBullCode};

// Cues of the rules.
constexpr uint32_t kCueBust = 0x277000C;
constexpr uint32_t kCueHiddenReveal = 0x2770020;
constexpr uint32_t kCueLeadCap = 0x277002A;

// Turn and result voice kinds.
constexpr int32_t kVoiceGoodDart = 5;
constexpr int32_t kVoicePlainDart = 6;
constexpr int32_t kResultVoiceBust = 6;
constexpr int32_t kResultVoiceFinish = 14;

// What the turn advance found.
enum class TurnStep : int32_t { kNextDart, kChanged, kGameOver };

// One opponent's CPU numbers.
struct DartsCpuParams {
    float skill;         // the chance of the reasoned target rather than a fallback
    float scatter;       // the largest random offset added to the aim (board units)
    float weakChance;    // power level 0
    float strongChance;  // power level 2
};
constexpr int32_t kCpuOpponents = 13;
extern const DartsCpuParams kDartsCpuParams[kCpuOpponents];

// The rule index of a game kind and cricket variant (the rule pictures, the explained flags, the records).
int32_t DartsRuleIndex(int32_t gameType, int32_t cricketVariant);

class DartsGameRules {
public:
    DartsGameRules();
    virtual ~DartsGameRules();
    DartsGameRules(const DartsGameRules&) = delete;
    DartsGameRules& operator=(const DartsGameRules&) = delete;

    // Sets the kind, variants, player count and opponent and clears every score (kind 3 plays as kind 2).
    void SetupGame(int32_t gameType, int32_t zeroOneVariant, int32_t cricketVariant, int32_t solo,
                   int32_t opponent);
    // The cricket targets of the variant (standard, six random numbers sorted and the bull, seven hidden).
    void DrawCricketTargets();

    // Scores the dart that just landed for the current player and dart; the stored record.
    DartsThrow ScoreDart(const DartsThrow& landed);
    // After a dart: the next dart, a change of turn (and maybe inning), or the end of the game.
    TurnStep AdvanceTurn();
    void UpdateStandings();
    void UpdateTurnStats(int32_t player);
    // The records of a finished game and the story results (once, at the result).
    void RecordGameEnd();
    // The checkout hint of the current "01" dart: true and the darts when there is one.
    bool FinishHint(CheckoutResult* out) const;
    // The CPU's aim point for the current dart; sets m_powerLevel.
    void ChooseCpuThrow(float* x, float* y);

    int32_t StartScore() const { return m_startScore; }
    int32_t Remainder(int32_t player) const;
    int32_t InningPoints(int32_t player, int32_t inning) const;
    DartsGameResult GetResult() const;
    bool IsAgainstOpponent() const { return m_solo == 0; }
    int32_t CricketTargetIndex(int32_t number) const;

    // ---- settings
    int32_t m_gameType = kGameZeroOne;
    int32_t m_zeroOneVariant = 0;
    int32_t m_cricketVariant = 0;
    int32_t m_solo = 1;
    int32_t m_twoPlayer = 0;
    int32_t m_storyResult = 0;
    int32_t m_opponent = -1;
    int32_t m_inningScroll = 0;
    int32_t m_hactIndex = kNoHact;
    int32_t m_startScore = 0;

    // ---- turn state
    int32_t m_gameWon = 0;
    int32_t m_inningChanged = 0;
    int32_t m_turnChanged = 0;
    DartsThrow m_throws[2][kMaxInnings][3];
    int32_t m_dart = 0;
    int32_t m_inning = 0;
    int32_t m_innings = 5;
    int32_t m_player = 0;
    int32_t m_players = 2;
    int32_t m_hactPending[2] = {1, 1};
    int32_t m_inningScores[2][kMaxInnings] = {};
    int32_t m_marks[2][kCricketTargets] = {};
    int32_t m_targets[kCricketTargets] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t m_hidden[kCricketTargets] = {};
    int32_t m_award = -1;
    int32_t m_standing = 2;
    int32_t m_scores[2] = {};
    float m_stats[2] = {};
    int32_t m_awardCounts[2][kDartsAwardKinds] = {};
    int32_t m_bulls[2] = {};
    int32_t m_rouletteKind = 0;
    int32_t m_prize = 0;
    int32_t m_finishInning = -1;
    uint32_t m_lastHitCue = 0;
    int32_t m_turnRecorded = 0;  // the end-of-turn records are written at most once a game

    // ---- aim state of the current dart
    float m_swayCentre[4] = {};
    float m_aimPoint[4] = {};
    float m_landing[4] = {};
    float m_cpuTarget[4] = {};
    int32_t m_powerLevel = 1;

    // ---- what the rules tell (any may be null)
    MGDartsCse* m_screen = nullptr;
    MGDartsCseCommon* m_common = nullptr;
    MGDartsSound* m_sound = nullptr;
    DartsLedBoard* m_scoreboard = nullptr;
    CMtRandom* m_random = nullptr;  // the game's shared generator (an own one when there is none)

protected:
    uint32_t NextMt();
    void PlayCue(uint32_t cue);
    // The darts records at the end of a turn of the player who just threw.
    void RecordTurnEnd(int32_t player);

private:
    void ScoreZeroOne(DartsThrow& t);
    void ScoreCricket(DartsThrow& t);
    void ScoreCountUp(DartsThrow& t);
    void ScoreBullHunter(DartsThrow& t);
    void StoreThrow(const DartsThrow& t);
    int32_t ChooseCricketCode();
    int32_t ChooseHiddenRandomCode();
    CMtRandom* m_ownRandom = nullptr;
};

}  // namespace MGDarts
