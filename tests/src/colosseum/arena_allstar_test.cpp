#include "src/colosseum/arena_allstar.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_tougijyo.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/colosseum/arena_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/tougijyo_writer.h"

namespace {

// The arena layout with the nodes the tag bracket places its team plates at (object 4, nodes 0x5B-0x61) and
// the plates' own offset and emblem nodes (object 28).
zelk_test::CsbProjectSpec AllStarLayout() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(30, 3, 4);
    std::vector<int> plates;
    for (int n = 0x5B; n <= 0x61; ++n) plates.push_back(n);
    p.objects[4] = zelk_test::csb_tree(plates);
    p.objects[28] = zelk_test::csb_tree({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The single page's cursor positions (nodes 0x48-0x4E, node n at (10 n, 5 n)) and the cursor's offset node.
    std::vector<int> cursorNodes;
    for (int n = 0x48; n <= 0x4E; ++n) cursorNodes.push_back(n);
    p.objects[5] = zelk_test::csb_tree(cursorNodes);
    p.objects[22] = zelk_test::csb_tree({1});
    return p;
}

class AllStar : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        g_pActionManager = &manager;
        ArenaModeActive = 1;
        ArenaTournamentKind = 30;
        allBytes = zelk_test::write_tougijyo_all({{0, 0, "Ace"}, {1, 0, "Bolt"}, {2, 0, "Crag"}, {5, 6, "JPN"}});
        tagBytes = zelk_test::write_tougijyo_tag_all({{0, 0, "Storm"}}, false);
        ClearArenaAllStarOutcome();
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        ClearArenaAllStarOutcome();
        ArenaTest::TearDown();
    }
    template <class T>
    void Deliver(T* screen) {
        DeliverArenaTable(*screen->allStarTable, allBytes);
        DeliverArenaTable(*screen->allStarTagTable, tagBytes);
    }
    CActionTougijyoAllStarTournament* Entry(int32_t variant) {
        auto* e = dynamic_cast<CActionTougijyoAllStarTournament*>(CreateAction(kTougijyoAllStarEntryActionId, nullptr));
        EXPECT_NE(e, nullptr);
        e->variant = variant;
        zelk_test::CseProjects::Pump();  // the layout loads; the tables' own reads find nothing
        Deliver(e);
        e->Step({});
        EXPECT_EQ(e->ready, 1);
        return e;
    }
    CActionManager manager;
    std::string allBytes, tagBytes;
    zelk_test::CseProjects projects{{{"pjs_mg_tougijyou", AllStarLayout()},
                                     {"pjs_dlc_result", zelk_test::simple_csb(1, 1, 4)}}};
};

TEST_F(AllStar, TheBracketHoldsDistinctEntrants) {
    for (uint32_t seed : {1u, 77u, 4242u}) {
        for (int32_t variant = 0; variant < 2; ++variant) {
            g_Random15State = seed;
            auto* e = Entry(variant);
            std::set<int32_t> seen(e->entrants, e->entrants + kAllStarEntrants);
            EXPECT_EQ(seen.size(), size_t(kAllStarEntrants)) << seed;
            for (int32_t v : seen) EXPECT_TRUE(v >= 0 && v < (variant != 0 ? kAllStarTeams : kAllStarFighters)) << v;
            if (variant != 0) { EXPECT_NE(e->teamPlates[6], nullptr); }
            e->DestroyNow();
        }
    }
}

TEST_F(AllStar, TheCursorWrapsBetweenTheChoiceAndTheEntrants) {
    auto* e = Entry(0);
    EXPECT_EQ(e->cursor, kAllStarChoice);
    EXPECT_EQ(e->answer, 0);  // no is highlighted
    AllStarInput up;
    up.up = true;
    e->Step(up);
    EXPECT_EQ(e->cursor, 6);
    AllStarInput down;
    down.down = true;
    e->Step(down);
    EXPECT_EQ(e->cursor, kAllStarChoice);
    e->Step(down);
    EXPECT_EQ(e->cursor, 0);
    e->Step(up);
    EXPECT_EQ(e->cursor, kAllStarChoice);
    AllStarInput left;
    left.left = true;
    e->Step(left);
    EXPECT_EQ(e->answer, 1);
}

TEST_F(AllStar, ConfirmCountsOnlyAfterTwentyFramesAndYesAnswersZero) {
    auto* conversation = dynamic_cast<CCCC*>(CreateAction(37, nullptr));
    ASSERT_NE(conversation, nullptr);
    conversation->resultSlots[0] = 9;
    auto* e = Entry(0);
    AllStarInput left;
    left.left = true;
    e->Step(left);  // yes
    AllStarInput confirm;
    confirm.confirm = true;
    for (int32_t i = 0; i < 17; ++i) e->Step({});
    e->Step(confirm);  // the 20th frame after the build: ignored
    EXPECT_FALSE(e->answered);
    e->Step(confirm);  // 21: counts
    EXPECT_TRUE(e->answered);
    EXPECT_EQ(conversation->resultSlots[0], 0);
    EXPECT_EQ(ArenaTournamentKind, 30);
}

TEST_F(AllStar, CancelAlwaysAnswersNoAndEndsTheKind) {
    auto* conversation = dynamic_cast<CCCC*>(CreateAction(37, nullptr));
    auto* e = Entry(1);
    AllStarInput cancel;
    cancel.cancel = true;
    e->Step(cancel);
    EXPECT_TRUE(e->answered);
    EXPECT_EQ(conversation->resultSlots[0], 1);
    EXPECT_EQ(ArenaTournamentKind, kAllStarKindAfter);
}

TEST_F(AllStar, WithoutItsTablesTheEntryScreenWaitsAndAnswersNothing) {
    auto* e = dynamic_cast<CActionTougijyoAllStarTournament*>(CreateAction(kTougijyoAllStarEntryActionId, nullptr));
    AllStarInput cancel;
    cancel.cancel = true;
    for (int32_t i = 0; i < 5; ++i) e->Step(cancel);
    EXPECT_FALSE(e->answered);
    EXPECT_EQ(e->ready, 0);
}

// Each team plate sits at its plate node of the tag bracket and shows only its team's emblem.
TEST_F(AllStar, TheTeamPlatesSitAtTheirNodesAndShowTheirTeamsEmblem) {
    auto* e = Entry(1);
    zelk_test::CseProjects::Frames(1);  // the nodes' positions arrive with the evaluation
    e->Step({});
    for (int32_t i = 0; i < kAllStarTeams; ++i) {
        CSEObj* plate = e->teamPlates[i];
        ASSERT_NE(plate, nullptr);
        const CSENodeRecord* offset = plate->FindNode(0x1C0001);
        ASSERT_NE(offset, nullptr);
        EXPECT_FLOAT_EQ(offset->offsetX, e->platePositions[i][0]) << i;
        EXPECT_FLOAT_EQ(offset->offsetY, e->platePositions[i][1]) << i;
        if (i > 0) { EXPECT_GT(e->platePositions[i][0], e->platePositions[i - 1][0]) << i; }
        for (int32_t t = 0; t < kAllStarTeams; ++t) {
            const CSENodeRecord* emblem = plate->FindNode(uint32_t(0x1C0003 + t));
            ASSERT_NE(emblem, nullptr);
            EXPECT_EQ((emblem->flags & kCseNodeForcedHidden) != 0, t != e->entrants[i]) << i << " " << t;
        }
    }
}

// Moving onto an entrant puts the cursor at that entrant's cursor position on the single page at once, on
// the first visit and on every later one, in both variants (the tag variant never shows the single page).
TEST_F(AllStar, TheCursorSitsAtTheEntrantsEvaluatedPosition) {
    for (int32_t variant = 0; variant < 2; ++variant) {
        auto* e = Entry(variant);
        ASSERT_NE(e->objects[22], nullptr);
        AllStarInput up, down;
        up.up = true;
        down.down = true;
        // choice -> 0 -> 1 -> 0 -> choice -> 6, a layout frame between some moves and none between others
        const struct {
            const AllStarInput* move;
            int32_t cursor;
            int32_t frames;  // layout frames before the move
        } moves[] = {{&down, 0, 0}, {&down, 1, 0}, {&up, 0, 1}, {&up, kAllStarChoice, 0}, {&up, 6, 2}};
        for (const auto& m : moves) {
            zelk_test::CseProjects::Frames(m.frames);
            e->Step(*m.move);
            ASSERT_EQ(e->cursor, m.cursor);
            if (m.cursor == kAllStarChoice) continue;
            const CSENodeRecord* offset = e->objects[22]->FindNode(0x160001);
            ASSERT_NE(offset, nullptr);
            const float n = float(0x48 + m.cursor);
            EXPECT_FLOAT_EQ(offset->offsetX, 10.0f * n) << variant << " " << m.cursor;
            EXPECT_FLOAT_EQ(offset->offsetY, 5.0f * n) << variant << " " << m.cursor;
        }
        e->DestroyNow();
    }
}

class AllStarResult : public AllStar {
protected:
    CActionTougijyoAllStarResult* Result() {
        auto* r = dynamic_cast<CActionTougijyoAllStarResult*>(CreateAction(kTougijyoAllStarResultActionId, nullptr));
        EXPECT_NE(r, nullptr);
        zelk_test::CseProjects::Pump();
        Deliver(r);
        return r;
    }
    // Frames until the step changes (bounded).
    static int32_t Until(CActionTougijyoAllStarResult* r, int32_t step) {
        int32_t frames = 0;
        while (r->step < step && frames < 2000) {
            r->Step(false);
            ++frames;
        }
        return frames;
    }
    // The result of a tournament lost in round 0 against fighter 0 ("Ace"), drawn once: its first printed lines.
    std::vector<std::string> DrawRoundZeroLoss(CFont& font) {
        const uint8_t ids[3] = {0, 1, 2};
        SetArenaOpponents(ids);
        auto* r = Result();
        Until(r, 5);
        font.m_prints = 0;
        r->Draw();
        std::vector<std::string> printed;
        for (int32_t i = 0; i < font.m_prints && i < 8; ++i) printed.emplace_back(font.m_recent[i].text);
        return printed;
    }
};

TEST_F(AllStarResult, TheTotalSumsThePrizesOfTheRoundsHandedOver) {
    const uint8_t ids[3] = {0, 1, 2};
    SetArenaOpponents(ids);
    struct Case {
        int32_t kind;
        int32_t won[3];
        int32_t total;
    } cases[] = {
        {30, {1, 1, 1}, 200000 + 100000 + 150000},
        {30, {1, 0, 0}, 200000},
        {30, {0, 0, 0}, 0},
        {31, {1, 1, 1}, 200000 + 100000 + 150000},
    };
    for (const Case& c : cases) {
        ArenaTournamentKind = c.kind;
        for (int32_t r = 0; r < 3; ++r) ArenaAllStarRoundWon[r] = c.won[r];
        auto* r = Result();
        EXPECT_EQ(r->total, c.total) << c.kind;
        r->DestroyNow();
    }
    const uint8_t far[3] = {7, 8, 200};  // outside the teams: no prize
    SetArenaOpponents(far);
    ArenaTournamentKind = 31;
    auto* r = Result();
    EXPECT_EQ(r->total, 0);
    EXPECT_EQ(AllStarPrize(30, 8), 100000);
    EXPECT_EQ(AllStarPrize(30, 9), 0);
}

// The result shows a line per round won and stops at the first round lost: lines 0 (first round), 1
// (semi-final), 2 (final) and 3 (popularity).
TEST_F(AllStarResult, TheLinesFollowTheRoundsWonUpToTheFirstLoss) {
    struct Case {
        int32_t won[3];
        int32_t shown[4];
    } cases[] = {{{1, 0, 0}, {1, 1, 0, 1}}, {{1, 1, 0}, {1, 1, 1, 1}}, {{0, 1, 1}, {1, 0, 0, 1}}};
    for (const Case& c : cases) {
        for (int32_t r = 0; r < 3; ++r) ArenaAllStarRoundWon[r] = c.won[r];
        auto* r = Result();
        Until(r, 5);
        for (int32_t line = 0; line < 4; ++line)
            EXPECT_EQ(r->lineShown[line], c.shown[line]) << c.won[0] << c.won[1] << c.won[2] << " line " << line;
        r->DestroyNow();
    }
}

TEST_F(AllStarResult, ALostFirstRoundGoesStraightToPopularityAndTheMoneyIsAddedOnce) {
    ArenaAllStarPopularity = 12;
    auto* r = Result();
    EXPECT_EQ(r->popularity, 12);
    EXPECT_GE(Until(r, 1), 120 + 61);  // the start delay, then a step of 61 frames
    EXPECT_EQ(r->lineShown[0], 1);
    Until(r, 2);
    EXPECT_EQ(r->step, 4);  // round 0 lost: no semi-final line
    EXPECT_EQ(r->lineShown[1], 0);
    EXPECT_EQ(r->lineShown[3], 1);
    r->Step(true);  // confirm is read only in step 5
    EXPECT_EQ(r->step, 4);
    Until(r, 5);
    EXPECT_TRUE(r->moneyAdded);
    // Confirm is read only once the total has been shown for 61 frames.
    for (int frame = 1; frame <= 60; ++frame) {
        r->Step(true);
        ASSERT_EQ(r->step, 5) << frame;
    }
    r->Step(true);
    EXPECT_EQ(r->step, 6);
    EXPECT_NE(r->GetFlags() & kActionFlagKilled, 0u);
    manager.DestroyAll();
    EXPECT_EQ(ArenaTournamentKind, kAllStarKindAfter);
    EXPECT_EQ(ArenaModeActive, 0);
}

// The talk that opened the result screen holds its message player's result-wait flag down from the
// screen's creation until it closes on confirm, whatever the screen's steps do in between.
TEST_F(AllStarResult, TheTalksMessagePlayerWaitsWhileTheResultIsOpen) {
    auto* conversation = dynamic_cast<CCCC*>(CreateAction(37, nullptr));
    ASSERT_NE(conversation, nullptr);
    CMsgPlay player;
    conversation->talkPlayer = &player;
    ASSERT_EQ(player.resultWait, 1);
    auto* r = Result();
    EXPECT_EQ(player.resultWait, 0) << "cleared as the screen opens";
    for (int32_t frame = 0; frame < 2000 && r->step < 5; ++frame) {
        r->Update();
        ASSERT_EQ(player.resultWait, 0) << "step " << r->step;
    }
    ASSERT_EQ(r->step, 5);
    for (int32_t frame = 0; frame < 61 && r->step == 5; ++frame) r->Step(true);
    ASSERT_NE(r->GetFlags() & kActionFlagKilled, 0u);
    EXPECT_EQ(player.resultWait, 0) << "still open until it is destroyed";
    manager.FlushDestroyQueue();
    EXPECT_EQ(GetActionById(kTougijyoAllStarResultActionId), nullptr);
    EXPECT_EQ(player.resultWait, 1) << "set again as the screen goes";
    EXPECT_EQ(player.releaseFlag, 0) << "the menu-closed flag is another one";
    conversation->talkPlayer = nullptr;
}

// The prize money goes to the protagonist's money counter once, when the total line shows, and only then.
TEST_F(AllStarResult, TheTotalIsAddedToTheMoneyCounterOnceWhenItShows) {
    const uint8_t ids[3] = {1, 3, 4};
    SetArenaOpponents(ids);
    for (int32_t& w : ArenaAllStarRoundWon) w = 1;
    const int32_t before = data->GetCounter(0);
    auto* r = Result();
    ASSERT_EQ(r->total, 100000 + 100000 + 50000);
    Until(r, 4);
    EXPECT_EQ(data->GetCounter(0), before);  // the popularity line: nothing yet
    EXPECT_EQ(r->lineShown[4], 0);
    Until(r, 5);
    EXPECT_EQ(r->lineShown[4], 1);
    EXPECT_EQ(data->GetCounter(0), before + r->total);
    for (int32_t frame = 0; frame < 200; ++frame) r->Step(false);
    EXPECT_EQ(data->GetCounter(0), before + r->total);
}

TEST_F(AllStarResult, TheLinesPrintTheBoundTextsOfTheStringTable) {
    CFont font;
    g_pFont = &font;
    ScopedArenaText title(AllStarTournamentTexts[0], "ALL STAR");
    ScopedArenaText round0(TournamentRoundFormatTexts[0], "R1 %s");
    ScopedArenaText lose(BoutOutcomeTexts[1], "LOSE");
    ScopedArenaText prize0(TournamentPrizeFormatTexts[0], "Y%d");
    ScopedArenaText popularity(EarnedPopularityLabelText, "Crowd");
    ScopedArenaText popularityPrize(TournamentFeeFormatText, "500 x %d");
    ScopedArenaText totalLabel(TournamentTotalLabelText, "TOTAL");
    ArenaAllStarPopularity = 3;
    EXPECT_EQ(DrawRoundZeroLoss(font), (std::vector<std::string>{"ALL STAR", "R1 Ace", "LOSE", "Y0", "Crowd", "500 x 3", "TOTAL", "\\0"}));
    g_pFont = nullptr;
}

TEST_F(AllStarResult, WithoutAStringTableTheLinesReadTheBuiltInRoundOutcomeAndTotalTexts) {
    CFont font;
    g_pFont = &font;
    ArenaAllStarPopularity = 3;
    const std::vector<std::string> printed = DrawRoundZeroLoss(font);
    ASSERT_GE(printed.size(), 7u);
    EXPECT_EQ(printed[1], "一回戦 Ace");
    EXPECT_EQ(printed[2], "LOSE");
    EXPECT_EQ(printed[3], "\\0") << "the lost round's prize, in yen";
    EXPECT_EQ(printed[5], "\\500 × 3") << "the popularity points at 500 yen each";
    EXPECT_EQ(printed[6], "TOTAL");
    g_pFont = nullptr;
}

TEST(ArenaText, FormatsFillOnlyWhatTheyAreGiven) {
    char out[32];
    struct Case {
        const char* format;
        const char* text;
        int32_t number;
        const char* want;
    } cases[] = {
        {"R1 %s", "Ace", 0, "R1 Ace"},
        {"\\%d", nullptr, 150000, "\\150000"},
        {"%s %s %n %x", "a", 0, "a %s %n %x"},
        {"100%%", nullptr, 0, "100%"},
        {nullptr, "a", 0, ""},
        {"%s", "a very long opponent name that does not fit", 0, "a very long opponent name that "},
    };
    for (const Case& c : cases) {
        FormatArenaText(out, sizeof out, c.format, c.text, c.number);
        EXPECT_STREQ(out, c.want) << (c.format ? c.format : "null");
    }
}

}  // namespace
