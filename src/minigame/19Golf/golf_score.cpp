/*
 * Keeps the scores of a round and runs its card and result screens through two member-function
 * pointers, m_updateHandler and m_drawHandler. The Record methods store holes and work out ranks,
 * and the Show methods install a mode's handlers from ScreensOf. From the last card, confirm leads
 * to a timed result entry, which reports the outcome and installs UpdateResult. The handlers are
 * not called until Update has found the layout built and made the extra objects. The steps share
 * m_frameCount, first as an input guard, then as a delay, then as a marker on the result screen.
 */
#include "src/minigame/19Golf/golf_score.h"

#include <cstring>

#include "port/button_assignment.h"
#include "src/cse/layout.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace mng_golf {
namespace {

constexpr uint32_t kScoreCueDecide = 0x10003;
constexpr uint32_t kScoreCueSwap = 0x10011;
constexpr uint32_t kScoreSquare = 0x4;
constexpr uint32_t kScoreCueChannel = 18;
constexpr uint32_t kScoreFrameCap = 100;
constexpr uint32_t kScoreConfirmGuard = 30;
constexpr uint32_t kScoreResultFrames = 31;
// Start and ready are markers more than frame counts. The result screen opens at 1500, which is
// above the 1000 that confirm needs, while values below 1000 run the count-up.
constexpr uint32_t kScoreResultStart = 1500;
constexpr uint32_t kScoreResultReady = 1000;
constexpr int32_t kScoreArrowObject = 17;
constexpr int32_t kScoreBadgeObject = 15;
constexpr uint16_t kScoreExtraPriority = 0xB000;
constexpr int32_t kScoreDoublesPlaceFlag = 1395;  // 1395-1397: first to third
constexpr int32_t kScoreDoublesRapportFlag = 1401;
constexpr int32_t kScoreVersusWonFlag = 1398;
constexpr int32_t kScoreVersusDrawnFlag = 1399;
constexpr int32_t kScoreVersusLostFlag = 1400;
// The current protagonist's victory voice, cue 10 of the character's sheet.
constexpr uint32_t kScoreVictorySheets[4] = {0x4B5, 0x578, 0x580, 0x582};
constexpr uint32_t kScoreVictoryCue = 10;

// The computer golfers' percentages of +3, +2, +1, 0, -1, -2, -3 against par: the regular row and the par-3
// row (table rows 1 and 6) of each entry, and the rows that differ from those.
constexpr int32_t kScoreRegularRows[kGolfComputerGolfers][7] = {
    {0, 2, 15, 50, 25, 8, 0},  {2, 4, 17, 53, 19, 5, 0},  {4, 6, 20, 48, 17, 5, 0},  {6, 8, 20, 45, 16, 5, 0},
    {8, 10, 20, 43, 14, 5, 0}, {10, 20, 25, 38, 10, 5, 0}, {12, 14, 25, 38, 8, 3, 0}, {14, 16, 30, 33, 6, 1, 0}};
constexpr int32_t kScoreParThreeRows[kGolfComputerGolfers][7] = {
    {0, 2, 15, 50, 31, 2, 0}, {0, 4, 17, 53, 26, 0, 0},  {0, 6, 20, 48, 26, 0, 0},  {0, 8, 27, 45, 20, 0, 0},
    {0, 10, 30, 43, 17, 0, 0}, {0, 12, 35, 38, 15, 0, 0}, {0, 14, 35, 38, 13, 0, 0}, {0, 16, 40, 33, 11, 0, 0}};
constexpr int32_t kScoreEntry1Rows48[7] = {0, 2, 15, 50, 23, 8, 2};
constexpr int32_t kScoreEntry2Row0[7] = {2, 4, 17, 53, 29, 5, 0};
constexpr int32_t kScoreEntry2Row6[7] = {0, 4, 17, 53, 16, 0, 0};

void ScoreCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, int32_t(kScoreCueChannel)); }

const PadButtonState* ScorePad(CSIXAXISListener* listener) {
    return listener != nullptr ? listener->GetInputState() : nullptr;
}

}  // namespace

const int32_t* GolfComputerGolferRow(int32_t entry, int32_t row) {
    // Entry 0 of the standings is the player, so computer golfers start at 1 and the tables are
    // indexed with entry - 1.
    if (entry < 1 || entry > kGolfComputerGolfers || row < 0 || row > 8) return nullptr;
    // The exceptions are tested before the shared rows, or they would never be reached: entry 2
    // with row 6 takes its own row, while entry 3 with row 6 takes the third par-3 row.
    if (entry == 1 && (row == 4 || row == 8)) return kScoreEntry1Rows48;
    if (entry == 2 && row == 0) return kScoreEntry2Row0;
    if (entry == 2 && row == 6) return kScoreEntry2Row6;
    return row == 1 || row == 6 ? kScoreParThreeRows[entry - 1] : kScoreRegularRows[entry - 1];
}

// The handlers are listed in the order of the ModeScreens fields, so a new field or a swap has to
// be made in each case. A null means the mode has no such screen, and the Show methods then leave
// the installed handler alone.
CGolfScore::ModeScreens CGolfScore::ScreensOf(int32_t mode) {
    switch (mode) {
    case kGolfModeCompetition:
        return {&CGolfScore::DrawCompetitionCard, &CGolfScore::DrawStandings, &CGolfScore::UpdateCompetitionCard,
                &CGolfScore::UpdateCompetitionFinal, &CGolfScore::EnterCompetitionResult, &CGolfScore::DrawCompetitionResult};
    case kGolfModePractice:
        return {&CGolfScore::DrawCompetitionCard, &CGolfScore::DrawStandings, &CGolfScore::UpdateCompetitionCard,
                nullptr, nullptr, nullptr};
    case kGolfModeDoubles:
        return {&CGolfScore::DrawDoublesCard, &CGolfScore::DrawStandings, &CGolfScore::UpdateDoublesCard,
                &CGolfScore::UpdateDoublesFinal, &CGolfScore::EnterDoublesResult, &CGolfScore::DrawDoublesResult};
    case kGolfModeVersus:
        return {&CGolfScore::DrawVersusCard, &CGolfScore::DrawVersusHole, &CGolfScore::UpdateVersusCard,
                &CGolfScore::UpdateVersusFinal, &CGolfScore::EnterVersusResult, &CGolfScore::DrawVersusResult};
    case kGolfModeTwoPlayer:
        return {&CGolfScore::DrawTwoPlayerCard, &CGolfScore::DrawTwoPlayerHole, &CGolfScore::UpdateTwoPlayerCard,
                &CGolfScore::UpdateTwoPlayerFinal, &CGolfScore::EnterTwoPlayerResult, &CGolfScore::DrawTwoPlayerResult};
    case kGolfModeNearestPin:
        return {&CGolfScore::DrawChallengeCard, nullptr, nullptr, nullptr, nullptr, &CGolfScore::DrawChallengeResult};
    default: return {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    }
}

CGolfScore::CGolfScore(CSIXAXISListener* listener) : m_listener(listener) {}

CGolfScore::~CGolfScore() {
    // These extra objects are made with new in Update and belong to this class; the listener and
    // the layouts are not freed here.
    for (CSEObj*& o : m_rankArrows) {
        delete o;
        o = nullptr;
    }
    for (CSEObj*& o : m_recordBadges) {
        delete o;
        o = nullptr;
    }
}

void CGolfScore::Draw() {
    // The handler is called without a null test, so one must be installed by the time setup is
    // done.
    if (m_setUpDone != 0) (this->*m_drawHandler)();
}

void CGolfScore::Update() {
    if (m_setUpDone != 0) {
        (this->*m_updateHandler)();
        return;
    }
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    // Setup takes one update of its own, and the installed handler first runs on the next one.
    m_setUpDone = 1;
    const int32_t slot = m_layout->GetSlot();
    // The extra arrows and badges are made in the layout's own slot and start hidden, so the
    // drawing code has to show the ones it wants.
    auto make = [slot](int32_t index) {
        auto* o = new CSEObj(slot, index, 1);
        o->SetHidden(1);
        o->m_priority = kScoreExtraPriority;
        return o;
    };
    for (CSEObj*& o : m_rankArrows) o = make(kScoreArrowObject);
    for (CSEObj*& o : m_recordBadges) o = make(kScoreBadgeObject);
}

void CGolfScore::HideAll() {
    for (CCSEObjAll* layout : {m_layout, m_resultLayout}) {
        if (layout == nullptr) continue;
        // The two layouts hold different numbers of objects, so the count is chosen by comparing
        // the pointer.
        const int32_t count = layout == m_layout ? kGolfScoreLayoutObjects : kGolfResultLayoutObjects;
        for (int32_t i = 0; i < count; ++i)
            if (CSEObj* o = layout->GetObj(i)) o->SetHidden(1);
    }
    for (CSEObj* o : m_rankArrows)
        if (o != nullptr) o->SetHidden(1);
    for (CSEObj* o : m_recordBadges)
        if (o != nullptr) o->SetHidden(1);
}

void CGolfScore::ResetAll() {
    for (CCSEObjAll* layout : {m_layout, m_resultLayout}) {
        if (layout == nullptr) continue;
        const int32_t count = layout == m_layout ? kGolfScoreLayoutObjects : kGolfResultLayoutObjects;
        for (int32_t i = 0; i < count; ++i) {
            CSEObj* o = layout->GetObj(i);
            if (o == nullptr) continue;
            // Unlike HideAll, this also rewinds the objects, and it leaves the extra arrows and
            // badges as they are. The held flag is set after Restart so that it stands whatever
            // the restart does to the flags.
            o->Restart(0);
            o->m_flags |= kCseHeld;
            o->SetHidden(1);
        }
    }
}

// ---- the record

void CGolfScore::RecordHole(int32_t hole, int32_t score, int32_t mode) {
    // A hole outside 0-9 has no box on the card, but its score still goes into the total.
    if (hole >= 0 && hole < 10) m_holeScore[hole] = score;
    m_mode = mode;
    m_standings[0].total += score;
    m_standings[0].lastHoleScore = score;
    // The computer golfers play the hole before the ranks are worked out; the other way round, the
    // player's total would be compared with totals that are one hole behind.
    SimulateOpponentHoles();
    UpdateRanks();
}

void CGolfScore::RecordMatchHole(int32_t hole, int32_t playerScore, int32_t opponentScore) {
    if (hole >= 0 && hole < 10) {
        m_holeScore[hole] = playerScore;
        m_opponentHoleScore[hole] = opponentScore;
    }
    GolfStanding& me = m_standings[0];
    GolfStanding& her = m_standings[1];
    // The pairs hold pointers, so the loop changes the real standings although each pair is a
    // copy.
    for (auto [s, v] : {std::pair{&me, playerScore}, std::pair{&her, opponentScore}}) {
        s->total += v;
        s->previousRank = s->rank;
        s->lastHoleScore = v;
    }
    // Both totals must be final before this point. Each side gets rank 1 when it is not behind, so
    // a tie makes both first.
    me.rank = me.total <= her.total ? 1 : 2;
    her.rank = her.total <= me.total ? 1 : 2;
}

void CGolfScore::RecordShot(int32_t index, float distance) {
    if (index < 0 || index >= 10) return;
    m_shotDistance[index] = distance;
    // The points are stored where other modes keep hole scores, which lets one array serve both
    // uses.
    m_holeScore[index] = GetShotPoints(distance);
}

int32_t CGolfScore::GetShotPoints(float distance) {
    // An exact 0 is tested first because it would otherwise fall through to 150. The limits are
    // strict, so a distance on a limit gets the better band: 8.0 earns 50 and 2.0 earns 150.
    if (distance == 0.0f) return 300;
    if (distance > 10.0f) return 0;
    if (distance > 8.0f) return 30;
    if (distance > 6.0f) return 50;
    if (distance > 4.0f) return 70;
    if (distance > 2.0f) return 100;
    return 150;
}

int32_t CGolfScore::ChallengeTotalOf(int32_t lastShot, const int32_t (&points)[10]) {
    if (lastShot >= 50) return 0;
    int32_t total = 0;
    // All ten entries are added, so shots not yet played must hold 0 for the total to be right.
    for (int32_t v : points) total += v;
    return total;
}

void CGolfScore::SetPlayerName(const char* name) {
    if (name == nullptr) name = "";
    // The limit leaves one byte for the terminator, so a name that is too long is cut and the
    // buffer still ends in a zero. A null name is stored as an empty one.
    const size_t n = strnlen(name, kGolfPlayerNameBytes - 1);
    std::memcpy(m_playerName, name, n);
    m_playerName[n] = '\0';
}

void CGolfScore::SimulateOpponentHoles() {
    for (int32_t entry = 1; entry <= kGolfComputerGolfers; ++entry) {
        // A draw from 0 to 99 picks a column of the golfer's percentage row.
        const int32_t r = Random15() % 100;
        // The row of the hole before the one just played (the manager writes the new hole afterwards).
        const int32_t* row = GolfComputerGolferRow(entry, m_lastHole);
        if (row == nullptr) continue;
        int32_t sum = 0;
        for (int32_t column = 0; column < 7; ++column) {
            // The first column whose running sum exceeds the draw wins. For entry 1 on its regular
            // row, a draw of 70 passes sums 0, 2, 17 and 67 and stops at 92 in column 4, which is
            // 3 - 4 = -1 against par. A column with 0 percent does not raise the sum and so cannot
            // be picked.
            sum += row[column];
            if (sum > r) {
                m_standings[entry].total += 3 - column;
                m_standings[entry].lastHoleScore = 3 - column;
                break;
            }
        }
    }
}

void CGolfScore::UpdateRanks() {
    for (GolfStanding& s : m_standings) s.previousRank = s.rank;
    for (GolfStanding& s : m_standings) {
        int32_t lower = 0;
        for (const GolfStanding& o : m_standings)
            if (o.total < s.total) ++lower;
        // The rank is one more than the number of strictly lower totals, so equal totals share a
        // rank and the next one is skipped: -2, 0, 0, 3 rank 1, 2, 2, 4.
        s.rank = 1 + lower;
    }
}

// ---- what the manager installs

void CGolfScore::ShowModeCard(int32_t mode, bool gameStart) {
    const ModeScreens s = ScreensOf(mode);
    if (s.betweenHoles != nullptr) m_updateHandler = s.betweenHoles;
    // A mode with a card but no between-holes handler, such as nearest pin, gets its card only at
    // the start of a game.
    if (s.cardView != nullptr && (s.betweenHoles != nullptr || gameStart)) m_drawHandler = s.cardView;
}

void CGolfScore::ShowHoleView(int32_t mode, bool last) {
    if (mode == kGolfModePractice) return;
    const ModeScreens s = ScreensOf(mode);
    // After the last hole the final handler replaces the between-holes one, so confirm then leads
    // to the result and not back to play.
    if (last && s.afterFinal != nullptr) m_updateHandler = s.afterFinal;
    if (s.holeView != nullptr) m_drawHandler = s.holeView;
}

void CGolfScore::ShowCardView(int32_t mode) {
    if (mode == kGolfModePractice) return;
    const ModeScreens s = ScreensOf(mode);
    // The between-holes test leaves the nearest-pin view untouched here.
    if (s.cardView != nullptr && s.betweenHoles != nullptr) m_drawHandler = s.cardView;
}

bool CGolfScore::IsGameOver() const {
    // The state is read from the installed update handler and not from a flag, so a new mode's
    // final and entry handlers must be added to this list. UpdateResult is not in it, so the
    // answer turns false once the result screen is running.
    const Handler over[] = {&CGolfScore::UpdateCompetitionFinal, &CGolfScore::UpdateDoublesFinal,
                            &CGolfScore::UpdateVersusFinal,      &CGolfScore::UpdateTwoPlayerFinal,
                            &CGolfScore::EnterCompetitionResult, &CGolfScore::EnterDoublesResult,
                            &CGolfScore::EnterVersusResult,      &CGolfScore::EnterTwoPlayerResult};
    for (Handler h : over)
        if (m_updateHandler == h) return true;
    return false;
}

// ---- input

bool CGolfScore::ConfirmPressed(CSIXAXISListener* listener) const {
    const PadButtonState* pad = ScorePad(listener);
    // The mask with 31 keeps the shift inside the 32-bit range. Without a listener or an input
    // state the button counts as not pressed.
    return pad != nullptr && PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0;
}

bool CGolfScore::SquarePressed(CSIXAXISListener* listener) const {
    const PadButtonState* pad = ScorePad(listener);
    return pad != nullptr && PadTestButtons(pad, kScoreSquare) != 0;
}

CSIXAXISListener* CGolfScore::SecondListener() const { return m_manager != nullptr ? m_manager->m_listener2 : nullptr; }

void CGolfScore::SwapViews(Handler cardView, Handler holeView) {
    // Any view other than the card leads back to the card, so the toggle also works from a third
    // handler.
    m_drawHandler = m_drawHandler == cardView ? holeView : cardView;
    ScoreCue(kScoreCueSwap);
}

void CGolfScore::UpdateInPlayCard() {
    const uint32_t mask = kScoreSquare | 1u << (uint32_t(CancelButtonIndex) & 31);
    // Both pads feed one flag, so pressing on both in the same frame toggles the card once; two
    // toggles would cancel out.
    bool closed = false;
    for (CSIXAXISListener* l : {m_listener, SecondListener()}) {
        const PadButtonState* pad = ScorePad(l);
        if (pad != nullptr && pad->GetRepeat(mask, 30, 2) != 0) closed = true;
    }
    if (!closed) return;
    if (m_manager != nullptr) m_manager->ToggleScoreCard();
    ScoreCue(kScoreCueSwap);
}

void CGolfScore::StepBetweenHoles(Handler cardView, Handler holeView, bool bothPads) {
    if (m_frameCount < kScoreFrameCap) ++m_frameCount;
    CSIXAXISListener* second = bothPads ? SecondListener() : nullptr;
    if (ConfirmPressed(m_listener) || (second != nullptr && ConfirmPressed(second))) {
        // Confirm is accepted from the 31st update on. An early press returns here, so square is
        // not looked at in that frame either.
        if (m_frameCount <= kScoreConfirmGuard) return;
        // The count goes back to 0 so that the next card gets a full guard period of its own.
        m_frameCount = 0;
        if (m_manager != nullptr) m_manager->ToggleScoreCard();
        ScoreCue(kScoreCueDecide);
        return;
    }
    if (SquarePressed(m_listener) || (second != nullptr && SquarePressed(second))) SwapViews(cardView, holeView);
}

// True when confirm was pressed this frame (whether or not it passed the guard).
bool CGolfScore::StepAfterFinal(Handler cardView, Handler holeView, Handler resultEntry, bool bothPads) {
    if (m_frameCount < kScoreFrameCap) ++m_frameCount;
    CSIXAXISListener* second = bothPads ? SecondListener() : nullptr;
    if (ConfirmPressed(m_listener) || (second != nullptr && ConfirmPressed(second))) {
        if (m_frameCount > kScoreConfirmGuard) {
            // StepResultEntry counts on in the same field and needs it to start from 0 for its
            // full delay.
            m_frameCount = 0;
            ScoreCue(kScoreCueDecide);
            m_updateHandler = resultEntry;
        }
        return true;
    }
    if (SquarePressed(m_listener) || (second != nullptr && SquarePressed(second))) SwapViews(cardView, holeView);
    return false;
}

void CGolfScore::UpdateCompetitionCard() {
    StepBetweenHoles(&CGolfScore::DrawCompetitionCard, &CGolfScore::DrawStandings, false);
}
void CGolfScore::UpdateDoublesCard() { StepBetweenHoles(&CGolfScore::DrawDoublesCard, &CGolfScore::DrawStandings, false); }
void CGolfScore::UpdateVersusCard() { StepBetweenHoles(&CGolfScore::DrawVersusCard, &CGolfScore::DrawVersusHole, false); }
// This mode reads both pads, so either player can confirm or swap the view.
void CGolfScore::UpdateTwoPlayerCard() {
    StepBetweenHoles(&CGolfScore::DrawTwoPlayerCard, &CGolfScore::DrawTwoPlayerHole, true);
}

void CGolfScore::UpdateCompetitionFinal() {
    StepAfterFinal(&CGolfScore::DrawCompetitionCard, &CGolfScore::DrawStandings, &CGolfScore::EnterCompetitionResult, false);
}

void CGolfScore::UpdateDoublesFinal() {
    if (m_manager != nullptr) m_manager->m_golfersHeld = 0;
    if (!StepAfterFinal(&CGolfScore::DrawDoublesCard, &CGolfScore::DrawStandings, &CGolfScore::EnterDoublesResult, false))
        return;
    const int32_t rank = m_standings[0].rank;
    // Rank 2 sets 1395 + 2 - 1 = 1396; fourth place or lower sets no place flag.
    if (rank >= 1 && rank <= 3) CScenarioState::SetNamedFlag(kScoreDoublesPlaceFlag + rank - 1, 1);
    if (m_manager != nullptr && m_manager->GetCooperatorValue() >= 0) CScenarioState::SetNamedFlag(kScoreDoublesRapportFlag, 1);
}

void CGolfScore::UpdateVersusFinal() {
    if (!StepAfterFinal(&CGolfScore::DrawVersusCard, &CGolfScore::DrawVersusHole, &CGolfScore::EnterVersusResult, false))
        return;
    const int32_t mine = m_standings[0].total, hers = m_standings[1].total;
    // The lower total wins, and just one of the three flags is set: 2 against 4 sets the won flag,
    // 4 against 4 the drawn one.
    CScenarioState::SetNamedFlag(mine < hers ? kScoreVersusWonFlag : (mine == hers ? kScoreVersusDrawnFlag : kScoreVersusLostFlag), 1);
}

void CGolfScore::UpdateTwoPlayerFinal() {
    if (m_manager != nullptr) m_manager->m_golfersHeld = 0;
    StepAfterFinal(&CGolfScore::DrawTwoPlayerCard, &CGolfScore::DrawTwoPlayerHole, &CGolfScore::EnterTwoPlayerResult, true);
}

void CGolfScore::StepResultEntry(Handler resultScreen, bool placing) {
    // The final card stays on screen for 30 updates, and the 31st moves on. The handler is
    // replaced in that same call, so the outcome is reported once.
    if (++m_frameCount < kScoreResultFrames) return;
    m_frameCount = kScoreResultStart;
    if (m_manager != nullptr) {
        if (placing)
            m_manager->ReportPlacingOutcome();
        else
            m_manager->ReportHeadToHeadOutcome();
    }
    m_updateHandler = &CGolfScore::UpdateResult;
    m_drawHandler = resultScreen;
}

void CGolfScore::EnterCompetitionResult() { StepResultEntry(&CGolfScore::DrawCompetitionResult, true); }
void CGolfScore::EnterDoublesResult() { StepResultEntry(&CGolfScore::DrawDoublesResult, true); }
void CGolfScore::EnterVersusResult() { StepResultEntry(&CGolfScore::DrawVersusResult, false); }
void CGolfScore::EnterTwoPlayerResult() { StepResultEntry(&CGolfScore::DrawTwoPlayerResult, false); }

void CGolfScore::UpdateResult() {
    if (m_manager != nullptr) m_manager->m_golfersHeld = 1;
    // The count equals the start marker only on the first pass for a winner; moving it to 1501
    // keeps the voice from playing again on later updates. A shared first place counts as rank 1
    // too.
    if (m_frameCount == kScoreResultStart && m_standings[0].rank == 1) {
        m_frameCount = kScoreResultStart + 1;
        const int32_t mode = m_manager != nullptr ? m_manager->m_mode : m_mode;
        const int32_t who = GetCurrentProtagonist();
        // The sheet goes into the upper 16 bits and the cue into the lower: sheet 0x4B5 with cue
        // 10 gives 0x04B5000A. The index is checked first because the table has four entries.
        if (mode != kGolfModeTwoPlayer && who >= 0 && who < 4) ScoreCue(kScoreVictorySheets[who] << 16 | kScoreVictoryCue);
    }
    if (ConfirmPressed(m_listener) && m_frameCount > kScoreResultReady) {
        // Dropping the count to 5 puts it under the ready mark, so another confirm is refused
        // while it stays there, and the count-up below runs in this same update.
        m_frameCount = 5;
        if (m_manager != nullptr) m_manager->QuitRound();
        ScoreCue(kScoreCueDecide);
    }
    if (m_frameCount < kScoreResultReady) StepChallengeCountUp();
}

}  // namespace mng_golf
