// The score screens of the two three-hole matches (the versus against a hostess and the two-player match)
// and of the nearest-pin challenge: what each shows is worked out from the score record into a small
// description, then drawn on the score layout. Each screen keeps no state of its own.
#pragma once

#include <cstddef>
#include <cstdint>

class CCSEObjAll;

namespace mng_golf {

constexpr size_t kGolfMatchNameBytes = 260;

// What the screens read of the score record: hole cells by hole number 1-9 (nearest pin: points by shot
// 0-9), standing entries 0 (player, player one) and 1 (opponent), and the screen state.
struct GolfScoreView {
    CCSEObjAll* layout = nullptr;        // "pjs_mg_golf02"
    CCSEObjAll* resultLayout = nullptr;  // "pjs_win"
    int32_t lastHole = 0;
    int32_t holeScore[10] = {};
    int32_t opponentHoleScore[10] = {};
    int32_t total[2] = {};
    int32_t rank[2] = {};
    const char* playerName = "";
    int32_t opponentIndex = 0;
    int32_t menuOpen = 0;     // the card was opened from the in-round menu
    int32_t gameOver = 0;
    uint32_t currentHole = 0;  // the manager's hole
    // nearest-pin challenge
    float shotDistance[10] = {};
    int32_t lastShot = 100;
    uint32_t frameCount = 0;
    uint32_t displayedPoints = 0;
    int32_t gradeAnimState = 0;
    int32_t prizeItems[6] = {842, 83, 682, 680, 681, 11};
};

// Prompt-bar entries 1-6 a screen asks for, as bits 1 << entry, and the hole its hole panel shows (0: no
// panel); the score screens draw both with their shared bar and panel.
struct GolfScreenRequest {
    uint32_t promptEntries = 0;
    int32_t holePanel = 0;
    bool drawn = false;  // false: the score layout is missing or not built
};

// ---- match screens

// The hostess's name by index: 0-6 from the hostess name list, 7-9 the hostesses raised in the cabaret
// training; copied bounded into out.
void ResolveMatchHostessName(int32_t index, char* out, size_t size);

struct GolfMatchCard {
    int32_t columns = 0;  // holes shown, 0-3
    int32_t par[3] = {};
    int32_t parTotal = 0;
    int32_t player[3] = {};
    int32_t opponent[3] = {};
    int32_t playerTotal = 0;
    int32_t opponentTotal = 0;
};
GolfMatchCard BuildMatchCard(const GolfScoreView& v, bool versus);

struct GolfMatchStandings {
    int32_t playerRow = 1;       // 1 or 2; the opponent takes the other
    const char* rowRank[2] = {"1", "1"};
    int32_t playerTotal = 0;
    int32_t opponentTotal = 0;
};
GolfMatchStandings BuildMatchStandings(const GolfScoreView& v, bool versus);

// The versus result: the winner's badge (object 8) and the second-place badge (object 7) at the player's
// (A) and the hostess's (B) places, or the draw object of the result layout.
struct GolfVersusResult {
    int32_t objectAtA = -1;
    int32_t objectAtB = -1;
    bool draw = false;
};
GolfVersusResult BuildVersusResult(const GolfScoreView& v);
// The result-layout object of the two-player result: 2 a draw, 0 player one won, 1 player two won.
int32_t TwoPlayerResultObject(const GolfScoreView& v);

// A hole cell: "+%d" over par, "%d" under, "0" at par.
void FormatHoleCell(char* out, size_t size, int32_t score);
// A total: the string table's over- and under-par texts with the value, "0" at par.
void FormatTotalText(char* out, size_t size, int32_t total);

GolfScreenRequest DrawVersusCard(const GolfScoreView& v);
GolfScreenRequest DrawTwoPlayerCard(const GolfScoreView& v);
GolfScreenRequest DrawVersusHole(const GolfScoreView& v);
GolfScreenRequest DrawTwoPlayerHole(const GolfScoreView& v);
GolfScreenRequest DrawVersusResult(const GolfScoreView& v);
GolfScreenRequest DrawTwoPlayerResult(const GolfScoreView& v);

// ---- nearest-pin challenge

// The points of one shot: 300 holed (exactly 0.0), else 0 above 10, 30 above 8, 50 above 6, 70 above 4,
// 100 above 2, else 150.
int32_t ChallengeShotPoints(float distance);
// 0 while no shot is recorded (lastShot 50 or more), else the sum of the ten point words.
int32_t ChallengeTotal(const GolfScoreView& v);
// Grade 1-6 of a total, its wait on the result screen in frames and its two named flags.
struct GolfChallengeGrade {
    int32_t grade;
    uint32_t wait;
    int32_t flags[2];
};
GolfChallengeGrade ChallengeGradeOf(int32_t total);
// One frame of the result's count-up: the displayed total grows by an accelerating step, the grade
// animation is asked for once the count is done (after frame 30), and after the grade's wait the frame
// counter jumps to 1500 and the grade's flags are set. Runs while frameCount is below 1000.
void StepChallengeResult(GolfScoreView& v);
// The two digits of the next shot's number on the list: "01" before the first shot.
void NextShotDigits(int32_t lastShot, int32_t* tens, int32_t* ones);
// The distance row text of a shot: the string table's miss text beyond 10, else the distance (0.0 when
// holed) by the string table's distance text, which must take exactly one number (else the built-in "%.1f").
void FormatShotDistance(char* out, size_t size, float distance);

GolfScreenRequest DrawChallengeCard(const GolfScoreView& v);
GolfScreenRequest DrawChallengeResult(GolfScoreView& v);

}  // namespace mng_golf
