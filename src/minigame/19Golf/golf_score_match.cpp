// The match and nearest-pin screens of the score: the score record is handed to the match and challenge
// screens as a view, and the prompt bar and hole panel they ask for are drawn with the ones every score
// screen shares.
#include "src/cse/layout.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_match_screens.h"
#include "src/minigame/19Golf/golf_score.h"

namespace mng_golf {
namespace {

// Gathers the score record into a separate view for the screen functions. Changes a screen makes
// to the view's counters reach the score only through TakeChallengeState.
GolfScoreView ScoreView(const CGolfScore& s) {
    GolfScoreView v;
    v.layout = s.m_layout;
    v.resultLayout = s.m_resultLayout;
    v.lastHole = s.m_lastHole;
    for (int32_t i = 0; i < 10; ++i) {
        v.holeScore[i] = s.m_holeScore[i];
        v.opponentHoleScore[i] = s.m_opponentHoleScore[i];
        v.shotDistance[i] = s.m_shotDistance[i];
    }
    // Standing 0 is the player's and standing 1 the opponent's, so the view leaves out the other
    // seven rows.
    for (int32_t i = 0; i < 2; ++i) {
        v.total[i] = s.m_standings[i].total;
        v.rank[i] = s.m_standings[i].rank;
    }
    v.playerName = s.m_playerName;
    v.opponentIndex = s.m_opponentIndex;
    // Without a manager the menu counts as closed, and the current hole below becomes 0.
    v.menuOpen = s.m_manager != nullptr ? s.m_manager->m_menuOpen : 0;
    v.gameOver = s.IsGameOver() ? 1 : 0;
    v.currentHole = s.m_manager != nullptr ? s.m_manager->m_hole : 0;
    v.lastShot = s.m_lastShot;
    v.frameCount = s.m_frameCount;
    v.displayedPoints = s.m_displayedPoints;
    v.gradeAnimState = s.m_gradeAnimState;
    for (int32_t i = 0; i < 6; ++i) v.prizeItems[i] = s.m_prizeItems[i];
    return v;
}

// What the count-up and the result screen move on.
void TakeChallengeState(CGolfScore& s, const GolfScoreView& v) {
    // Just these three progress counters go back; edits to scores, totals or distances in the view
    // are dropped.
    s.m_frameCount = v.frameCount;
    s.m_displayedPoints = v.displayedPoints;
    s.m_gradeAnimState = v.gradeAnimState;
}

}  // namespace

// BeginScreen has to come first, because it hides everything and would undo what the screen shows.
// A request with drawn unset ends the frame before the panel and the prompt bar.
void CGolfScore::DrawMatchScreen(MatchScreen screen, bool holeView) {
    if (!BeginScreen()) return;
    const GolfScreenRequest req = screen(ScoreView(*this));
    if (!req.drawn) return;
    if (holeView) DrawHolePanel(req.holePanel);
    if (req.promptEntries != 0) DrawPromptBar(req.promptEntries);
}

// The mng_golf qualifier picks the free function; unqualified, the name would find this member
// instead.
void CGolfScore::DrawVersusCard() { DrawMatchScreen(&mng_golf::DrawVersusCard, false); }
void CGolfScore::DrawVersusHole() { DrawMatchScreen(&mng_golf::DrawVersusHole, true); }
void CGolfScore::DrawVersusResult() { DrawMatchScreen(&mng_golf::DrawVersusResult, false); }
void CGolfScore::DrawTwoPlayerCard() { DrawMatchScreen(&mng_golf::DrawTwoPlayerCard, false); }
void CGolfScore::DrawTwoPlayerHole() { DrawMatchScreen(&mng_golf::DrawTwoPlayerHole, true); }
void CGolfScore::DrawTwoPlayerResult() { DrawMatchScreen(&mng_golf::DrawTwoPlayerResult, false); }
void CGolfScore::DrawChallengeCard() { DrawMatchScreen(&mng_golf::DrawChallengeCard, false); }

// Does not go through DrawMatchScreen, whose screens take a const view: this one advances the
// counters, and they are taken back even when the request says nothing was drawn.
void CGolfScore::DrawChallengeResult() {
    if (!BeginScreen()) return;
    GolfScoreView v = ScoreView(*this);
    const GolfScreenRequest req = mng_golf::DrawChallengeResult(v);
    TakeChallengeState(*this, v);
    if (req.drawn && req.promptEntries != 0) DrawPromptBar(req.promptEntries);
}

// Advances the count-up without BeginScreen, so the layout is not hidden by this step.
void CGolfScore::StepChallengeCountUp() {
    GolfScoreView v = ScoreView(*this);
    StepChallengeResult(v);
    TakeChallengeState(*this, v);
}

}  // namespace mng_golf
