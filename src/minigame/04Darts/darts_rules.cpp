/*
 * Runs a darts game for one or two players: it scores landed darts by game type, moves the turn
 * on, writes story flags and records at the end, and picks the throws of a CPU in player slot 1.
 * SetupGame resets the state and has to come first. After that a dart goes through ScoreDart and
 * then AdvanceTurn, which acts on the m_dart and m_gameWon left by the scoring. Zero-one and
 * count-up scores are summed afresh from the m_throws table, while cricket and bull hunter keep
 * running counts.
 */
#include "src/minigame/04Darts/darts_rules.h"

#include <algorithm>

#include "engine/base/angle.h"
#include "src/minigame/04Darts/darts_cse_common.h"
#include "src/minigame/04Darts/darts_led.h"
#include "src/minigame/04Darts/darts_sound.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/darts_records.h"
#include "src/wanderer/random15.h"

namespace MGDarts {

// The row is the opponent number; ChooseCpuThrow uses row 0 for a number outside the table.
const DartsCpuParams kDartsCpuParams[kCpuOpponents] = {
    {0.6f, 0.08f, 0.4f, 0.4f},  {0.8f, 0.03f, 0.15f, 0.15f}, {1.0f, 0.02f, 0.05f, 0.05f},
    {0.6f, 0.1f, 0.45f, 0.45f}, {0.8f, 0.05f, 0.33f, 0.33f}, {1.0f, 0.02f, 0.05f, 0.05f},
    {0.3f, 0.08f, 0.25f, 0.25f}, {0.2f, 0.05f, 0.65f, 0.15f}, {0.6f, 0.1f, 0.4f, 0.4f},
    {0.3f, 0.08f, 0.2f, 0.5f},  {0.5f, 0.04f, 0.4f, 0.25f},  {0.4f, 0.06f, 0.2f, 0.3f},
    {0.3f, 0.07f, 0.15f, 0.5f},
};

namespace {

// Count-up weights of opponents 0-2 (percent) for triple 14 to triple 20.
constexpr int32_t kCountUpWeights[3][7] = {
    {10, 10, 15, 15, 15, 15, 20}, {0, 0, 10, 25, 30, 25, 10}, {0, 0, 0, 25, 30, 30, 15}};

// The story flags a finished game writes.
constexpr int32_t kFlagStoryCountUp = 1357;
constexpr int32_t kFlagStory701 = 1358;
constexpr int32_t kFlagStory901 = 1389;
constexpr int32_t kFlagStoryPassed = 1393;
constexpr int32_t kFlagStoryFailed = 1394;
constexpr int32_t kFlagResultPending = 105;
constexpr int32_t kFlagResultWon = 104;
constexpr int32_t kFlagResultLevel = 106;

// kInv15 scales a 15-bit draw to the range 0 to 1 with both ends included; kInv32 scales a 32-bit
// draw to a double below 1.
constexpr float kInv15 = 1.0f / 32767.0f;
constexpr double kInv32 = 1.0 / 4294967296.0;

int32_t Points(const DartsThrow& t) { return t.number * t.multiplier; }
// Codes are zero-based board numbers, so 20 becomes 19, and the bull has a code of its own.
// AimOfCode is the way back.
int32_t CodeOf(int32_t number) { return number == kBullNumber ? kCricketBullCode : number - 1; }
bool Open(int32_t marks) { return marks < 3; }

struct CpuAim {
    int32_t number;
    int32_t multiplier;
};
constexpr CpuAim kTriple20 = {20, 3};
// Code 19 gives triple 20. The bull has no triple, so its code aims at the double, and so does a
// code outside 0 to 19.
CpuAim AimOfCode(int32_t code) {
    if (code == kCricketBullCode || code < 0 || code > 19) return {kBullNumber, 2};
    return {code + 1, 3};
}

}  // namespace

int32_t DartsRuleIndex(int32_t gameType, int32_t cricketVariant) { return GetDartsModeIndex(gameType, cricketVariant); }

DartsGameRules::DartsGameRules() { m_standing = 0; }

DartsGameRules::~DartsGameRules() { delete m_ownRandom; }

// The generator is chosen on first use and then kept. The global one is borrowed; m_ownRandom is
// created only when there is no global one, and it alone is deleted by the destructor.
uint32_t DartsGameRules::NextMt() {
    if (m_random == nullptr) m_random = g_pMtRandom;
    if (m_random == nullptr) {
        m_ownRandom = new CMtRandom();
        m_random = m_ownRandom;
    }
    return m_random->Next();
}

void DartsGameRules::PlayCue(uint32_t cue) {
    if (m_sound != nullptr && cue != 0) m_sound->PlayCue(cue);
}

void DartsGameRules::SetupGame(int32_t gameType, int32_t zeroOneVariant, int32_t cricketVariant, int32_t solo,
                               int32_t opponent) {
    // Shoot-out is stored as count-up, so it takes the count-up scoring and the three innings of
    // the default case below.
    m_gameType = gameType == kGameShootOut ? kGameCountUp : gameType;
    m_zeroOneVariant = zeroOneVariant < 0 || zeroOneVariant > 5 ? 0 : zeroOneVariant;
    m_cricketVariant = cricketVariant < 0 || cricketVariant > 2 ? 0 : cricketVariant;
    m_solo = solo != 0 ? 1 : 0;
    m_opponent = opponent;
    m_players = m_solo != 0 ? 1 : 2;
    switch (m_gameType) {
    case kGameZeroOne: m_innings = kZeroOneInnings[m_zeroOneVariant]; break;
    case kGameCricket: m_innings = 5; break;
    case kGameBullHunter: m_innings = kBullHunterInnings; break;
    default: m_innings = 3; break;
    }
    // Zero-one counts down from its start score, the other games count up from 0.
    m_startScore = m_gameType == kGameZeroOne ? kZeroOneStartScores[m_zeroOneVariant] : 0;
    for (auto& player : m_throws)
        for (auto& inning : player)
            for (auto& t : inning) t = DartsThrow{};
    for (int32_t p = 0; p < 2; ++p) {
        m_scores[p] = m_startScore;
        m_stats[p] = 0.0f;
        m_bulls[p] = 0;
        for (int32_t& s : m_inningScores[p]) s = 0;
        for (int32_t& m : m_marks[p]) m = 0;
        for (int32_t& a : m_awardCounts[p]) a = 0;
    }
    m_dart = m_inning = m_player = 0;
    m_gameWon = m_inningChanged = m_turnChanged = 0;
    m_standing = 0;
    // -1 stands for "not finished", which RecordGameEnd tells apart from a finish in inning 0.
    m_finishInning = -1;
    m_turnRecorded = 0;
}

// Fills m_targets with codes, not board numbers, for the variant that SetupGame stored. Slot 6 is
// the bull in variants 0 and 1, but in the hidden variant it can hold any drawn number.
void DartsGameRules::DrawCricketTargets() {
    for (int32_t& h : m_hidden) h = 0;
    if (m_cricketVariant == 0) {
        for (int32_t i = 0; i < kCricketTargets; ++i) m_targets[i] = kCricketStandardTargets[i];
        return;
    }
    // Numbers 5 to 20 (and the bull for the hidden variant), each position swapped in turn with a drawn one.
    const bool hidden = m_cricketVariant == 2;
    int32_t values[17];
    // Without the hidden variant the bull at index 16 stays out of the shuffle, because it is put
    // into slot 6 by hand below.
    const int32_t count = hidden ? 17 : 16;
    for (int32_t i = 0; i < 16; ++i) values[i] = 5 + i;
    values[16] = kBullNumber;
    for (int32_t i = 0; i < count; ++i) std::swap(values[i], values[NextMt() % uint32_t(count)]);
    if (hidden) {
        for (int32_t i = 0; i < kCricketTargets; ++i) {
            m_targets[i] = CodeOf(values[i]);
            m_hidden[i] = 1;
        }
        return;
    }
    // Ascending order puts the highest number in slot 5, which ChooseCricketCode relies on when it
    // searches from slot 5 down. A draw of 18, 7, 12, 20, 5, 9 becomes 5, 7, 9, 12, 18, 20 and is
    // stored as codes 4, 6, 8, 11, 17, 19.
    std::sort(values, values + 6);
    for (int32_t i = 0; i < 6; ++i) m_targets[i] = CodeOf(values[i]);
    m_targets[6] = kCricketBullCode;
}

int32_t DartsGameRules::CricketTargetIndex(int32_t number) const {
    if (number <= 0) return -1;
    const int32_t code = CodeOf(number);
    for (int32_t i = 0; i < kCricketTargets; ++i)
        if (m_targets[i] == code) return i;
    return -1;
}

int32_t DartsGameRules::InningPoints(int32_t player, int32_t inning) const {
    if (player < 0 || player > 1 || inning < 0 || inning >= kMaxInnings) return 0;
    int32_t sum = 0;
    for (const DartsThrow& t : m_throws[player][inning]) sum += Points(t);
    return sum;
}

// Works from the stored throws and not from m_scores, so erasing an inning gives its points back.
// With a start score of 701 and innings of 60 and 45 the result is 596; a negative result means a
// bust.
int32_t DartsGameRules::Remainder(int32_t player) const {
    int32_t rest = m_startScore;
    const int32_t last = std::min(m_inning, kMaxInnings - 1);
    for (int32_t i = 0; i <= last; ++i) rest -= InningPoints(player, i);
    return rest;
}

void DartsGameRules::StoreThrow(const DartsThrow& t) {
    // Only the inning tables' 20 innings are kept; later innings (bull hunter alone plays them) keep none.
    if (m_inning >= 0 && m_inning < kMaxInnings && m_dart >= 0 && m_dart < 3) m_throws[m_player][m_inning][m_dart] = t;
}

DartsThrow DartsGameRules::ScoreDart(const DartsThrow& landed) {
    DartsThrow t = landed;
    // ScoreCricket overwrites t.multiplier with the marks it counted, so the ring that was really
    // hit is saved here for the hit cue.
    const int32_t own = t.multiplier;
    switch (m_gameType) {
    case kGameZeroOne: ScoreZeroOne(t); break;
    case kGameCricket: ScoreCricket(t); break;
    case kGameBullHunter: ScoreBullHunter(t); break;
    default: ScoreCountUp(t); break;
    }
    m_lastHitCue = DartHitCue(m_gameType, t, own);
    PlayCue(m_lastHitCue);
    // Outside cricket and bull hunter the good voice needs 11 points: a triple 4 (12) gets it, a
    // triple 3 (9) does not. The landed dart is used because t may have been changed by the
    // scoring.
    int32_t voice = kVoicePlainDart;
    if (m_gameType == kGameCricket)
        voice = t.counted != 0 ? kVoiceGoodDart : kVoicePlainDart;
    else if (m_gameType != kGameBullHunter)
        voice = landed.number * landed.multiplier >= 11 ? kVoiceGoodDart : kVoicePlainDart;
    if (m_sound != nullptr) m_sound->PlayVoice(voice, m_player == 0 ? 0 : 1, m_opponent, m_twoPlayer);
    // m_dart is still the index of the dart just scored, so the first dart leaves 2. A bust has
    // set it to 2 and shows none left.
    if (m_screen != nullptr) m_screen->SetDartsLeft(m_player, 2 - m_dart);
    if (!m_solo) {
        // In a solo game this is skipped and m_standing keeps the 0 from SetupGame.
        UpdateStandings();
        if (m_screen != nullptr && m_gameType != kGameBullHunter) m_screen->ShowLeaderMark(&m_standing, 1);
    }
    if (m_scoreboard != nullptr) {
        static constexpr int32_t kDisplayKinds[5] = {1, 2, 0, 0, 4};
        if (m_gameType == kGameCricket)
            m_scoreboard->ShowCricketBoard(m_player, m_marks, m_targets, m_hidden, kCricketTargets);
        m_scoreboard->ShowDart(kDisplayKinds[m_gameType], t);
    }
    return t;
}

void DartsGameRules::ScoreZeroOne(DartsThrow& t) {
    const int32_t p = m_player;
    StoreThrow(t);
    // The dart is stored first so that Remainder includes it. With 40 left, a triple 20 gives -20
    // and is a bust.
    const bool bust = Remainder(p) < 0;
    const bool tracked = m_inning >= 0 && m_inning < kMaxInnings;
    if (bust) {
        if (tracked) {
            // The whole inning is erased, not just this dart, which returns the player to the
            // score at the start of the turn. The -1 marks the inning as bust, and UpdateTurnStats
            // skips it.
            for (DartsThrow& d : m_throws[p][m_inning]) d = DartsThrow{};
            m_inningScores[p][m_inning] = -1;
        }
        if (m_common != nullptr) m_common->PlayPopup(8, 0);
        PlayCue(kCueBust);
        if (m_sound != nullptr) m_sound->PlayResultVoice(kResultVoiceBust, p, m_solo, m_twoPlayer, m_opponent);
        if (m_scoreboard != nullptr) m_scoreboard->ShowPage(3);
        m_dart = 2;  // the turn ends with this dart
    } else if (tracked) {
        m_inningScores[p][m_inning] = InningPoints(p, m_inning);
    }
    // Computed again because a bust has just changed the stored throws.
    const int32_t rest = Remainder(p);
    m_scores[p] = rest;
    if (m_screen != nullptr) {
        m_screen->HideFinishHint();
        m_screen->ShowDartHit(m_dart, t.multiplier, t.number);
        m_screen->SetInningScore(p, m_inning - m_inningScroll, bust ? -1 : (tracked ? m_inningScores[p][m_inning] : 0));
        m_screen->SetScore(p, rest);
    }
    // Reaching exactly 0 wins with any ring; no closing double is asked for.
    if (rest == 0) {
        m_gameWon = 1;
        m_finishInning = m_inning;
        if (m_sound != nullptr) m_sound->PlayResultVoice(kResultVoiceFinish, p, m_solo, m_twoPlayer, m_opponent);
    }
}

void DartsGameRules::ScoreCricket(DartsThrow& t) {
    const int32_t p = m_player;
    const int32_t q = 1 - p;
    const int32_t own = t.multiplier;
    const int32_t k = CricketTargetIndex(t.number);
    int32_t counted = 0;
    bool capped = false;
    if (k >= 0 && own > 0) {
        int32_t add = own;
        if (m_cricketVariant == 2 && m_hidden[k] != 0) {
            ++add;  // the first hit of a hidden target counts one mark more
            m_hidden[k] = 0;
            PlayCue(kCueHiddenReveal);
        }
        const int32_t old = m_marks[p][k];
        const bool opponentClosed = !m_solo && !Open(m_marks[q][k]);
        // A dart counts while the player's own target is open or, with two players, while the
        // opponent's is. A closed target in a solo game still scores points below but is not
        // flagged as counted.
        t.counted = Open(old) || (!m_solo && !opponentClosed) ? 1 : 0;
        counted = add;
        const int32_t marks = old + add;
        // Marks beyond three turn into points. With 2 marks held, a triple 20 makes 5, and the 2
        // surplus marks bring 40 points. If the opponent has closed the number, nothing is scored
        // and just the 1 mark still needed is counted.
        if (marks > 3) {
            const int32_t value = t.number == kBullNumber ? 25 : t.number;
            if (opponentClosed) {
                counted = std::max(3 - old, 0);
            } else if (!m_solo && m_scores[p] - m_scores[q] >= kCricketLeadCap) {
                // A player already ahead by the cap closes targets but gains no points, and the
                // surplus marks are dropped from the count as well. Solo games have no cap.
                capped = true;
                counted = std::max(3 - old, 0);
            } else {
                m_scores[p] += (marks - 3) * value;
            }
        }
        // Holding the marks at 3 lets the sum at the end of this method serve as the test for a
        // full board: surplus on one target cannot make up for an open one.
        m_marks[p][k] = std::min(marks, 3);
    }
    // From here the throw carries counted marks in place of the ring, and this is what gets
    // stored. UpdateTurnStats sums these values, so InningPoints would not give the cricket score.
    t.multiplier = counted;
    StoreThrow(t);
    if (m_screen != nullptr) {
        m_screen->ShowDartHit(m_dart, own, t.number);
        if (capped) m_screen->ShowCricketBanner();
    }
    if (capped) PlayCue(kCueLeadCap);
    // A target is dimmed once it can bring nothing more, which with two players takes both sides
    // closing it.
    if (k >= 0 && !Open(m_marks[p][k]) && (m_solo || !Open(m_marks[q][k])) && m_screen != nullptr)
        m_screen->DimCricketTarget(k);
    if (m_screen != nullptr) {
        m_screen->ShowCricketThrow(p, m_dart, &t, counted);
        m_screen->SetScore(p, m_scores[p]);
    }
    int32_t total = 0;
    for (int32_t m : m_marks[p]) total += m;
    if (total >= 3 * kCricketTargets) {
        if (m_solo) {
            m_gameWon = 1;
        } else {
            // ScoreDart refreshes the standing after this method returns, so without this call
            // m_standing would not yet include the points of this dart.
            UpdateStandings();
            if (m_standing == p) m_gameWon = 1;  // a level score does not win
        }
    }
}

void DartsGameRules::ScoreCountUp(DartsThrow& t) {
    const int32_t p = m_player;
    StoreThrow(t);
    int32_t total = 0;
    for (int32_t i = 0; i <= std::min(m_inning, kMaxInnings - 1); ++i) total += InningPoints(p, i);
    m_scores[p] = total;
    if (m_screen != nullptr) {
        m_screen->ShowDartHit(m_dart, t.multiplier, t.number);
        m_screen->SetInningScore(p, m_inning, InningPoints(p, m_inning));
        m_screen->SetScore(p, total);
    }
}

// The score is the number of bulls hit, not points, and the throw is not entered in m_throws. The
// game ends on a miss or when the count reaches kBullHunterCap.
void DartsGameRules::ScoreBullHunter(DartsThrow& t) {
    const int32_t p = m_player;
    if (t.isBull == 0) {
        m_gameWon = 1;  // the first dart off the bull ends the game
    } else {
        if (m_bulls[p] < kBullHunterCap) ++m_bulls[p];
        if (m_bulls[p] >= kBullHunterCap) m_gameWon = 1;
        m_scores[p] = m_bulls[p];
        if (m_screen != nullptr) m_screen->SetScore(p, m_bulls[p]);
    }
    if (m_screen != nullptr) m_screen->ShowDartHit(m_dart, t.multiplier, t.number);
}

TurnStep DartsGameRules::AdvanceTurn() {
    const int32_t p = m_player;
    // Tested before the dart count, so a win with the first or second dart ends the game at once.
    // Player and inning stay as they are, still naming the turn that won.
    if (m_gameWon != 0) {
        UpdateTurnStats(p);
        RecordTurnEnd(p);
        return TurnStep::kGameOver;
    }
    if (m_dart < 2) {
        ++m_dart;
        return TurnStep::kNextDart;
    }
    // The statistics must be updated before RecordTurnEnd, which writes m_stats to the records,
    // and before m_inning moves on, since the averages divide by m_inning + 1.
    UpdateTurnStats(p);
    RecordTurnEnd(p);
    m_dart = 0;
    m_turnChanged = 1;
    if (m_screen != nullptr) m_screen->ResetDartHits();
    // The inning moves on after the last player's turn. With two players, player 0's third dart
    // leads to player 1 in the same inning, and player 1's third dart leads to player 0 in the
    // next.
    if (++m_player >= m_players) {
        m_player = 0;
        ++m_inning;
        if (m_inning >= m_innings) return TurnStep::kGameOver;
        m_inningChanged = 1;
        if (m_screen != nullptr) {
            for (int32_t q = 0; q < m_players; ++q) {
                m_screen->SetDartsLeft(q, 3);
                m_screen->SetInning(q, m_inning + 1, m_innings);
            }
            m_screen->ClearCricketThrows();
        }
    }
    return TurnStep::kChanged;
}

// Sets m_standing to the leading player's slot, or 2 when the scores are level; in zero-one the
// lower score leads. m_rouletteKind changes only while player 0 leads and otherwise keeps its last
// value.
void DartsGameRules::UpdateStandings() {
    const int32_t s0 = m_scores[0], s1 = m_scores[1];
    if (m_gameType == kGameZeroOne) {
        m_standing = s0 < s1 ? 0 : s1 < s0 ? 1 : 2;
        if (m_standing == 0) m_rouletteKind = m_inning >= m_innings ? 2 : s0 + 100 < s1 ? 1 : 0;
        return;
    }
    m_standing = s0 > s1 ? 0 : s1 > s0 ? 1 : 2;
    if (m_standing != 0) return;
    if (m_gameType == kGameCricket) {
        int32_t marks = 0;
        for (int32_t m : m_marks[0]) marks += m;
        // A lead above 100 gives 1. Below that the choice depends on player 0's marks: more than
        // 20 give 0, fewer give 2.
        m_rouletteKind = s1 + 100 < s0 ? 1 : marks > 20 ? 0 : 2;
    } else {
        const int32_t margin = s0 - s1;
        // A margin of 250 gives 1, 150 gives 0 and 60 gives 2; exactly 200 and exactly 100 fall to
        // the lower step.
        m_rouletteKind = margin > 200 ? 1 : margin > 100 ? 0 : 2;
    }
}

void DartsGameRules::UpdateTurnStats(int32_t player) {
    if (player < 0 || player > 1) return;
    const int32_t last = std::min(m_inning, kMaxInnings - 1);
    if (m_gameType == kGameZeroOne) {
        // Points per inning, counted until the running total first reaches 80 percent of the start score.
        const int32_t mark = m_startScore * 80 / 100;
        int32_t total = 0, innings = 0;
        for (int32_t i = 0; i <= last; ++i) {
            const int32_t score = m_inningScores[player][i];
            // A bust inning adds neither points nor an inning, so it does not lower the average.
            if (score < 0) continue;
            // The inning that crosses the mark is still counted and the next one stops the loop.
            // With a start score of 701 the mark is 560: innings of 180, 180, 180 and 100 give 640
            // over 4 innings, an average of 160.
            if (total >= mark && total + score >= mark) break;
            total += score;
            ++innings;
        }
        m_stats[player] = innings > 0 ? float(total) / float(innings) : 0.0f;
    } else if (m_gameType == kGameCricket) {
        int32_t marks = 0;
        for (int32_t i = 0; i <= last; ++i)
            for (const DartsThrow& t : m_throws[player][i]) marks += t.multiplier;
        m_stats[player] = float(marks) / float(m_inning + 1);
    } else if (m_gameType == kGameCountUp) {
        int32_t points = 0;
        for (int32_t i = 0; i <= last; ++i) points += InningPoints(player, i);
        m_stats[player] = float(points) / float(m_inning + 1);
    }
}

// Adds a game to the records as soon as it is nearly decided, not at its end. m_turnRecorded
// limits this to once per game, and solo games are left out.
void DartsGameRules::RecordTurnEnd(int32_t player) {
    if (m_solo != 0 || m_turnRecorded != 0) return;
    if (m_gameType == kGameZeroOne) {
        // For 701 the limit is 140, so a remainder of 139 or less is recorded.
        if (Remainder(player) < int32_t(float(m_startScore) * 0.2f)) {
            DartsRecordsAddAverage(0, m_stats[0]);
            DartsRecordsAddGame(0);
            m_turnRecorded = 1;
        }
    } else if (m_gameType == kGameCricket && m_cricketVariant == 0) {
        int32_t closed = 0;
        for (int32_t m : m_marks[player]) closed += m >= 3 ? 1 : 0;
        // Six closed targets are enough; the last one may still be open.
        if (closed >= 6) {
            DartsRecordsAddAverage(1, m_stats[0]);
            DartsRecordsAddGame(1);
            m_turnRecorded = 1;
        }
    }
}

void DartsGameRules::RecordGameEnd() {
    auto passOrFail = [](bool passed) {
        CScenarioState::SetNamedFlag(kFlagStoryPassed, passed ? 1 : 0);
        CScenarioState::SetNamedFlag(kFlagStoryFailed, passed ? 0 : 1);
    };
    if (CScenarioState::TestNamedFlag(kFlagStoryCountUp, 1) != 0) passOrFail(m_scores[0] >= 250);
    // Either flag asks for a finish within six innings, as m_finishInning counts from 0. A game
    // that ran out of innings has m_gameWon at 0 and fails.
    if (CScenarioState::TestNamedFlag(kFlagStory701, 1) != 0 || CScenarioState::TestNamedFlag(kFlagStory901, 1) != 0)
        passOrFail(m_gameWon != 0 && m_finishInning >= 0 && m_finishInning <= 5);
    // Cleared before the result is written, because a loss (standing 1) sets this same flag again
    // through kByStanding. Clearing it afterwards would wipe out the loss.
    CScenarioState::SetNamedFlag(kFlagResultPending, 0);
    if (m_storyResult != 0) {
        static constexpr int32_t kByStanding[3] = {kFlagResultWon, kFlagResultPending, kFlagResultLevel};
        CScenarioState::SetNamedFlag(kByStanding[m_standing >= 0 && m_standing <= 2 ? m_standing : 2], 1);
    }
    DartsRecordsMarkPlayed();
    if (m_gameType == kGameCountUp) DartsRecordsSetBest(m_scores[0]);
    if (m_gameType != kGameBullHunter && m_opponent >= 0 && m_opponent <= 5 && m_standing == 0)
        DartsRecordsSetBeaten(DartsRuleIndex(m_gameType, m_cricketVariant), m_opponent);
}

bool DartsGameRules::FinishHint(CheckoutResult* out) const {
    if (m_gameType != kGameZeroOne) return false;
    const int32_t rest = Remainder(m_player);
    // 180 is the most three darts can score, so a higher remainder is turned down without a
    // search. The search gets the darts left in the turn: with m_dart at 1 these are 2.
    return rest <= 180 && ComputeCheckout(rest, 3 - m_dart, out);
}

DartsGameResult DartsGameRules::GetResult() const {
    DartsGameResult r;
    r.winner = m_standing;
    for (int32_t p = 0; p < 2; ++p) {
        r.score[p] = m_scores[p];
        r.rating[p] = m_stats[p];
        for (int32_t a = 0; a < kDartsAwardKinds; ++a) r.awards[p][a] = m_awardCounts[p][a];
    }
    return r;
}

// ---- the CPU opponent (player slot 1)

int32_t DartsGameRules::ChooseHiddenRandomCode() {
    // Indexed by code. Numbers that were hit without being a target are marked too, so the choice
    // moves on to numbers nobody has tried.
    bool hit[21] = {};
    auto mark = [&](int32_t player, int32_t lastInning) {
        for (int32_t i = 0; i <= std::min(lastInning, kMaxInnings - 1); ++i)
            for (const DartsThrow& t : m_throws[player][i])
                if (t.number > 0) hit[CodeOf(t.number)] = true;
    };
    mark(0, m_inning);
    // The CPU throws second, so player 0's current inning is complete while its own is still
    // running and is left out. In inning 0 the limit is -1 and nothing is marked for it.
    mark(1, m_inning - 1);
    int32_t open[21];
    int32_t count = 0;
    for (int32_t c = 0; c <= kCricketBullCode; ++c)
        if (!hit[c]) open[count++] = c;
    // Every code hit already: nothing to choose from, so the bull.
    if (count == 0) return kCricketBullCode;
    return open[Random15() % count];
}

int32_t DartsGameRules::ChooseCricketCode() {
    const int32_t* own = m_marks[1];
    const int32_t* opp = m_marks[0];
    const int32_t lead = m_scores[1] - m_scores[0];
    const bool last = m_inning == m_innings - 1;
    // either finds a target that still matters to one of the sides; scoring finds one the CPU has
    // closed and player 0 has not, where further hits bring points.
    auto either = [&](int32_t s) { return Open(own[s]) || Open(opp[s]); };
    auto scoring = [&](int32_t s) { return !Open(own[s]) && Open(opp[s]); };
    if (m_cricketVariant == 0) {
        // Slots by number: 15 is slot 0, 20 slot 5, the bull slot 6.
        static constexpr int32_t kHigh[4] = {5, 4, 3, 2};
        int32_t slot = 0;
        // At the lead cap more points are refused, so the CPU looks for targets it still has to
        // close, from 20 down to 17, then the bull, then 16. With nothing left it takes 15.
        if (lead >= kCricketLeadCap) {
            slot = 0;
            bool found = false;
            for (int32_t s : kHigh)
                if (Open(own[s])) { slot = s; found = true; break; }
            if (!found) slot = Open(own[6]) ? 6 : Open(own[1]) ? 1 : 0;
        } else if (last) {
            // In the last inning closing no longer helps by itself, so targets that bring points
            // come first.
            bool found = false;
            for (int32_t s : kHigh)
                if (scoring(s)) { slot = s; found = true; break; }
            if (!found) slot = scoring(6) ? 6 : scoring(1) ? 1 : 0;
        } else {
            static constexpr int32_t kOrder[6] = {5, 4, 3, 2, 6, 1};
            slot = 0;
            for (int32_t s : kOrder)
                if (either(s)) { slot = s; break; }
        }
        return kCricketStandardTargets[slot];
    }
    if (m_cricketVariant == 1) {
        // With drawn numbers the bull is tried before the others, unlike the standard order; slot
        // 0, the lowest number, is what remains when nothing fits.
        int32_t slot = -1;
        if (lead >= kCricketLeadCap) {
            if (Open(own[6])) slot = 6;
            for (int32_t s = 5; slot < 0 && s >= 2; --s)
                if (Open(own[s])) slot = s;
            if (slot < 0) slot = !Open(own[1]) ? 0 : 1;
        } else if (last) {
            if (scoring(6)) slot = 6;
            for (int32_t s = 5; slot < 0 && s >= 2; --s)
                if (scoring(s)) slot = s;
            if (slot < 0) slot = !Open(opp[1]) || Open(own[1]) ? 0 : 1;
        } else {
            if (either(6)) slot = 6;
            for (int32_t s = 5; slot < 0 && s >= 1; --s)
                if (either(s)) slot = s;
            if (slot < 0) slot = 0;
        }
        return m_targets[slot];
    }
    // Hidden numbers: the rules look only at revealed targets.
    auto revealed = [&](int32_t s) { return m_hidden[s] == 0; };
    // -1 means no revealed target fits. It stays so in the first inning, where the search is
    // skipped, and the CPU then tries a number not hit so far.
    int32_t slot = -1;
    if (m_inning != 0) {
        if (lead >= 100) {
            if (revealed(6) && Open(own[6])) slot = 6;
            for (int32_t s = 5; slot < 0 && s >= 0; --s)
                if (revealed(s) && Open(own[s])) slot = s;
        } else if (last) {
            if (revealed(6) && scoring(6)) slot = 6;
            for (int32_t s = 5; slot < 0 && s >= 0; --s)
                if (revealed(s) && scoring(s)) slot = s;
        } else {
            if (revealed(6) && either(6)) slot = 6;
            for (int32_t s = 5; slot < 0 && s >= 0; --s)
                if (revealed(s) && either(s)) slot = s;
        }
    }
    return slot >= 0 ? m_targets[slot] : ChooseHiddenRandomCode();
}

void DartsGameRules::ChooseCpuThrow(float* x, float* y) {
    const DartsCpuParams& cpu = kDartsCpuParams[m_opponent >= 0 && m_opponent < kCpuOpponents ? m_opponent : 0];
    CpuAim aim = kTriple20;
    switch (m_gameType) {
    case kGameZeroOne:
        // A higher skill makes a planned finish more likely. If the draw fails or no checkout
        // exists, the aim stays on triple 20. Just the first dart of the route is used, since the
        // route is computed again for the next dart.
        if (float(Random15()) * kInv15 <= cpu.skill) {
            CheckoutResult r;
            if (ComputeCheckout(Remainder(1), 3 - m_dart, &r)) aim = {r.darts[0].number, r.darts[0].multiplier};
        }
        break;
    case kGameCricket:
        if (float(Random15()) * kInv15 > cpu.skill) {
            // The fallback: a random open standard number and a random ring.
            int32_t slots[kCricketTargets];
            int32_t count = 0;
            for (int32_t s = 0; s < kCricketTargets; ++s)
                if (Open(m_marks[0][s]) || Open(m_marks[1][s])) slots[count++] = s;
            // With nothing open the slot is 6, the bull. Otherwise slot 2 with ring 2 becomes
            // double 17; the bull ignores the ring.
            const int32_t slot = count > 0 ? slots[Random15() % count] : 6;
            const int32_t ring = Random15() % 3 + 1;
            aim = slot == 6 ? CpuAim{kBullNumber, 2} : CpuAim{15 + slot, ring};
        } else {
            aim = AimOfCode(ChooseCricketCode());
        }
        break;
    default: {
        // The value is dropped, but the draw moves the generator on, so removing it would change
        // the draws that follow.
        NextMt();  // the skill draw, which count-up does not use
        if (m_opponent >= 0 && m_opponent <= 2) {
            // The draw of 1 to 100 is reduced by each weight until it falls below one. For
            // opponent 1, 25 passes the zero weights, drops to 15 after the weight 10 and is below
            // the next 25, which gives triple 17. Opponents above 2 stay on triple 20.
            int32_t v = int32_t(NextMt() % 100u) + 1;
            for (int32_t i = 0; i < 7; ++i) {
                if (v < kCountUpWeights[m_opponent][i]) {
                    aim = {14 + i, 3};
                    break;
                }
                v -= kCountUpWeights[m_opponent][i];
            }
        }
        break;
    }
    }
    AimPointOf(aim.number, aim.multiplier, x, y);
    // A full turn is 65536 units, so cutting the draw to 16 bits gives a direction anywhere on the
    // circle.
    const int32_t angle = int32_t(uint16_t(NextMt() * 2u));
    // The distance is even along the radius and not over the area, so throws gather near the aim
    // point; cpu.scatter is the largest miss.
    const float distance = float(double(NextMt()) * kInv32) * cpu.scatter;
    *x += distance * vqd::angle16_sin(angle);
    *y += distance * vqd::angle16_cos(angle);
    const float u = float(double(NextMt()) * kInv32);
    // One draw decides both ends of the range. With both chances at 0.25, a value below 0.25 gives
    // level 0, one above 0.75 gives level 2 and the rest give 1.
    m_powerLevel = u < cpu.weakChance ? 0 : u > 1.0f - cpu.strongChance ? 2 : 1;
}

}  // namespace MGDarts
