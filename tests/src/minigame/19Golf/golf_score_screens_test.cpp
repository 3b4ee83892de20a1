/*
 * Runs CGolfScore one frame at a time with pad states set by hand, then checks which handler it
 * and its manager hold, which layout objects and nodes are shown, and what text was printed. The
 * fixture joins score, manager, layouts, pads and font. Most tests write the score's fields
 * directly to reach a state, then call a Show method, then Update or Draw. Print checks count
 * backwards through the font's ring of eight records, so the number and order of prints matter.
 * Globals that a test replaces, such as the save data, named flags and string table entries, must
 * be reset for the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "port/button_assignment.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "tests/support/cse_projects.h"
#include "tests/support/golf_layouts.h"

namespace {

using mng_golf::CGolfManager;
using mng_golf::CGolfScore;
using zelk_test::golf_node_frame;
using zelk_test::golf_node_hidden;

// An action that stands for an overlay window of the action manager.
class ProbeOverlay : public CActionBase {
public:
    ProbeOverlay() : CActionBase(999, 0, 2, kActionNoParent) {}
};

// A score under a manager, on built score and result layouts, read by a pad whose presses the test sets.
class GolfScoreScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
        ASSERT_TRUE(zelk_test::CseProjects::Build(window));
        // The font is a fixture member, so each test starts with its own print history, and the
        // counts taken back from the last print cover that test alone.
        g_pFont = &font;
        for (auto* l : {&listener, &listener2}) l->m_claim.axes = 0xFF;
        listener.m_slot = &slot;
        listener2.m_slot = &slot2;
        manager.m_score = score = new CGolfScore(&listener);
        score->m_manager = &manager;
        score->m_layout = &layout;
        score->m_resultLayout = &window;
        // The first Update with a layout makes the arrows and badges and runs no handler. Spending
        // it here means that the first Update of a test body is frame 1 of the counter.
        score->Update();  // the set-up frame
        // The old pointer has to be read before it is replaced, because TearDown puts it back;
        // save is a fixture member and goes away with the fixture.
        savedSave = g_pSaveData;
        save.ResetGameData();
        g_pSaveData = &save;
        savedRandom = g_Random15State;
    }
    // The manager is a member and is destroyed after this function has run, so its pointer to the
    // score is cleared before the score is deleted.
    void TearDown() override {
        manager.m_score = nullptr;
        delete score;
        g_pFont = nullptr;
        g_pSaveData = savedSave;
        g_Random15State = savedRandom;
        // Named flags are not part of the fixture, so an outcome set by one test would still read
        // as set in the next. The range covers the match and doubles outcomes checked here.
        for (int32_t n = 1395; n <= 1401; ++n) CScenarioState::SetNamedFlag(n, 0);
    }
    // The mask replaces the whole pad state and does not add to it. Mask 0x4 gives bit 2 a frame
    // count of 1 and the other bits 0. Nothing ages the state between frames, so until the next
    // call each Update reads the same buttons as newly pressed.
    static void Press(CSIXAXISSlot& s, uint32_t mask) {
        s.m_state.pressed = s.m_state.held = mask;
        for (uint32_t b = 0; b < 32; ++b) s.m_state.frames[b] = (mask >> b & 1u) != 0 ? 1 : 0;
    }
    // The button index is read on each call, so the mask follows the current assignment. Masking
    // with 31 keeps the shift inside the 32 bits of the mask.
    static uint32_t Confirm() { return 1u << (uint32_t(ConfirmButtonIndex) & 31); }
    CSEObj* Obj(int32_t n) const { return layout.GetObj(n); }
    // An object can be not hidden and still be held by its flag, so both conditions must be clear
    // for it to count as shown.
    bool Shown(int32_t n) const { return !Obj(n)->IsHidden() && (Obj(n)->m_flags & kCseHeld) == 0; }
    // The text of print n counted back from the last (0 the last).
    std::string Printed(int32_t back) const {
        // The records form a ring of eight indexed by the running print count. After 20 prints,
        // back 0 reads record 19 % 8 = 3 and back 7 reads record 12 % 8 = 4. A back of 8 or more
        // would land on a newer print, so 7 is the limit.
        return font.m_recent[uint32_t(font.m_prints - 1 - back) % 8u].text;
    }

    // Members are constructed in the order written, and the two layouts below are built by these
    // project names, so this member has to stay ahead of them. Destruction runs the other way,
    // layouts first.
    zelk_test::CseProjects projects{{{"pjs_golf_score_test", zelk_test::golf_score_project()},
                                     {"pjs_golf_win_test", zelk_test::golf_window_project()}}};
    CCSEObjAll layout{"pjs_golf_score_test", 0};
    CCSEObjAll window{"pjs_golf_win_test", 0};
    CFont font;
    CSIXAXISSlot slot, slot2;
    CSIXAXISListener listener{"golf score test"}, listener2{"golf score test 2"};
    CGolfManager manager;
    CGolfScore* score = nullptr;
    CSaveData save;
    CSaveData* savedSave = nullptr;
    uint32_t savedRandom = 0;
};

TEST_F(GolfScoreScreens, TheFirstUpdateOnABuiltLayoutMakesTheArrowsAndBadgesAndRunsNoHandler) {
    // A second score is needed because the fixture's own score has already spent its set-up frame.
    CGolfScore fresh(&listener);
    fresh.m_manager = &manager;
    fresh.m_updateHandler = &CGolfScore::UpdateCompetitionCard;
    fresh.Update();
    // Without a layout the set-up is not marked as done, so it is put off to a later Update and
    // not lost.
    EXPECT_EQ(fresh.m_setUpDone, 0) << "no layout: nothing";
    fresh.m_layout = &layout;
    fresh.Update();
    EXPECT_EQ(fresh.m_setUpDone, 1);
    EXPECT_EQ(fresh.m_frameCount, 0u) << "handlers do not run on the set-up frame";
    for (CSEObj* o : fresh.m_rankArrows) {
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetIndex(), 17);
        EXPECT_TRUE(o->IsHidden());
        EXPECT_EQ(o->m_priority, 0xB000);
    }
    for (CSEObj* o : fresh.m_recordBadges) {
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetIndex(), 15);
    }
    fresh.Update();
    EXPECT_EQ(fresh.m_frameCount, 1u);
}

TEST_F(GolfScoreScreens, ConfirmBetweenHolesActsFromTheThirtyFirstFrameAndSquareSwapsEveryFrame) {
    manager.m_mode = mng_golf::kGolfModeCompetition;
    score->ShowModeCard(manager.m_mode, true);
    // The manager's handler serves as the probe: it is put on UpdateCard by hand, and a confirm
    // that is accepted shows as a change of this pointer.
    manager.m_updateHandler = &CGolfManager::UpdateCard;
    // The counter starts at 0, so frame 30 begins with it at 29, and the confirm on that even
    // frame is the last one refused. The odd frames release the button between presses.
    for (int32_t frame = 1; frame <= 30; ++frame) {
        Press(slot, frame % 2 == 0 ? Confirm() : 0u);
        score->Update();
        ASSERT_EQ(manager.m_updateHandler, &CGolfManager::UpdateCard) << "guarded on frame " << frame;
    }
    // This press is left in place for two Updates, frames 31 and 32. The view goes to the
    // standings and back, which shows that Square has no wait between swaps.
    Press(slot, 0x4);
    score->Update();
    EXPECT_EQ(score->m_drawHandler, &CGolfScore::DrawStandings);
    score->Update();
    EXPECT_EQ(score->m_drawHandler, &CGolfScore::DrawCompetitionCard) << "Square swaps again on the next frame";
    EXPECT_EQ(score->m_frameCount, 32u) << "a swap keeps the counter";
    Press(slot, Confirm());
    score->Update();
    EXPECT_EQ(manager.m_updateHandler, &CGolfManager::UpdateNextHole);
    EXPECT_EQ(score->m_frameCount, 0u);
}

TEST_F(GolfScoreScreens, TheSecondPlayersConfirmEndsTheTwoPlayerCardAsTheFirstOnesDoes) {
    manager.m_mode = mng_golf::kGolfModeTwoPlayer;
    score->ShowModeCard(manager.m_mode, true);
    for (int32_t pad = 0; pad < 2; ++pad) {
        manager.m_listener2 = &listener2;
        manager.m_updateHandler = &CGolfManager::UpdateCard;
        // Starting the counter at 31 skips the guard, so only the choice of pad decides the
        // outcome.
        score->m_frameCount = 31;
        // Each round presses confirm on one pad and clears the other, so a pass in round 1 cannot
        // come from the first pad.
        Press(slot, pad == 0 ? Confirm() : 0u);
        Press(slot2, pad == 1 ? Confirm() : 0u);
        score->Update();
        EXPECT_EQ(manager.m_updateHandler, &CGolfManager::UpdateNextHole) << "pad " << pad;
    }
    // The versus card listens to the golf pad only.
    manager.m_mode = mng_golf::kGolfModeVersus;
    score->ShowModeCard(manager.m_mode, true);
    manager.m_updateHandler = &CGolfManager::UpdateCard;
    score->m_frameCount = 31;
    // The second pad still holds its confirm from the last round, and its listener is still
    // attached to the manager. Clearing the first pad alone therefore offers the versus card a
    // confirm from pad 2 only, which it must ignore.
    Press(slot, 0);
    score->Update();
    EXPECT_EQ(manager.m_updateHandler, &CGolfManager::UpdateCard);
}

TEST_F(GolfScoreScreens, TheFinalStatesSetTheirFlagsOnEveryConfirmAndTheResultFollowsAThirtyOneFramePause) {
    // Lower totals win. In versus, -1 against 0 gives flag 1398, a tie gives 1399, and 2 against 0
    // gives 1400. The doubles case puts a 2 in the first standings field and expects 1396, and
    // also 1401 for the partner.
    const struct {
        int32_t mode;
        int32_t mine, hers;
        int32_t flag;
    } cases[] = {{mng_golf::kGolfModeVersus, -1, 0, 1398}, {mng_golf::kGolfModeVersus, 0, 0, 1399},
                 {mng_golf::kGolfModeVersus, 2, 0, 1400}, {mng_golf::kGolfModeDoubles, 0, 0, 1396}};
    for (const auto& c : cases) {
        // Clearing the range at the start of each case keeps a flag of the case before from
        // satisfying this one's check.
        for (int32_t n = 1395; n <= 1401; ++n) CScenarioState::SetNamedFlag(n, 0);
        score->m_standings[0] = {c.mode == mng_golf::kGolfModeDoubles ? 2 : 1, 0, c.mine, 0};
        score->m_standings[1] = {1, 0, c.hers, 0};
        manager.m_mode = c.mode;
        score->ShowHoleView(c.mode, true);
        // With the counter at 0 the confirm falls inside the guard: the flags are already set, but
        // the state must not move on to the result. The two effects of a confirm are thus checked
        // apart.
        score->m_frameCount = 0;
        Press(slot, Confirm());
        score->Update();
        EXPECT_EQ(CScenarioState::TestNamedFlag(c.flag, 1), 1) << "within the guard too: " << c.flag;
        EXPECT_NE(score->m_updateHandler, &CGolfScore::UpdateResult);
        EXPECT_TRUE(score->IsGameOver());
        if (c.mode == mng_golf::kGolfModeDoubles) {
            EXPECT_EQ(CScenarioState::TestNamedFlag(1401, 1), 1) << "the partner's standing is 0 or more";
        }
    }
    // Past the guard the confirm moves to the result entry, which waits 31 frames.
    score->m_frameCount = 30;
    // The doubles view and the confirm are still in place from the last case. The counter was put
    // at 30, so this Update is the first one past the guard.
    score->Update();
    const CGolfScore::Handler entry = score->m_updateHandler;
    EXPECT_EQ(entry, &CGolfScore::EnterDoublesResult);
    // The button is released so that the pause is seen to end by its frame count and not by a
    // press.
    Press(slot, 0);
    // Thirty Updates leave the entry handler in place and the next one replaces it, which makes
    // the pause 31 frames long.
    for (int32_t i = 0; i < 30; ++i) score->Update();
    EXPECT_EQ(score->m_updateHandler, entry);
    score->Update();
    EXPECT_EQ(score->m_updateHandler, &CGolfScore::UpdateResult);
    EXPECT_EQ(score->m_drawHandler, &CGolfScore::DrawDoublesResult);
    EXPECT_EQ(score->m_frameCount, 1500u);
    EXPECT_EQ(manager.m_golfersHeld, 1) << "the placing outcome holds the golfers";
    Press(slot, Confirm());
    score->Update();
    EXPECT_EQ(manager.m_updateHandler, &CGolfManager::UpdateFinish) << "confirm is taken from the first result frame";
    EXPECT_EQ(score->m_frameCount, 6u) << "set to 5, then one step of the count-up, which shows nothing here";
}

TEST_F(GolfScoreScreens, TheInPlayCardClosesOnSquareOrCancelOfEitherPad) {
    // Cancel is built like Confirm, from the current assignment, because Square has a fixed mask
    // here and cancel does not.
    const uint32_t cancel = 1u << (uint32_t(CancelButtonIndex) & 31);
    const struct {
        uint32_t first, second;
        bool closes;
    } cases[] = {{0x4, 0, true}, {cancel, 0, true}, {0, 0x4, true}, {Confirm(), 0, false}, {0, 0, false}};
    // The counter is not set for this loop. The first case closes on the first Update after the
    // set-up frame, so the in-play card has no thirty-frame guard like the card between holes.
    for (const auto& c : cases) {
        manager.m_mode = mng_golf::kGolfModeCompetition;
        manager.m_menuOpen = 1;
        manager.m_listener2 = &listener2;
        manager.m_updateHandler = &CGolfManager::UpdateCard;
        score->m_updateHandler = &CGolfScore::UpdateInPlayCard;
        Press(slot, c.first);
        Press(slot2, c.second);
        score->Update();
        EXPECT_EQ(manager.m_updateHandler == &CGolfManager::UpdateResume, c.closes) << c.first << "/" << c.second;
        // Closing also puts the score's own handler back to the normal competition card, so the
        // next card shown does not act as an in-play card.
        if (c.closes) {
            EXPECT_EQ(score->m_updateHandler, &CGolfScore::UpdateCompetitionCard);
        }
    }
}

TEST_F(GolfScoreScreens, ThePromptBarShowsTheEntriesOfTheScreenUnlessAnOverlayWindowIsOpen) {
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    // The prompt bar looks at the global action manager for an open overlay, so a local one is
    // installed for this test and the old one is put back at the end.
    g_pActionManager = &actions;
    const struct {
        CGolfScore::Handler draw, update;
        int32_t menuOpen;
        std::vector<uint32_t> on;  // display nodes shown
    } cases[] = {
        {&CGolfScore::DrawCompetitionCard, &CGolfScore::UpdateInPlayCard, 1, {6, 7}},
        {&CGolfScore::DrawCompetitionCard, &CGolfScore::UpdateCompetitionCard, 0, {10, 11, 18, 19}},
        {&CGolfScore::DrawStandings, &CGolfScore::UpdateCompetitionFinal, 0, {10, 11, 22, 23}},
        {&CGolfScore::DrawDoublesCard, &CGolfScore::EnterDoublesResult, 0, {10, 11, 22, 23}},
    };
    // The handlers are written directly and no Update is run, since the prompts depend on the pair
    // of handlers and on the menu flag. The standings with a final handler show nodes 22 and 23,
    // while the card between holes shows 18 and 19.
    for (const auto& c : cases) {
        manager.m_menuOpen = c.menuOpen;
        score->m_drawHandler = c.draw;
        score->m_updateHandler = c.update;
        score->Draw();
        ASSERT_TRUE(Shown(1));
        // The same layout object serves each case, so nodes that should be off are checked as
        // well. A prompt left on by the case before would be caught here.
        for (uint32_t node : {2u, 3u, 6u, 7u, 10u, 11u, 14u, 15u, 18u, 19u, 22u, 23u}) {
            const bool on = std::find(c.on.begin(), c.on.end(), node) != c.on.end();
            EXPECT_EQ(golf_node_hidden(Obj(1), node), !on) << "node " << node;
        }
    }
    ProbeOverlay overlay;
    actions.m_overlayWindow = &overlay;
    score->Draw();
    EXPECT_TRUE(Obj(1)->IsHidden()) << "the screen hid the bar and the bar stays hidden";
    EXPECT_TRUE(Shown(0));
    // The overlay is a local object that the manager only points to, so the pointer is cleared
    // before the overlay goes out of scope.
    actions.m_overlayWindow = nullptr;
    g_pActionManager = saved;
}

TEST_F(GolfScoreScreens, TheStandingsListTiedEntriesOnConsecutiveRowsWithArrowsFromTheSecondHoleOn) {
    // A rank is one more than the number of entries with a lower total, so ties share a rank and
    // the next one is skipped: two entries with 5 are both rank 5 and the 6 after them is rank 7.
    const int32_t totals[9] = {1, 3, 1, 0, 5, 5, 6, 7, 8};  // ranks 2, 4, 2, 1, 5, 5, 7, 8, 9
    for (int32_t i = 0; i < 9; ++i) score->m_standings[i].total = totals[i];
    score->UpdateRanks();  // every rank changes from 0
    score->m_drawHandler = &CGolfScore::DrawStandings;
    score->m_updateHandler = &CGolfScore::UpdateCompetitionCard;
    manager.m_hole = 2;  // after hole 1
    score->Draw();
    // All ranks have just changed from 0, so a change of rank alone would show arrows. They stay
    // hidden because there is no earlier hole to compare with.
    for (CSEObj* arrow : score->m_rankArrows) EXPECT_TRUE(arrow->IsHidden()) << "no arrows after hole 1";
    // The player, second of two at rank 2, is on row 2: the highlight moves to that row.
    float rank[2];
    // The array holds nothing until these two calls have run. It then has the position of the node
    // from which the highlight is measured.
    Obj(2)->AttachNodePosition(17, rank, 1);
    Obj(2)->Evaluate();
    EXPECT_TRUE(Shown(9));
    // Rows are 34 apart. Entry 3 leads with a total of 0, so the player stands one row below the
    // first.
    EXPECT_FLOAT_EQ(Obj(9)->m_y, rank[1] + 34.0f);
    EXPECT_EQ(golf_node_frame(Obj(4), 8), 1.0f) << "the hole just played";

    manager.m_hole = 3;
    // A total of 9 is above the other eight, so entry 3 goes from rank 1 to rank 9 and the player,
    // tied with entry 2, goes from rank 2 to rank 1.
    score->m_standings[3].total = 9;  // the leader falls to last
    score->UpdateRanks();
    score->Draw();
    // Rows: player (1), entry 2 (1), entry 1 (3), 4 and 5 (4), 6, 7, 8, entry 3 (9).
    EXPECT_FALSE(score->m_rankArrows[0]->IsHidden());
    EXPECT_FLOAT_EQ(score->m_rankArrows[0]->m_time, 0.0f) << "the player improved";
    // The arrows are indexed by row and not by entry: arrow 8 belongs to the last row, where entry
    // 3 now stands.
    EXPECT_FALSE(score->m_rankArrows[8]->IsHidden());
    EXPECT_FLOAT_EQ(score->m_rankArrows[8]->m_time, 1.0f) << "the old leader worsened";
    EXPECT_EQ(golf_node_frame(Obj(4), 8), 2.0f);
    // With the old leader gone from the top the player is on the first row, so the highlight has
    // no offset.
    EXPECT_FLOAT_EQ(Obj(9)->m_y, rank[1]);
}

TEST_F(GolfScoreScreens, TheDoublesStandingsSkipTheHolesTheDoublesDoNotPlay) {
    // The doubles leave out holes 2, 5 and 8. With hole 3 next, the one before it is 2, which is
    // not played, so the panel shows 1. With 4 next the one before is 3, which is played and is
    // shown as it is.
    const struct {
        uint32_t next;
        int32_t shown;
    } cases[] = {{3, 1}, {4, 3}, {6, 4}, {7, 6}, {9, 7}};
    score->m_mode = mng_golf::kGolfModeDoubles;
    score->m_updateHandler = &CGolfScore::UpdateDoublesCard;
    for (const auto& c : cases) {
        manager.m_hole = c.next;
        score->DrawStandings();
        EXPECT_EQ(golf_node_frame(Obj(4), 8), float(c.shown)) << c.next;
    }
    score->m_updateHandler = &CGolfScore::UpdateDoublesFinal;
    manager.m_hole = 9;
    score->DrawStandings();
    EXPECT_EQ(golf_node_frame(Obj(4), 8), 9.0f) << "once the game is over the current hole is shown";
    EXPECT_EQ(golf_node_frame(Obj(4), 9), 5.0f) << "its par";
}

TEST_F(GolfScoreScreens, APracticeFromALaterHoleShowsZeroForTheHolesBeforeIt) {
    score->m_updateHandler = &CGolfScore::UpdateCompetitionCard;
    score->m_lastHole = 0;
    // Only hole 5 is recorded, with a score of 1. Setting the last hole to 5 afterwards makes the
    // card fill five columns, four of which have no record.
    score->RecordHole(5, 1, mng_golf::kGolfModePractice);
    score->m_lastHole = 5;
    score->DrawCompetitionCard();
    // Prints: nine pars, the par total, holes 1-5, the total, two prompt glyphs.
    EXPECT_EQ(Printed(2), std::string("")) << "the total text comes from the string table";
    EXPECT_EQ(Printed(3), std::string("+1"));
    // Counting back, 4 to 7 are holes 4 down to 1. Hole 1 is the oldest print the ring still has,
    // so the pars before it cannot be read here.
    for (int32_t back = 4; back <= 7; ++back) EXPECT_EQ(Printed(back), std::string("0")) << back;
}

TEST_F(GolfScoreScreens, TheCompetitionResultShowsTheNewRecordBadgesAgainstTheSavedRecords) {
    mng_golf::GolfSaveBlock block = mng_golf::GetGolfSaveBlock();
    // A record has to be beaten, not equalled. With nothing saved, a total of 98 is below 99 and
    // gets the first badge, while 99 does not. A drive of 0.0 gets none and a putt of 0.5 does.
    // The badges stand for total, drive, putt and chip-in, in that order.
    const struct {
        int32_t total;
        float drive, putt, chip;
        bool badges[4];
    } cases[] = {
        {98, -1.0f, -1.0f, -1.0f, {true, false, false, false}},  // the first game: any total below 99
        {99, 0.0f, 0.5f, -1.0f, {false, false, true, false}},
    };
    score->m_updateHandler = &CGolfScore::UpdateResult;
    for (const auto& c : cases) {
        score->m_standings[0] = {1, 1, c.total, 0};
        score->m_longestDrive = c.drive;
        score->m_longestPutt = c.putt;
        score->m_longestChipIn = c.chip;
        score->DrawCompetitionResult();
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(!score->m_recordBadges[k]->IsHidden(), c.badges[k]) << c.total << " " << k;
        EXPECT_TRUE(Shown(8)) << "first place: the winner's badge";
    }
    // Once records exist they are the measure: -3 is lower than -2, and 200.5 is longer than
    // 200.0, so both badges are shown.
    block.SetBestScore(-2, 0);
    block.SetDistanceRecord(mng_golf::kGolfLongestDrive, 200.0f, 0);
    score->m_standings[0] = {3, 3, -3, 0};
    score->m_longestDrive = 200.5f;
    score->DrawCompetitionResult();
    EXPECT_FALSE(score->m_recordBadges[0]->IsHidden());
    EXPECT_FALSE(score->m_recordBadges[1]->IsHidden());
    EXPECT_TRUE(Shown(7));
    EXPECT_FALSE(Shown(8));
    // The third-place case gives 3 - 2 = 1, and the winner's badge has to be hidden again after
    // the two cases before, which showed it.
    EXPECT_EQ(golf_node_frame(Obj(7), 5), 1.0f) << "third place: frame rank - 2";
    EXPECT_EQ(Printed(0), std::string("<Action:Button_Cross,UI>"));
}

}  // namespace

#include "src/string_tbl/text_tables.h"

namespace {

TEST_F(GolfScoreScreens, TheStandingsNameTheFieldFromTheModesNameListAsPlainText) {
    // The name lists are global arrays of pointers, so the old entries are kept and put back after
    // the test.
    const char* savedSingle = GolfPlayerNameTexts[3];
    const char* savedPair = DoublesTeamNameTexts[3];
    // The percent signs must come out as they are. If the name were used as a format string, its
    // conversions would read arguments that were not passed.
    GolfPlayerNameTexts[3] = "Golfer %s%n three";
    DoublesTeamNameTexts[3] = "Pair three";
    // Eight entries tie at 0 and entry 3 has 9, so it is alone at rank 9 on the last row, and its
    // three texts are the last three prints.
    for (int32_t i = 0; i < 9; ++i) score->m_standings[i].total = i == 3 ? 9 : 0;
    score->UpdateRanks();
    score->m_updateHandler = &CGolfScore::UpdateCompetitionCard;
    manager.m_hole = 2;
    const struct {
        int32_t mode;
        const char* name;
    } cases[] = {{mng_golf::kGolfModeCompetition, "Golfer %s%n three"}, {mng_golf::kGolfModeDoubles, "Pair three"}};
    for (const auto& c : cases) {
        score->m_mode = c.mode;
        score->DrawStandings();
        // The last row: its rank, its name and its total.
        EXPECT_EQ(Printed(2), std::string("9"));
        EXPECT_EQ(Printed(1), std::string(c.name)) << c.mode;
    }
    GolfPlayerNameTexts[3] = savedSingle;
    DoublesTeamNameTexts[3] = savedPair;
}

}  // namespace

namespace {

// The match screens the score runs for the versus and two-player matches, from the record of their holes.
TEST_F(GolfScoreScreens, TheVersusViewAfterAHoleShowsTheStandingsWithTheHighlightOnThePlayersRow) {
    // The lower total takes the first row, so 1 against 0 puts the player 34 below it. On a tie
    // the player stays on the first row.
    const struct {
        int32_t mine, hers;
        float row;  // the player's row below the first
    } cases[] = {{1, 0, 34.0f}, {0, 1, 0.0f}, {0, 0, 0.0f}};
    score->SetPlayerName("Taro");
    manager.m_mode = mng_golf::kGolfModeVersus;
    for (const auto& c : cases) {
        score->m_standings[0] = {};
        score->m_standings[1] = {};
        score->RecordMatchHole(1, c.mine, c.hers);
        // The second hole adds 0 to both totals, so the order still comes from hole 1, while the
        // hole panel must now show 2.
        score->RecordMatchHole(2, 0, 0);
        score->m_lastHole = 2;
        score->m_updateHandler = &CGolfScore::UpdateVersusCard;
        score->ShowHoleView(manager.m_mode, false);
        score->Draw();
        ASSERT_TRUE(Shown(10)) << "the standings table";
        EXPECT_TRUE(Shown(9));
        float rank[2];
        Obj(10)->AttachNodePosition(10, rank, 1);
        Obj(10)->Evaluate();
        // Highlight and name are measured from different nodes of the same table but must move by
        // the same row offset.
        EXPECT_FLOAT_EQ(Obj(9)->m_y, rank[1] + c.row) << c.mine << "/" << c.hers;
        EXPECT_EQ(golf_node_frame(Obj(4), 8), 2.0f) << "the hole panel of the last hole";
        EXPECT_FALSE(golf_node_hidden(Obj(1), 18)) << "the prompt to continue";
        // The last prints: the two totals and the prompt's two glyphs; before them the two names.
        const CFont::PrintRecord& name = font.m_recent[uint32_t(font.m_prints - 1 - 5) % 8u];
        EXPECT_EQ(std::string(name.text), "Taro");
        float nameAt[2];
        Obj(10)->AttachNodePosition(11, nameAt, 1);
        Obj(10)->Evaluate();
        EXPECT_EQ(name.y, int32_t(nameAt[1] + c.row)) << "the player's name on the player's row";
    }
}

TEST_F(GolfScoreScreens, AMatchResultAfterItsPauseShowsTheBadgesOrTheObjectOfTheOutcome) {
    // The lower score wins. A versus win shows both badges and no window object, and a versus tie
    // shows object 2. In the two-player match object 0 stands for a win of the first player, -2
    // against 0, and object 1 for a win of the second.
    const struct {
        int32_t mode;
        int32_t mine, hers;
        std::vector<int32_t> badges;  // score-layout badges shown
        int32_t windowObject;         // result-layout object shown, -1 none
    } cases[] = {
        {mng_golf::kGolfModeVersus, -1, 0, {7, 8}, -1},
        {mng_golf::kGolfModeVersus, 0, 0, {}, 2},
        {mng_golf::kGolfModeTwoPlayer, 0, -1, {}, 1},
        {mng_golf::kGolfModeTwoPlayer, -2, 0, {}, 0},
    };
    for (const auto& c : cases) {
        score->m_standings[0] = {};
        score->m_standings[1] = {};
        score->RecordMatchHole(1, c.mine, c.hers);
        manager.m_mode = c.mode;
        score->ShowHoleView(c.mode, true);
        // A confirm with the counter at 31 is past the guard and starts the result entry. The 31
        // Updates after it, with the pad released, use up the pause.
        score->m_frameCount = 31;
        Press(slot, Confirm());
        score->Update();
        Press(slot, 0);
        for (int32_t i = 0; i < 31; ++i) score->Update();
        ASSERT_EQ(score->m_updateHandler, &CGolfScore::UpdateResult) << c.mode;
        score->Draw();
        // Both badges are checked in each case, because the versus win comes first and leaves them
        // shown in the shared layout.
        for (int32_t n : {7, 8}) {
            const bool shown = std::find(c.badges.begin(), c.badges.end(), n) != c.badges.end();
            EXPECT_EQ(Shown(n), shown) << c.mode << " " << c.mine << " badge " << n;
        }
        for (int32_t n = 0; n < 3; ++n)
            EXPECT_EQ(!window.GetObj(n)->IsHidden(), n == c.windowObject) << c.mode << " " << c.mine << " object " << n;
    }
}

// The nearest-pin challenge: its shot list while it runs, and its result counted up under the score's
// result state once the manager ends it.
class GolfChallengeScore : public GolfScoreScreens {
protected:
    void TearDown() override {
        // The challenge sets its own range of named flags, which the base class does not clear.
        // The base TearDown must still run, since it deletes the score and resets the globals.
        for (int32_t n = 487; n <= 498; ++n) CScenarioState::SetNamedFlag(n, 0);
        GolfScoreScreens::TearDown();
    }
};

TEST_F(GolfChallengeScore, TheShotListShowsTheShotsTakenAndTheirTotal) {
    manager.m_mode = mng_golf::kGolfModeNearestPin;
    score->ShowModeCard(manager.m_mode, true);
    score->Draw();
    ASSERT_TRUE(Shown(12));
    // Nodes 21 and 22 are the two digits of the number of the next shot, so three recorded shots
    // give 0 and 4.
    EXPECT_EQ(golf_node_frame(Obj(12), 21), 0.0f);
    EXPECT_EQ(golf_node_frame(Obj(12), 22), 1.0f) << "\"01\" before the first shot";
    for (float d : {0.0f, 3.0f, 12.0f}) manager.RecordNearestPinShot(d);
    score->Draw();
    EXPECT_EQ(golf_node_frame(Obj(12), 22), 4.0f) << "the fourth shot is next";
    EXPECT_FALSE(golf_node_hidden(Obj(1), 6)) << "the prompt to close the list";
    // The last prints: the list total and the prompt's glyph; before them the third shot's miss.
    EXPECT_EQ(Printed(1), std::string("400"));
    EXPECT_EQ(Printed(2), std::string("0"));
    EXPECT_EQ(Printed(3), std::string("×"));
}

TEST_F(GolfChallengeScore, TenMissesCountUpToNothingStartTheGradeOnFrameThirtyOneAndSetItsFlagsOnFrameFortyOne) {
    manager.m_mode = mng_golf::kGolfModeNearestPin;
    for (int32_t i = 0; i < 10; ++i) manager.RecordNearestPinShot(20.0f);
    manager.EndNearestPin();
    ASSERT_EQ(score->m_drawHandler, &CGolfScore::DrawChallengeResult);
    int32_t gradeFrame = -1, flagFrame = -1;
    // The loop ends on the first frame that shows flag 487. The limit of 60 lets a run without the
    // flag finish with -1, which fails the checks below and does not hang.
    for (int32_t frame = 1; frame <= 60 && flagFrame < 0; ++frame) {
        score->Update();
        score->Draw();
        if (score->m_gradeAnimState != 0 && gradeFrame < 0) gradeFrame = frame;
        if (CScenarioState::TestNamedFlag(487, 1) != 0) flagFrame = frame;
    }
    EXPECT_EQ(gradeFrame, 31);
    EXPECT_EQ(score->m_gradeAnimState, 2) << "the result screen started the grade animation";
    // The flags come ten frames after the grade starts on frame 31.
    EXPECT_EQ(flagFrame, 41);
    EXPECT_EQ(CScenarioState::TestNamedFlag(493, 1), 1);
    EXPECT_TRUE(Shown(5) && Shown(6));
    EXPECT_FALSE(golf_node_hidden(Obj(1), 14)) << "the prompt to end";
    Press(slot, Confirm());
    score->Update();
    EXPECT_EQ(manager.m_updateHandler, &CGolfManager::UpdateFinish) << "confirm ends the game once the flags are set";
}

TEST_F(GolfChallengeScore, TheCountUpAcceleratesToTheTotalAndTheGradeWaitsForIt) {
    manager.m_mode = mng_golf::kGolfModeNearestPin;
    for (int32_t i = 0; i < 10; ++i) manager.RecordNearestPinShot(i < 4 ? 0.0f : 1.0f);  // 2,100: grade 6
    manager.EndNearestPin();
    uint32_t last = 0;
    // The counter stays below 1000 while the points are counted and the grade runs, then jumps to
    // 1500. That jump ends the loop well before the limit of 200 frames.
    for (uint32_t frame = 1; frame <= 200 && score->m_frameCount < 1000; ++frame) {
        score->Update();
        ASSERT_LE(score->m_displayedPoints, 2100u);
        // Frame n adds n + 2 points: 3, then 4, then 5. After 62 frames that makes 2077, and the
        // 65 points of frame 63 would pass the total, so that step is cut to 23. The step size is
        // therefore checked only below 2100.
        if (score->m_displayedPoints < 2100u) {
            EXPECT_EQ(score->m_displayedPoints - last, frame + 2) << frame;
            EXPECT_EQ(score->m_gradeAnimState, 0) << "no grade while counting";
        }
        last = score->m_displayedPoints;
    }
    EXPECT_EQ(score->m_displayedPoints, 2100u);
    EXPECT_EQ(score->m_frameCount, 1500u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(492, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(487, 1), 0) << "only the grade's own flags";
}

}  // namespace

namespace {

TEST_F(GolfScoreScreens, TheTwoPlayerCardNamesItsRowsWithTheStringTablesLabelsOrTheirBuiltInTexts) {
    const char* saved[2] = {GolfPlayerNameTexts[11], GolfPlayerNameTexts[12]};
    const struct {
        // The second case binds a null pointer and an empty text. Both must fall back to the
        // built-in label and print neither nothing nor a crash.
        const char* bound[2];
        const char* shown[2];
    } cases[] = {{{"Ichi %s", "Ni"}, {"Ichi %s", "Ni"}}, {{nullptr, ""}, {"１Ｐ", "２Ｐ"}}};
    manager.m_mode = mng_golf::kGolfModeTwoPlayer;
    score->RecordMatchHole(1, 1, 0);
    score->m_lastHole = 1;
    score->ShowModeCard(manager.m_mode, true);
    for (const auto& c : cases) {
        // The labels are bound after ShowModeCard and changed between draws, so Draw has to read
        // the table each time and not keep an earlier pointer.
        GolfPlayerNameTexts[11] = c.bound[0];
        GolfPlayerNameTexts[12] = c.bound[1];
        score->Draw();
        ASSERT_TRUE(Shown(13)) << "the three-hole card";
        // The last prints: the two row names, then the prompt's two glyphs.
        EXPECT_EQ(Printed(3), std::string(c.shown[0]));
        EXPECT_EQ(Printed(2), std::string(c.shown[1]));
    }
    GolfPlayerNameTexts[11] = saved[0];
    GolfPlayerNameTexts[12] = saved[1];
}

}  // namespace

#include "tests/support/item_table_texts.h"

namespace {

TEST_F(GolfScoreScreens, TheVersusCardNamesTheHostessFromTheStringTablesListOrHerBuiltInName) {
    const char* saved = DatePartnerFullNameTexts[2];
    const struct {
        const char* bound;
        const char* shown;
    } cases[] = {{"Hostess %s two", "Hostess %s two"}, {"", "Saki"}};
    manager.m_mode = mng_golf::kGolfModeVersus;
    score->SetPlayerName("Taro");
    // The index picks the entry of the name list that this test replaces. The player's own name
    // comes from SetPlayerName and not from a table.
    score->m_opponentIndex = 2;
    score->RecordMatchHole(1, 1, -1);
    score->RecordMatchHole(2, 1, 0);
    score->m_lastHole = 2;
    score->ShowModeCard(manager.m_mode, true);
    for (const auto& c : cases) {
        DatePartnerFullNameTexts[2] = c.bound;
        score->Draw();
        ASSERT_TRUE(Shown(13)) << "the three-hole card";
        // The last prints: the two names, then the prompt's two glyphs.
        EXPECT_EQ(Printed(3), std::string("Taro"));
        EXPECT_EQ(Printed(2), std::string(c.shown));
        // A score over par gets a plus sign and par is written as a bare 0. Her second hole is
        // printed right after his, so the holes go column by column.
        EXPECT_EQ(Printed(7), std::string("+1")) << "the player's second hole";
        EXPECT_EQ(Printed(6), std::string("0")) << "her second hole";
    }
    DatePartnerFullNameTexts[2] = saved;
}

TEST_F(GolfChallengeScore, TheShotListWritesItsMissesAndDistancesByTheStringTablesTexts) {
    const char* saved[2] = {GolfSlopeFormatTexts[6], GolfSlopeFormatTexts[8]};
    GolfSlopeFormatTexts[6] = "miss";
    // Unlike the names, this text is meant as a format: a distance of 2.5 is written through it as
    // 2.50m. The miss text replaces the whole distance.
    GolfSlopeFormatTexts[8] = "%.2fm";
    manager.m_mode = mng_golf::kGolfModeNearestPin;
    score->ShowModeCard(manager.m_mode, true);
    for (float d : {2.5f, 12.0f}) manager.RecordNearestPinShot(d);
    score->Draw();
    // The last prints: the list total and the prompt's glyph; before them the two shots' rows.
    EXPECT_EQ(Printed(1), std::string("100"));
    EXPECT_EQ(Printed(2), std::string("0"));
    EXPECT_EQ(Printed(3), std::string("miss"));
    EXPECT_EQ(Printed(4), std::string("100"));
    EXPECT_EQ(Printed(5), std::string("2.50m"));
    // Two before the print count is the print ahead of the closing glyph, the same one that
    // Printed(1) reads.
    const CFont::PrintRecord& total = font.m_recent[uint32_t(font.m_prints - 2) % 8u];
    float at[2];
    Obj(12)->AttachNodePosition(18, at, 1);
    Obj(12)->Evaluate();
    EXPECT_EQ(total.y, int32_t(at[1] + 15.0f)) << "the list total 15 pixels below its node";
    GolfSlopeFormatTexts[6] = saved[0];
    GolfSlopeFormatTexts[8] = saved[1];
}

TEST_F(GolfChallengeScore, ThePrizeLinesNameTheReachedPrizesAndHideTheOthersBehindTheHiddenText) {
    zelk_test::ItemTableTexts items;
    items.Item(842, "Prize %s %n top");
    items.Item(681, "Fifth prize");
    const char* saved = GolfSlopeFormatTexts[7];
    // Each prize line has its own flag, and the two set here fit 492 minus the line: 492 - 492 = 0
    // and 492 - 488 = 4.
    CScenarioState::SetNamedFlag(492, 1);  // line 0
    CScenarioState::SetNamedFlag(488, 1);  // line 4
    manager.m_mode = mng_golf::kGolfModeNearestPin;
    for (int32_t i = 0; i < 10; ++i) manager.RecordNearestPinShot(20.0f);
    manager.EndNearestPin();
    for (int32_t i = 0; i < 5; ++i) score->Update();
    for (const char* hidden : {"hidden", ""}) {
        GolfSlopeFormatTexts[7] = hidden;
        // The arrow is shown on purpose, so that finding it hidden after Draw proves that Draw did
        // it.
        score->m_rankArrows[0]->SetHidden(0);
        score->Draw();
        EXPECT_TRUE(score->m_rankArrows[0]->IsHidden()) << "the score's own objects are hidden first";
        // The string has to live as long as the array below, which keeps pointers into it. An
        // empty hidden text falls back to the built-in one.
        const std::string shown = hidden[0] != '\0' ? hidden : "？？？";
        // Lines 0-5 print in order, then the counted total, then the prompt's glyph.
        const char* expected[6] = {"Prize %s %n top", shown.c_str(), shown.c_str(), shown.c_str(), "Fifth prize", shown.c_str()};
        for (int32_t line = 0; line < 6; ++line) EXPECT_EQ(Printed(7 - line), std::string(expected[line])) << line;
        const int32_t states[6] = {0, 1, 1, 1, 0, 1};
        for (int32_t line = 0; line < 6; ++line)
            EXPECT_EQ(golf_node_frame(Obj(5), uint32_t(13 + line)), float(states[line])) << "state node of line " << line;
    }
    GolfSlopeFormatTexts[7] = saved;
}

}  // namespace

#include "tests/src/file/db_text_fixture.h"

namespace {

// The score screens with the string table's score texts loaded: the over- and under-par totals and the
// distance unit of the records.
class GolfScoreTexts : public GolfScoreScreens {
protected:
    void SetUp() override {
        GolfScoreScreens::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so its result has to
        // be checked before going on.
        if (HasFatalFailure()) return;
        savedActions = g_pActionManager;
        g_pActionManager = &actions;
        // The cells are a row and column with their text, in which ${value} is replaced by the
        // number.
        tables = std::make_unique<zelk_test::ScopedDbTextTables>(
            zelk_test::DbTextCells{{{1, 95}, "over ${value}"}, {{1, 96}, "under ${value}"}, {{1, 89}, "<${value}>"}});
        ASSERT_TRUE(tables->Ready());
    }
    void TearDown() override {
        // The tables are released while the local action manager is still installed. The manager
        // then destroys its actions before the old one is put back, and the base class is torn
        // down last.
        tables.reset();
        actions.DestroyAll();
        g_pActionManager = savedActions;
        GolfScoreScreens::TearDown();
    }
    CActionManager actions;
    CActionManager* savedActions = nullptr;
    std::unique_ptr<zelk_test::ScopedDbTextTables> tables;
};

TEST_F(GolfScoreTexts, TheCardsTotalIsTheOverOrUnderParTextWithTheStrokesAwayFromPar) {
    // The number in the text has no sign, since the choice of text already gives the direction: -3
    // becomes under 3. Par itself uses neither text.
    const struct {
        int32_t score;
        const char* total;
    } cases[] = {{2, "over 2"}, {-3, "under 3"}, {0, "0"}};
    score->m_updateHandler = &CGolfScore::UpdateCompetitionCard;
    for (const auto& c : cases) {
        // The reset clears hole 5 of the case before, so the total on the card is the score of the
        // one hole recorded here.
        score->ResetAll();
        score->m_standings[0].total = 0;
        score->RecordHole(5, c.score, mng_golf::kGolfModePractice);
        score->m_lastHole = 5;
        score->DrawCompetitionCard();
        // Prints: nine pars, the par total, holes 1-5, the total, two prompt glyphs.
        EXPECT_EQ(Printed(2), std::string(c.total)) << c.score;
    }
}

TEST_F(GolfScoreTexts, TheVersusCardsTotalsAreTheStandingsTotalsOfTheRecordedHoles) {
    manager.m_mode = mng_golf::kGolfModeVersus;
    score->SetPlayerName("Taro");
    // The totals are sums over the holes: 1 + 1 = 2 for the player and -1 + 0 = -1 for her.
    score->RecordMatchHole(1, 1, -1);
    score->RecordMatchHole(2, 1, 0);
    score->m_lastHole = 2;
    score->ShowModeCard(manager.m_mode, true);
    score->Draw();
    ASSERT_TRUE(Shown(13));
    // The card's last prints: the two totals, the two names, the prompt's two glyphs.
    const std::string card[2] = {Printed(5), Printed(4)};
    EXPECT_EQ(card[0], "over 2");
    EXPECT_EQ(card[1], "under 1");
    // The two totals were copied into strings, because the next Draw writes over the records they
    // came from.
    score->m_updateHandler = &CGolfScore::UpdateVersusCard;
    score->ShowHoleView(manager.m_mode, false);
    score->Draw();
    ASSERT_TRUE(Shown(10));
    // The standings' last prints: the two totals, then the prompt's two glyphs.
    EXPECT_EQ(Printed(3), card[0]) << "the player's total";
    EXPECT_EQ(Printed(2), card[1]) << "her total";
}

TEST_F(GolfScoreTexts, TheCompetitionResultWritesItsRecordsByTheUnitTextAndDashesWhatIsNotThere) {
    mng_golf::GolfSaveBlock block = mng_golf::GetGolfSaveBlock();
    // Nodes 48 to 50 are this game's drive, putt and chip-in, 51 is the best total, and 52 to 54
    // are the saved distances. A putt or chip-in below zero gets a dash, while the drive is
    // written even at -1.0. A best of 99 or a saved distance of 0 counts as no record and gets a
    // dash.
    const struct {
        const char* what;
        float drive, putt, chip;
        float savedDrive;
        int32_t best;
        std::vector<std::string> shown;  // nodes 48 to 54
    } cases[] = {
        {"a first game", -1.0f, -1.0f, 12.5f, 0.0f, 99,
         {"<-1.0 >", "<  -   >", "<12.5 >", "  -    ", "<  -   >", "<  -   >", "<  -   >"}},
        {"records to beat", 210.4f, 3.0f, -0.5f, 200.0f, -4,
         {"<210.4 >", "<3.0 >", "<  -   >", "   -4  ", "<200.0 >", "<  -   >", "<  -   >"}},
    };
    score->m_updateHandler = &CGolfScore::UpdateResult;
    for (const auto& c : cases) {
        // Values that stand for no record are not written, so the first case depends on the
        // untouched save data and has to stay first.
        if (c.best != 99) block.SetBestScore(c.best, 0);
        if (c.savedDrive > 0.0f) block.SetDistanceRecord(mng_golf::kGolfLongestDrive, c.savedDrive, 0);
        score->m_standings[0] = {1, 1, 5, 0};
        score->m_longestDrive = c.drive;
        score->m_longestPutt = c.putt;
        score->m_longestChipIn = c.chip;
        // Drawing does not store the new records: the chip-in of 12.5 in the first case leaves the
        // saved chip-in a dash in the second.
        score->DrawCompetitionResult();
        // Prints: nodes 47-54, then the closing prompt.
        for (int32_t node = 48; node <= 54; ++node)
            EXPECT_EQ(Printed(55 - node), c.shown[size_t(node - 48)]) << c.what << " node " << node;
    }
}

}  // namespace

namespace {

TEST_F(GolfScoreScreens, TheMatchCardsParTotalIsPlacedByItsNodesOwnAnchor) {
    for (int32_t mode : {mng_golf::kGolfModeVersus, mng_golf::kGolfModeTwoPlayer}) {
        manager.m_mode = mode;
        // With no hole played the card prints no hole scores. Those would come after the pars and
        // push the last par, now at back 7, out of the ring.
        score->m_lastHole = 0;
        score->ShowModeCard(mode, true);
        score->Draw();
        ASSERT_TRUE(Shown(13)) << mode;
        // Prints: three pars, the par total, the two totals, the two names, the prompt's two glyphs.
        const CFont::PrintRecord& parTotal = font.m_recent[uint32_t(font.m_prints - 1 - 6) % 8u];
        const CFont::PrintRecord& lastPar = font.m_recent[uint32_t(font.m_prints - 1 - 7) % 8u];
        EXPECT_EQ(std::string(parTotal.text), "11") << mode;
        // The two alignments must differ on the same card: the total takes its anchor from its
        // node, and the pars in the row are centred whatever their node says.
        EXPECT_EQ(parTotal.align, 0) << "the test layout's node 15 has the top-left anchor: " << mode;
        EXPECT_EQ(std::string(lastPar.text), "4") << mode;
        EXPECT_EQ(lastPar.align, 0x12) << "the par row is centred on its columns: " << mode;
    }
}

}  // namespace
