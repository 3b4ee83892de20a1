#include "src/colosseum/arena_result.h"

#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/colosseum/arena_match.h"
#include "src/file/file_texture.h"
#include "src/file/file_tougijyo.h"
#include "src/menu/item_get_window.h"
#include "src/pause/completion_counts.h"
#include "src/pause/completion_unlock.h"
#include "src/save_data/achievements.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "tests/src/colosseum/arena_fixture.h"
#include "src/cse/font.h"
#include "src/msg/language_index.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/tougijyo_writer.h"

namespace {

class ArenaResult : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        g_pActionManager = &manager;
        ClearArenaBonus();
        ArenaModeActive = 1;
        ArenaTournamentKind = 2;
        const uint8_t ids[3] = {4, 5, 6};
        SetArenaOpponents(ids);
        // Kind 2's prizes: money 10/11, points 12/13, counter 14/15 (first win / later wins).
        tournamentBytes = zelk_test::write_tougijyo_t({{2, 10, "1000"}, {2, 11, "100"}, {2, 12, "50"}, {2, 13, "5"}, {2, 14, "20"}, {2, 15, "2"}});
        emptyBytes = zelk_test::write_tougijyo({}, false);
        tagBytes = zelk_test::write_tougijyo_tag({});
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        ClearArenaBonus();
        ArenaTest::TearDown();
    }
    // The screen with its tables delivered and its face atlas loaded; the outcome is settled at once (the
    // layout is not needed for the record and the rows).
    CActionTougijyoResult* Open() {
        auto* r = dynamic_cast<CActionTougijyoResult*>(CreateAction(kTougijyoResultActionId, nullptr));
        EXPECT_NE(r, nullptr);
        DeliverArenaTable(*r->tournaments, tournamentBytes);
        DeliverArenaTable(*r->fighters, emptyBytes);
        DeliverArenaTable(*r->tags, tagBytes);
        r->SettleOutcome();
        r->state = 1;
        return r;
    }
    // Steps until the state leaves `from` (bounded).
    static void RunState(CActionTougijyoResult* r, int32_t from) {
        for (int32_t i = 0; i < 2000 && r->state == from; ++i) r->Step(false);
    }
    CActionManager manager;
    std::string tournamentBytes, emptyBytes, tagBytes;
};

TEST_F(ArenaResult, AWonTournamentCountsWinsAChampionshipAndTheKindsPrizeRow) {
    Flag(837), Flag(838), Flag(839);
    AddArenaBonus(0, 6);  // 500
    AddArenaBonus(2, 0), AddArenaBonus(2, 0);  // two heat actions, 600
    AddArenaBonus(5, 0);  // crushing defeat shown, complete defeat not
    AddArenaBonus(6, 0);
    auto* r = Open();
    EXPECT_EQ(r->outcome, 3);
    EXPECT_EQ(r->firstPrize, 1);
    EXPECT_EQ(GetArenaChampionships(2), 1);
    EXPECT_EQ(GetArenaEntries(2), 1);
    for (int32_t f : {4, 5, 6}) EXPECT_EQ(CountArenaWinsVs(f), 1) << f;
    EXPECT_EQ(CScenarioState::TestNamedFlag(1590, 1), 1);  // protagonist 1: 1588 + kind
    touchedFlags.push_back(1590);
    ASSERT_EQ(r->rowCount, 3);
    EXPECT_EQ(r->rows[0].points, 500 + 3000);
    EXPECT_EQ(r->rows[1].kind, 1);
    EXPECT_EQ(r->rows[1].count, 2);
    EXPECT_EQ(r->rows[2].kind, 4);
    EXPECT_EQ(r->wins, 3);
    EXPECT_EQ(r->matches, 3);
}

TEST_F(ArenaResult, LostRoundsCountWinsUpToTheLossAndNoPrizeRow) {
    struct Case {
        std::vector<int32_t> flags;
        int32_t outcome, wins, losses;
    } cases[] = {{{}, 0, 0, 1}, {{837}, 1, 1, 1}, {{837, 838}, 2, 2, 1}};
    for (const Case& c : cases) {
        data->ResetGameData();
        for (int32_t n : c.flags) Flag(n);
        auto* r = Open();
        EXPECT_EQ(r->outcome, c.outcome);
        EXPECT_EQ(r->wins, c.wins);
        EXPECT_EQ(r->losses, c.losses);
        EXPECT_EQ(r->rows[0].points, 0);
        EXPECT_FALSE(r->TournamentWon());
        r->DestroyNow();
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 0);
    }
}

TEST_F(ArenaResult, KindsOutsideTheRegularOnesIndexNoPerKindTable) {
    ArenaTournamentKind = 20;
    Flag(839);
    auto* r = Open();
    EXPECT_EQ(r->rows[0].points, 0);  // no prize row for kind 20
    EXPECT_EQ(r->MoneyPrize(), 0);    // nor reward cells
    for (int32_t n = 1588; n < 1588 + 13; ++n) EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1), 0) << n;
}

TEST_F(ArenaResult, TheFameRollsToTheTargetAndTheRecordTakesTheDelta) {
    SetArenaFame(20000);  // level 1 (x1.1)
    Flag(839);
    auto* r = Open();
    EXPECT_EQ(r->startLevel, 1);
    RunState(r, 1);
    ASSERT_EQ(r->state, 2);
    EXPECT_EQ(r->delta, 3000 * 11 / 10);
    EXPECT_EQ(r->targetPoints, 20000u + 3300u);
    int32_t frames = 0;
    while (r->state == 2 && frames < 1000) {
        r->Step(false);
        ++frames;
    }
    EXPECT_EQ(frames, 121);
    EXPECT_EQ(r->displayedPoints, 23300u);
    r->Step(true);  // confirm
    EXPECT_EQ(r->state, 4);
    EXPECT_EQ(GetArenaFame(), 23300u);
}

TEST_F(ArenaResult, APenaltyStopsAtTheLevelsFloorAndTheTopLevelDoesNotRoll) {
    struct Case {
        uint32_t fame;
        int32_t bonusKind;
        uint32_t wantTarget, wantRecord;
    } cases[] = {
        {25500, 6, 25000, 25000},    // level 2: -1000 x 1.2 stops at 25000
        {300000, 0, 300000, 300000}, // level 9: capped, no roll
        {300000, 6, 300000, 300000},
    };
    for (const Case& c : cases) {
        data->ResetGameData();
        SetArenaFame(c.fame);
        ClearArenaBonus();
        AddArenaBonus(c.bonusKind, 0);
        auto* r = Open();
        RunState(r, 1);
        EXPECT_EQ(r->targetPoints, c.wantTarget) << c.fame;
        if (c.fame == kArenaFameTop) {
            EXPECT_EQ(r->rollSound, 0xFFFFFFFFu);
            r->Step(false);
            EXPECT_EQ(r->state, 3);  // straight to the confirm wait
            EXPECT_FLOAT_EQ(r->GaugePercent(), 100.0f);
        }
        RunState(r, 2);
        r->Step(true);
        EXPECT_EQ(GetArenaFame(), c.wantRecord) << c.fame;
        r->DestroyNow();
    }
}

TEST_F(ArenaResult, PrizesFollowTheRewardColumnsAndTheFameLevel) {
    Flag(839);
    SetArenaFame(50000);  // level 3 after the win's points stay within it
    auto* r = Open();
    RunState(r, 1);
    RunState(r, 2);
    EXPECT_EQ(GetFameLevel(r->targetPoints), 3);
    EXPECT_EQ(r->MoneyPrize(), 1000 + 5000);
    EXPECT_EQ(r->PointsPrize(), 50);
    EXPECT_EQ(r->CounterPrize(), 20 * 16 / 10);
    r->Step(true);
    for (int32_t i = 0; i < 62; ++i) r->Step(false);
    EXPECT_EQ(r->state, 6);  // the money prize's window is open
    auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_item, 489);
    // A second win of the kind reads the later columns.
    r->DestroyNow();
    auto* again = Open();
    EXPECT_EQ(again->firstPrize, 0);
    EXPECT_EQ(again->moneyColumn, 11u);
    EXPECT_EQ(again->PointsPrize(), 5);
}

// A won tournament hands out its three prizes one window after another: the money (item 489), then the
// points (item 490, given to the protagonist when that window is confirmed), then the counter (item 491, on
// counter 4); the screen goes once the last window has closed.
TEST_F(ArenaResult, TheWonPrizesFollowOneAnotherAndTheScreenGoesAfterTheLast) {
    Flag(839);
    SetArenaFame(50000);
    auto* r = Open();
    RunState(r, 1);
    RunState(r, 2);
    r->Step(true);
    RunState(r, 4);
    r->Step(false);
    ASSERT_EQ(r->state, 6);
    CProtagonistRecord* record = g_pSaveData->GetProtagonistRecord(GetCurrentProtagonist());
    ASSERT_NE(record, nullptr);
    const uint32_t experience = record->GetExperience();
    const int32_t counter = g_pSaveData->GetCounter(4);
    auto window = [] { return dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId)); };
    // One frame as the manager runs it: the open window, the screen, then the frame's deferred destruction.
    auto frame = [&](bool confirm) {
        if (CActionItemGetWindow* w = window()) w->Update();
        r->Step(confirm);
        manager.FlushDestroyQueue();
    };
    // Each window is confirmed once its layout is up; the next prize waits for it to have gone.
    const struct {
        int32_t state;
        uint16_t item;
        uint32_t experienceGain;  // since the first window, once this one is confirmed
        int32_t counterGain;      // since the first window, while this one is open
    } kPrizes[] = {{6, 489, 0, 0}, {9, 490, 50, 0}, {12, 491, 50, 20 * 16 / 10}};
    for (const auto& p : kPrizes) {
        SCOPED_TRACE(p.item);
        for (int32_t i = 0; i < 120 && r->state != p.state; ++i) frame(false);
        ASSERT_EQ(r->state, p.state);
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(window()->m_item, p.item);
        EXPECT_EQ(g_pSaveData->GetCounter(4) - counter, p.counterGain);
        window()->m_layoutReady = true;
        r->Step(true);
        EXPECT_EQ(r->state, p.state + 1);
        EXPECT_EQ(record->GetExperience() - experience, p.experienceGain);
    }
    for (int32_t i = 0; i < 120 && GetActionById(kTougijyoResultActionId) != nullptr; ++i) frame(false);
    EXPECT_EQ(GetActionById(kTougijyoResultActionId), nullptr);
}

TEST_F(ArenaResult, DestroyingTheScreenEndsTheArenaMatch) {
    Flag(307);
    auto* r = Open();
    r->DestroyNow();
    EXPECT_EQ(ArenaModeActive, 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(307, 1), 0);
}

// A won tournament sets its champion flag: 1588 + kind (kinds 0-12) for the other protagonists, 1077 + kind
// (kinds 1-12 only) for protagonist 0.
TEST_F(ArenaResult, TheChampionFlagFollowsTheProtagonistAndTheKind) {
    for (int32_t n = 1077; n <= 1089; ++n) touchedFlags.push_back(n);
    for (int32_t n = 1588; n <= 1600; ++n) touchedFlags.push_back(n);
    struct Case {
        int32_t protagonist, kind, flag;  // 0: none
    } cases[] = {{0, 0, 0}, {0, 3, 1080}, {0, 12, 1089}, {1, 0, 1588}, {3, 12, 1600}};
    for (const Case& c : cases) {
        data->ResetGameData();
        for (int32_t n : touchedFlags) CScenarioState::SetNamedFlag(n, 0);
        ProtagonistStandIn = c.protagonist;
        ArenaTournamentKind = c.kind;
        Flag(839);
        auto* r = Open();
        for (int32_t n = 1077; n <= 1600; n = n == 1089 ? 1588 : n + 1)
            EXPECT_EQ(CScenarioState::TestNamedFlag(n, 1), n == c.flag ? 1 : 0) << c.protagonist << "/" << c.kind << " flag " << n;
        r->DestroyNow();
    }
}

// Winning the last missing kind of 1-12 sets the all-kinds-won flag and gives the title-match entry right;
// eleven of them are not enough. The third protagonist, once all kinds are won, gets a lost right back by
// winning the grand prix (kind 1), not by another kind.
TEST_F(ArenaResult, AllKindsWonGivesTheTitleRightAndTheGrandPrixGivesItBack) {
    ProtagonistStandIn = 2;
    for (int32_t k = 2; k <= 11; ++k) CountArenaChampionship(k);
    auto win = [&](int32_t kind) {
        ArenaModeActive = 1;
        ArenaTournamentKind = kind;
        Flag(839);
        Open()->DestroyNow();
    };
    win(1);
    EXPECT_FALSE(GetArenaAllKindsWon());
    EXPECT_FALSE(HasTitleEntryRight());
    win(12);
    EXPECT_TRUE(GetArenaAllKindsWon());
    EXPECT_TRUE(HasTitleEntryRight());
    SetArenaTitleEntryRight(0);
    win(2);
    EXPECT_FALSE(HasTitleEntryRight());
    win(1);
    EXPECT_TRUE(HasTitleEntryRight());
}

// The third protagonist's title match: a win counts a defence (the best count follows) and chooses the next
// challenger; a loss takes the entry right away and with it the current defence count.
TEST_F(ArenaResult, TheTitleMatchCountsADefenceOrTakesTheEntryRight) {
    ProtagonistStandIn = 2;
    SetArenaTitleEntryRight(1);
    CountTitleDefence();
    auto match = [&](bool won) {
        ArenaModeActive = 1;
        ArenaTournamentKind = 0;
        const uint8_t ids[3] = {7, 7, 7};
        SetArenaOpponents(ids);
        if (won) Flag(1092);
        Open()->DestroyNow();
    };
    match(true);
    EXPECT_EQ(GetTitleDefences(), 2);
    EXPECT_EQ(GetBestTitleDefences(), 2);
    EXPECT_TRUE(HasTitleEntryRight());
    EXPECT_EQ(data->GetArenaPickCount(), 1);
    EXPECT_EQ(GetTitleChallenger(), 4);  // the first of the fixed list
    EXPECT_EQ(CountArenaWinsVs(7), 1);   // one match, not three
    match(false);
    EXPECT_FALSE(HasTitleEntryRight());
    EXPECT_EQ(GetTitleDefences(), 0);
    EXPECT_EQ(GetBestTitleDefences(), 2);
    EXPECT_EQ(data->GetArenaPickCount(), 1);
    EXPECT_EQ(CountArenaLossesVs(7), 1);
}

// The money and counter prizes take the fame level the win's points reach; the third protagonist's gauge
// reaching level 2 grants the fame trophy, another protagonist's does not.
TEST_F(ArenaResult, PrizesAndTheFameTrophyTakeTheLevelTheWinReaches) {
    const uint64_t savedTrophies = g_UnlockedTrophies;
    for (int32_t protagonist : {2, 1}) {
        data->ResetGameData();
        g_UnlockedTrophies = 0;
        ProtagonistStandIn = protagonist;
        ArenaModeActive = 1;
        ArenaTournamentKind = 2;
        SetArenaFame(22000);  // level 1: the kind's 3000 points x 1.1 reach 25300, level 2
        Flag(839);
        auto* r = Open();
        RunState(r, 1);
        RunState(r, 2);
        EXPECT_EQ(r->targetPoints, 25300u);
        EXPECT_EQ(r->MoneyPrize(), 1000 + 3000) << protagonist;
        EXPECT_EQ(r->CounterPrize(), 20 * 14 / 10) << protagonist;
        EXPECT_EQ((g_UnlockedTrophies >> 21) & 1u, protagonist == 2 ? 1u : 0u) << protagonist;
        r->DestroyNow();
    }
    g_UnlockedTrophies = savedTrophies;
}

TEST_F(ArenaResult, AllChampionshipsRecordTheCompletionUnlock) {
    g_CompletionCategoryCounts[2].done = [] { return 25u; };
    g_CompletionUnlocks = {};
    Open();
    EXPECT_EQ(g_CompletionUnlocks.lastItem, 799);
    g_CompletionCategoryCounts[2].done = nullptr;
}

}  // namespace

namespace {

TEST_F(ArenaResult, TheScreenPrintsTheEvaluationWithTheStartLevelsMultiplier) {
    zelk_test::CseProjects projects({{"pjs_mg_tougijyou_result", zelk_test::simple_csb(6, 3, 4)}});
    CFont font;
    g_pFont = &font;
    const int savedLanguage = g_LanguageIndex;
    g_LanguageIndex = 0;
    SetArenaFame(20000);
    Flag(839);
    auto* r = dynamic_cast<CActionTougijyoResult*>(CreateAction(kTougijyoResultActionId, nullptr));
    zelk_test::CseProjects::Pump();
    DeliverArenaTable(*r->tournaments, tournamentBytes);
    DeliverArenaTable(*r->fighters, emptyBytes);
    DeliverArenaTable(*r->tags, tagBytes);
    r->faces->loaded = true;
    r->faces->result = 1;
    r->Step(false);
    ASSERT_EQ(r->state, 1);
    for (int32_t i = 0; i < 40; ++i) r->Step(false);
    ASSERT_EQ(r->rowsRevealed, 1);
    font.m_prints = 0;
    r->Draw();
    std::vector<std::string> last;
    for (int32_t i = font.m_prints - 8; i < font.m_prints; ++i) last.emplace_back(font.m_recent[i % 8].text);
    // ... row 0's label and points, the bonus heading, the multiplier, the delta, the title, the points
    // still needed and the prompt.
    EXPECT_EQ(last[0], "優　勝");
    EXPECT_EQ(last[1], "3000pt");
    EXPECT_EQ(last[3], "x1.1");
    EXPECT_EQ(last[4], "3300pt");
    EXPECT_EQ(last[6], "5000pt");  // 25000 - 20000
    EXPECT_EQ(last[7], "<Action:Button_Cross,UI>");
    g_LanguageIndex = 3;  // the western points
    font.m_prints = 0;
    r->Draw();
    last.clear();
    for (int32_t i = font.m_prints - 8; i < font.m_prints; ++i) last.emplace_back(font.m_recent[i % 8].text);
    EXPECT_EQ(last[1], "3,000 pt");
    g_LanguageIndex = savedLanguage;
    g_pFont = nullptr;
}

// The evaluation's texts come from the string table when a bound text carries the conversions it is printed
// with; a missing or unfitting one gives way to the built-in text.
TEST_F(ArenaResult, TheEvaluationPrintsTheBoundTextsThatFitTheirConversions) {
    zelk_test::CseProjects projects({{"pjs_mg_tougijyou_result", zelk_test::simple_csb(6, 3, 4)}});
    CFont font;
    g_pFont = &font;
    const int savedLanguage = g_LanguageIndex;
    g_LanguageIndex = 0;
    ScopedArenaText label(BattleRatingLabelText, "Rating");
    ScopedArenaText winLoss(WinLossFormatText, "W%d L%d");
    ScopedArenaText heat(BattleRatingDetailTexts[1], "Heat %d %s");  // one conversion too many
    ScopedArenaText bonus(BattleRatingDetailTexts[6], "Bonus");
    Flag(837);  // the first round won, the semi-final lost
    AddArenaBonus(2, 0);
    AddArenaBonus(2, 0);
    auto* r = dynamic_cast<CActionTougijyoResult*>(CreateAction(kTougijyoResultActionId, nullptr));
    zelk_test::CseProjects::Pump();
    DeliverArenaTable(*r->tournaments, tournamentBytes);
    DeliverArenaTable(*r->fighters, emptyBytes);
    DeliverArenaTable(*r->tags, tagBytes);
    r->faces->loaded = true;
    r->faces->result = 1;
    r->Step(false);
    ASSERT_EQ(r->state, 1);
    ASSERT_EQ(r->rowCount, 2);
    auto lastPrints = [&](int32_t rows) {
        r->rowsRevealed = rows;
        font.m_prints = 0;
        r->Draw();
        std::vector<std::string> last;
        for (int32_t i = font.m_prints - 8; i < font.m_prints; ++i) last.emplace_back(font.m_recent[i % 8].text);
        return last;
    };
    EXPECT_EQ(lastPrints(0)[1], "Rating");
    EXPECT_EQ(lastPrints(1)[0], "W1 L1");
    const std::vector<std::string> two = lastPrints(2);
    EXPECT_EQ(two[0], "ヒートアクション×2");
    EXPECT_EQ(two[2], "Bonus");
    g_LanguageIndex = savedLanguage;
    g_pFont = nullptr;
}

// The result layout: the main panel carries the bracket's round nodes 106-108, the level pointer's nodes
// 177-186 and the gauge's node 187
// (node n at (10 n, 5 n)); the other objects have three animations of four frames.
zelk_test::CsbProjectSpec ResultLayout() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(6, 3, 4);
    std::vector<int> gaugeNodes;
    for (int n = 177; n <= 187; ++n) gaugeNodes.push_back(n);
    for (int n = 106; n <= 108; ++n) gaugeNodes.push_back(n);  // the bracket's three rounds
    p.objects[0] = zelk_test::csb_tree(gaugeNodes);
    return p;
}

// The screen with its layout and tables, the face atlas arrived with the given result, stepped into the
// row reveal.
class ArenaResultScreen : public ArenaResult {
protected:
    CActionTougijyoResult* OpenScreen(int32_t faceResult) {
        auto* r = dynamic_cast<CActionTougijyoResult*>(CreateAction(kTougijyoResultActionId, nullptr));
        EXPECT_NE(r, nullptr);
        zelk_test::CseProjects::Pump();
        DeliverArenaTable(*r->tournaments, tournamentBytes);
        DeliverArenaTable(*r->fighters, emptyBytes);
        DeliverArenaTable(*r->tags, tagBytes);
        r->faces->loaded = true;
        r->faces->result = faceResult;
        r->faces->texture = faceResult == 1 ? 3 : -1;
        r->Step(false);
        return r;
    }
    zelk_test::CseProjects projects{{{"pjs_mg_tougijyou_result", ResultLayout()}}};
};

// The gauge sits at node 187 from the first frame of the reveal; each level reached during the roll restarts
// the level-up effect, which turns to its closing animation 61 frames later, and puts the level pointer at
// that level's node on the frame the level is reached.
TEST_F(ArenaResultScreen, TheGaugeAndTheLevelPointerSitAtTheirNodesAsTheFameRolls) {
    SetArenaFame(9000);                              // level 0 (x1.0)
    Flag(839);                                       // a won final: kind 2's 3000
    for (int32_t i = 0; i < 4; ++i) AddArenaBonus(0, 0);  // 4 x 4000: the roll ends at 28000, level 2
    CActionTougijyoResult* r = OpenScreen(1);
    ASSERT_EQ(r->state, 1);
    CSEObj* const gauge = r->objects[2];
    CSEObj* const layer = r->objects[3];
    CSEObj* const effect = r->objects[4];
    CSEObj* const pointer = r->objects[5];
    ASSERT_TRUE(gauge != nullptr && layer != nullptr && effect != nullptr && pointer != nullptr);
    for (CSEObj* o : {gauge, layer}) {
        EXPECT_FLOAT_EQ(o->m_x, 1870.0f);
        EXPECT_FLOAT_EQ(o->m_y, 935.0f);
    }
    EXPECT_TRUE(effect->IsHidden());
    EXPECT_TRUE(pointer->IsHidden());
    std::vector<int32_t> levelsReached;
    int32_t level = r->displayedLevel, sinceLevelUp = -1;
    // The roll, then the wait for confirm until the last level-up effect has closed.
    for (int32_t frame = 0; frame < 1000 && (r->state < 3 || sinceLevelUp <= 61); ++frame) {
        zelk_test::CseProjects::Frames(1);
        r->Step(false);
        if (sinceLevelUp >= 0) ++sinceLevelUp;
        if (r->displayedLevel != level) {
            level = r->displayedLevel;
            levelsReached.push_back(level);
            sinceLevelUp = 1;
            EXPECT_FALSE(pointer->IsHidden()) << level;
            EXPECT_FLOAT_EQ(pointer->m_x, 10.0f * float(177 + level)) << level;
            EXPECT_FLOAT_EQ(pointer->m_y, 5.0f * float(177 + level)) << level;
            EXPECT_FALSE(effect->IsHidden()) << level;
            EXPECT_EQ(effect->m_animId, 0) << level;
        }
        if (sinceLevelUp >= 1 && sinceLevelUp < 61) {
            EXPECT_EQ(effect->m_animId, 0) << level << " " << sinceLevelUp;
        } else if (sinceLevelUp == 61) {
            EXPECT_EQ(effect->m_animId, 2) << level;
        }
        EXPECT_FLOAT_EQ(gauge->m_x, 1870.0f);
    }
    EXPECT_EQ(levelsReached, (std::vector<int32_t>{1, 2}));
    EXPECT_GT(sinceLevelUp, 61);
    EXPECT_EQ(r->state, 3);
}

// The opponents met are shown with their faces from the atlas: a singles face whole and square, both members
// of a tag pair as half-height bands of their cells. A face atlas that failed leaves the faces out and the
// screen goes on.
TEST_F(ArenaResultScreen, TheOpponentsMetShowTheirFacesAndAFailedAtlasLeavesThemOut) {
    struct Case {
        int32_t kind;
        int32_t wonFlag;  // the last round flag won
        int32_t faceResult;
        std::vector<int32_t> faces;  // the fighter ids drawn, in order
    };
    const Case cases[] = {
        {2, 839, 1, {4, 5, 6}},        // a won final: all three opponents
        {2, 837, 1, {4, 5}},           // out in the semi-final: the first two
        {4, 837, 1, {2, 4, 3, 19}},    // tag: pairs 1 and 2, both members each
        {2, 839, 0, {}},               // the atlas failed: no faces, but the screen runs
    };
    for (const Case& c : cases) {
        zelk_test::ScopedBatchList batch;
        ArenaTournamentKind = c.kind;
        const uint8_t ids[3] = {uint8_t(c.kind == 4 ? 1 : 4), uint8_t(c.kind == 4 ? 2 : 5), uint8_t(c.kind == 4 ? 3 : 6)};
        SetArenaOpponents(ids);
        Flag(c.wonFlag);
        CActionTougijyoResult* r = OpenScreen(c.faceResult);
        ASSERT_EQ(r->state, 1) << c.kind << " " << c.faceResult;
        batch.clear();
        r->Draw();
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
        ASSERT_EQ(quads.size(), c.faces.size()) << c.kind << " " << c.faceResult;
        for (size_t i = 0; i < quads.size(); ++i) {
            const ArenaFaceRect cell = GetArenaFaceCell(c.faces[i], false, false);
            const float span = cell.bottom - cell.top;
            const bool tag = c.kind == 4;
            EXPECT_EQ(quads[i].texture, 3) << i;
            EXPECT_FLOAT_EQ(quads[i].uv[0], cell.left) << i;
            EXPECT_FLOAT_EQ(quads[i].uv[1], tag ? cell.top + span * 3.0f / 8.0f : cell.top) << i;
            EXPECT_FLOAT_EQ(quads[i].uv[3], tag ? cell.top + span * 7.0f / 8.0f : cell.bottom) << i;
            EXPECT_NEAR(quads[i].height() * (tag ? 2.0f : 1.0f), quads[i].width(), 0.01f) << i;
        }
        r->Kill();
        manager.DestroyAll();
        ClearArenaBonus();
        for (int32_t n : {837, 838, 839}) Flag(n, 0);
    }
}

// The evaluation's texts that stand out keep their colours: the championship, the defeats and a penalty, and
// the fame still needed.
TEST_F(ArenaResultScreen, TheChampionshipTheDefeatsAndThePenaltyPrintInTheirColours) {
    CFont font;
    g_pFont = &font;
    const int savedLanguage = g_LanguageIndex;
    g_LanguageIndex = 0;
    struct Case {
        bool won;
        std::string label;  // the last row's label
        uint32_t labelColour;
        bool penalty;
    };
    const Case cases[] = {{true, "優　勝", 0xFF8080FFu, false}, {false, "惨敗", 0xFFFFBA00u, true}};
    for (const Case& c : cases) {
        if (c.won) Flag(839);
        else AddArenaBonus(5, 0);  // a crushing defeat
        CActionTougijyoResult* r = OpenScreen(1);
        ASSERT_EQ(r->state, 1);
        r->rowsRevealed = r->rowCount;
        font.m_prints = 0;
        r->Draw();
        std::vector<CFont::PrintRecord> last;
        for (int32_t i = font.m_prints - 8; i < font.m_prints; ++i) last.push_back(font.m_recent[i % 8]);
        const uint32_t plain = last[7].colour;  // the prompt keeps the node's colour
        EXPECT_STREQ(last[0].text, c.label.c_str());
        EXPECT_EQ(last[0].colour, c.labelColour) << c.label;
        EXPECT_EQ(last[2].colour, c.penalty ? 0xFF8080FFu : plain) << last[2].text;
        EXPECT_EQ(last[6].colour, 0xFFDDDD3Du) << last[6].text;  // the fame still needed
        EXPECT_NE(plain, 0xFFDDDD3Du);
        r->Kill();
        manager.DestroyAll();
        ClearArenaBonus();
        Flag(839, 0);
    }
    g_LanguageIndex = savedLanguage;
    g_pFont = nullptr;
}

// The bracket marks each round fought: frame 0 won, frame 1 lost, hidden a round never reached. A won title
// match is one round against one opponent: the championship label, the first round won, the other two hidden,
// and the prizes all the same.
TEST_F(ArenaResultScreen, TheBracketMarksTheRoundsFoughtAndAWonTitleMatchIsOneRound) {
    CFont font;
    g_pFont = &font;
    const int savedLanguage = g_LanguageIndex;
    g_LanguageIndex = 0;
    constexpr int32_t kHidden = -1;
    const struct {
        const char* what;
        int32_t kind;
        std::vector<int32_t> flags;
        int32_t marks[3];  // nodes 106, 107, 108
        const char* label;  // the last row's label, null when not checked
    } kCases[] = {
        {"out in the first round", 2, {}, {1, kHidden, kHidden}, nullptr},
        {"out in the semi-final", 2, {837}, {0, 1, kHidden}, nullptr},
        {"out in the final", 2, {837, 838}, {0, 0, 1}, nullptr},
        {"the final won", 2, {837, 838, 839}, {0, 0, 0}, "優　勝"},
        {"the title match won", 0, {1092}, {0, kHidden, kHidden}, "優　勝"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ArenaTournamentKind = c.kind;
        const uint8_t ids[3] = {4, 5, 6};
        SetArenaOpponents(ids);
        for (int32_t n : c.flags) Flag(n);
        CActionTougijyoResult* r = OpenScreen(1);
        ASSERT_EQ(r->state, 1);
        r->Step(false);
        for (int32_t i = 0; i < 3; ++i) {
            const CSENodeRecord* node = r->objects[0]->FindNode(uint32_t(106 + i));
            ASSERT_NE(node, nullptr);
            EXPECT_EQ((node->flags & kCseNodeForcedHidden) != 0, c.marks[i] == kHidden) << 106 + i;
            if (c.marks[i] != kHidden) {
                EXPECT_NE(node->flags & kCseNodeFrozen, 0u) << 106 + i;
                EXPECT_FLOAT_EQ(node->frame, float(c.marks[i])) << 106 + i;
            }
        }
        if (c.label != nullptr) {
            r->rowsRevealed = r->rowCount;
            font.m_prints = 0;
            r->Draw();
            EXPECT_STREQ(font.m_recent[(font.m_prints - 8) % 8].text, c.label);
            EXPECT_TRUE(r->TournamentWon());
            // Only the opponent met counts a win in the title match.
            EXPECT_EQ(CountArenaWinsVs(4), 1);
            EXPECT_EQ(CountArenaWinsVs(5), c.kind == 0 ? 0 : 1);
            // Through the fame roll and its confirm, the money prize's window opens.
            for (int32_t i = 0; i < 2000 && r->state < 3; ++i) r->Step(false);
            r->Step(true);
            for (int32_t i = 0; i < 70 && r->state < 6; ++i) r->Step(false);
            ASSERT_EQ(r->state, 6);
            auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->m_item, 489);
        }
        r->Kill();
        manager.DestroyAll();
        ClearArenaBonus();
        data->ResetGameData();
        for (int32_t n : c.flags) Flag(n, 0);
    }
    g_LanguageIndex = savedLanguage;
    g_pFont = nullptr;
}

}  // namespace
