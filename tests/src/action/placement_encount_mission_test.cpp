#include "src/action/action_encount_mission.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "src/action/action_manager.h"
#include "src/scene/draw_node.h"
#include "src/cse/font.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/msg_play.h"
#include "src/stage/stage_action.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/encount_conversation.h"
#include "tests/support/encount_table_writer.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/scenario_tables_scope.h"
#include "tests/support/sound_core_fixture.h"
#include "src/snd_sys_cue/voice.h"

namespace {
namespace encount_mission_test {

using zelk_test::EncountRowSpec;

TEST(EncountTable, ReadsRowsAndLeavesOutSpotsPastSixteen) {
    std::vector<EncountRowSpec> specs(3);
    specs[0] = {12, 3, 77, "Lost cat", "Let it go", 0xFFFF, 0, 0, 0};
    specs[1] = {13, 16, 78, "x", "y"};
    specs[2] = {14, 15, 79, "Trig", "Again", 4, 5, 6, 7};
    const std::string image = zelk_test::write_encount_table(specs);
    std::vector<EncountRow> rows;
    ASSERT_TRUE(ReadEncountTable(reinterpret_cast<const uint8_t*>(image.data()), uint32_t(image.size()), &rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].flagGroup, 12);
    EXPECT_EQ(rows[0].pointKey, 77u);
    EXPECT_STREQ(rows[0].title, "Lost cat");
    EXPECT_STREQ(rows[0].second, "Let it go");
    EXPECT_EQ(rows[1].spot, 15);
    EXPECT_EQ(rows[1].triggerGroup, 4);
    EXPECT_EQ(rows[1].triggerBit, 5);
    EXPECT_EQ(rows[1].doneGroup, 6);
    EXPECT_EQ(rows[1].doneBit, 7);
}

TEST(EncountTable, RefusesCountsOffsetsAndTextsOutsideTheImage) {
    const std::string good = zelk_test::write_encount_table({EncountRowSpec{}, EncountRowSpec{}});
    struct Damage {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Damage damages[] = {
        {"count past the end", 0, 3},       {"huge count", 0, 0x7FFFFFFF},
        {"rows before the image", 4, -8},   {"rows past the end", 4, int32_t(good.size())},
        {"title before the image", 16, -40}, {"second past the end", 8 + 44 + 12, 1000},
    };
    for (const Damage& d : damages) {
        std::string bad = good;
        std::memcpy(&bad[d.at], &d.value, 4);
        std::vector<EncountRow> rows;
        EXPECT_FALSE(ReadEncountTable(reinterpret_cast<const uint8_t*>(bad.data()), uint32_t(bad.size()), &rows)) << d.what;
        EXPECT_TRUE(rows.empty());
    }
    std::string unterminated = good;
    unterminated.back() = 'x';
    std::vector<EncountRow> rows;
    EXPECT_FALSE(ReadEncountTable(reinterpret_cast<const uint8_t*>(unterminated.data()), uint32_t(unterminated.size()), &rows));
    for (uint32_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(ReadEncountTable(reinterpret_cast<const uint8_t*>(good.data()), cut, &rows)) << cut;
}

TEST(EncountTable, TextWidthsSkipTagsAndCountDoubleBytes) {
    EXPECT_EQ(EncountTextWidth("ab"), 24);
    EXPECT_EQ(EncountTextWidth("<c1>a</c>"), 12);
    EXPECT_EQ(EncountTextWidth("\x82\xA0" "a"), 36);
    EXPECT_EQ(EncountTextWidth(""), 0);
}

// An encounter mission on the district with a player fighter at the origin facing +z.
class EncounterMission : public ::testing::Test {
protected:
    // The story flags this test sets are put back when it ends.
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        savedActions = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        CScenarioState::s_namedPairs[64] = {10, 0};
        CScenarioState::s_namedPairs[65] = {20, 0};
        CScenarioState::s_namedPairs[63] = {30, 4};
        CScenarioState::SetNamedFlag(1180, 1);
        ProtagonistStandIn = 3;
        CurrentMissionStandIn = &mission;
        // The mission queued its edition flag when it was made; the story has taken it in by now.
        CScenarioState::DiscardQueuedFlags();
        stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
        stage->m_stageId = 0;
        talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(talk, nullptr);
        slots.SetPlayer(&player);
        player.SetPosition(EntityVec4{0, 0, 0, 0});
        player.SetAngle(0);
    }
    void TearDown() override {
        slots.Reset();
        actions->DestroyAll();
        delete actions;
        g_pActionManager = savedActions;
        ProtagonistStandIn = 0;
        CurrentMissionStandIn = nullptr;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        CScenarioState::s_namedPairs[63] = CScenarioState::s_namedPairs[64] = CScenarioState::s_namedPairs[65] = {0, 0};
    }
    CActionEncountMission* Start(const std::vector<EncountRowSpec>& rows) {
        EXPECT_TRUE(data.GiveTable(talk, rows));
        EXPECT_TRUE(data.GivePoints(talk, points));
        auto* m = dynamic_cast<CActionEncountMission*>(CreateAction(kEncountMissionActionId, nullptr));
        m->Update();  // Init
        return m;
    }
    // A talk point of the stage: it takes effect with the next Start.
    void Point(uint32_t key, float x, float z) { points[key] = {x, 0, z}; }

    CActionManager* actions = nullptr;
    CActionManager* savedActions = nullptr;
    CMission mission;
    CActionStage* stage = nullptr;
    CCCC* talk = nullptr;
    zelk_test::EncountConversationData data;
    std::map<uint32_t, std::array<float, 3>> points;
    Fighter player;
    zelk_test::TestFighterSlots slots;
};

TEST_F(EncounterMission, ASpotStartsBetweenFortyAndFiftyUnitsAhead) {
    struct Case {
        float x, z;
        bool starts;
    };
    const Case cases[] = {{0, 40, false}, {0, 45, true}, {0, -45, false}, {45, 0, false}, {0, 50, false}, {20, 40, true}};
    for (const Case& c : cases) {
        Point(1, c.x, c.z);
        CActionEncountMission* m = Start({{12, 0, 1}});
        m->ChooseSpots();
        ASSERT_NE(m->spots[0].row, nullptr);
        m->Update();
        EXPECT_EQ(m->state, c.starts ? 2 : 1) << c.x << " " << c.z;
        if (c.starts) {
            EXPECT_TRUE(CScenarioState::TestFlag(12, 0, 1));
            ASSERT_NE(m->title, nullptr);
            EXPECT_STREQ(m->title->text, "title");
            EXPECT_EQ(m->cues.back(), kEncountCueShown);
        }
        m->DestroyNow();
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
    }
}

TEST_F(EncounterMission, ATriggeredAssignmentStartsWherever) {
    Point(1, 500, -500);
    Point(2, 0, 45);
    CScenarioState::SetFlag(40, 1, true);
    CActionEncountMission* m = Start({{12, 2, 2}, {13, 5, 1, "Trig", "Again", 40, 1, 41, 0}});
    m->ChooseSpots();
    EXPECT_EQ(m->spots[2].row, nullptr);  // a triggered assignment is offered alone
    ASSERT_NE(m->spots[5].row, nullptr);
    m->Update();
    EXPECT_EQ(m->state, 2);
    EXPECT_EQ(m->current, &m->spots[5]);
}

TEST_F(EncounterMission, RecentSpotsAreLeftOutAndCompletedSpotsComeBack) {
    for (uint32_t k = 1; k <= 3; ++k) Point(k, 0, 45);
    CActionEncountMission* m = Start({{11, 0, 1}, {12, 1, 2}, {13, 2, 3}});
    m->recentSpots[0][0] = 0;
    m->recentSpots[0][1] = 1;
    m->ChooseSpots();
    EXPECT_EQ(m->spots[0].row, nullptr);
    EXPECT_EQ(m->spots[1].row, nullptr);
    ASSERT_NE(m->spots[2].row, nullptr);
    m->recentSpots[0][0] = m->recentSpots[0][1] = -1;
    CScenarioState::SetFlag(13, CScenarioState::GroupFlagCount(13) - 1, true);  // spot 2's only assignment is done
    CScenarioState::SetFlag(13, 3, true);
    m->ChooseSpots();
    ASSERT_NE(m->spots[2].row, nullptr);  // offered again, its flags cleared
    EXPECT_EQ(CScenarioState::s_flags[13], 0u);
    m->Update();
    EXPECT_EQ(m->state, 2);
    EXPECT_EQ(m->recentSpots[0][1], 0);  // the first spot in order started
    // The variant roll sets exactly one of three bits.
    const uint32_t variant = (CScenarioState::s_flags[30] >> 4) & 7u;
    m->RollVariant();
    EXPECT_EQ(__builtin_popcount((CScenarioState::s_flags[30] >> 4) & 7u), 1);
    (void)variant;
}

TEST_F(EncounterMission, ALateRandomAssignmentIsLetGoOnlyOnceThePlayerIsFar) {
    Point(1, 0, 45);
    CActionEncountMission* m = Start({{12, 0, 1}});
    m->ChooseSpots();
    m->Update();
    ASSERT_EQ(m->state, 2);
    m->timer = 10801.0f;
    m->Update();  // within 50 units of the spot: keeps running
    EXPECT_EQ(m->state, 2);
    player.SetPosition(EntityVec4{0, 0, -10, 0});  // 55 units away
    m->Update();
    EXPECT_EQ(m->state, 3);
    EXPECT_FALSE(CScenarioState::TestFlag(12, 0, 1));
    EXPECT_EQ(m->cues.back(), kEncountCueLetGo);
    ASSERT_NE(m->title, nullptr);
    EXPECT_STREQ(m->title->text, "second");
    // The cooldown ends after 7200 steps and offers spots again.
    m->timer = 7200.0f;
    m->Update();
    EXPECT_EQ(m->state, 1);
}

TEST_F(EncounterMission, ATitleWithTwoPassesScrollsAcrossTwiceAndGoes) {
    Point(1, 0, 45);
    CActionEncountMission* m = Start({{12, 0, 1, "abcd"}});  // 48 pixels wide
    m->ChooseSpots();
    m->Update();
    ASSERT_NE(m->title, nullptr);
    // One pass: from 1154 until x < 660 - 48, 3 pixels a frame.
    const int32_t framesPerPass = (kEncountTickerStart - (kEncountTickerEnd - 48)) / kEncountTickerStep + 1;
    int32_t frames = 0;
    while (m->title != nullptr && frames < 10000) {
        m->Ticker();
        ++frames;
    }
    EXPECT_EQ(frames, 2 * framesPerPass);  // the frame that ends the second pass removes it
    EXPECT_EQ(m->pendingText, nullptr);
}

// The draw node the action makes draws the ticker window and the part of the title inside it: the head that
// has scrolled out on the left is left out and the characters that would reach the right edge are cut.
TEST_F(EncounterMission, TheDrawNodeDrawsTheWindowAndTheVisiblePartOfTheTitle) {
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    Point(1, 0, 45);
    CActionEncountMission* m = Start({{12, 0, 1, "abcd"}});
    m->ChooseSpots();
    m->Update();
    ASSERT_NE(m->title, nullptr);
    m->CreateDrawNode();
    otl::link<CDrawBase>* link = m->DrawList().next_link();
    ASSERT_NE(link, nullptr);
    CDrawBase* node = link->owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), kEncountDrawPassMask);
    font.ResetDrawState();
    const int32_t wa = int32_t(font.GetTextWidth("a"));
    const int32_t wab = int32_t(font.GetTextWidth("ab"));
    const int32_t full = int32_t(font.GetTextWidth("\x81\x40"));
    ASSERT_GT(wa, 0);
    EXPECT_EQ(m->title->textWidth, int32_t(font.GetTextWidth("abcd")));
    struct Case {
        int32_t x;
        const char* visible;
        int32_t textX;
    };
    const Case cases[] = {
        {kEncountTickerStart, "", kEncountTickerStart},          // nothing has entered yet
        {kEncountTickerStart - wab - 1, "ab", kEncountTickerStart - wab - 1},
        {kEncountTickerStart - wab, "a", kEncountTickerStart - wab},  // "b" would reach the right edge
        {700, "abcd", 700},
        {kEncountTickerEnd - wa, "bcd", kEncountTickerEnd},        // "a" has gone out on the left
        {kEncountTickerEnd - wa + 1, "abcd", kEncountTickerEnd - wa + 1},
    };
    for (const Case& c : cases) {
        m->title->x = c.x;
        batch.clear();
        std::strcpy(font.m_lastText, "-");
        node->Draw();
        EXPECT_STREQ(font.m_lastText, c.visible) << c.x;
        EXPECT_EQ(font.m_lastX, c.textX) << c.x;
        EXPECT_EQ(font.m_lastY, kEncountTextY) << c.x;
        EXPECT_EQ(font.m_align, kFontAlignLeft | kFontAlignTop);
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
        bool window = false;
        for (const zelk_test::DrawnQuad& q : quads)
            window = window || (std::abs(q.centreX() - kEncountWindowX) < 0.5f && std::abs(q.centreY() - kEncountWindowY) < 0.5f &&
                                std::abs(q.width() - (3.0f * float(full) + kEncountWindowExtra)) < 0.5f &&
                                std::abs(q.height() - kEncountWindowHeight) < 0.5f);
        EXPECT_TRUE(window) << c.x;
    }
    // A finished ticker, or an inactive mission, draws nothing.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) m->title->finished = 1;
        else {
            m->title->finished = 0;
            ProtagonistStandIn = 0;
        }
        batch.clear();
        std::strcpy(font.m_lastText, "-");
        node->Draw();
        EXPECT_STREQ(font.m_lastText, "-") << pass;
        EXPECT_TRUE(zelk_test::batched_quads().empty()) << pass;
    }
    m->DestroyNow();
    g_pFont = nullptr;
}

TEST_F(EncounterMission, PendingTextsShowOnTheRoofsOfTheDistrict) {
    Point(1, 0, 45);
    CActionEncountMission* m = Start({{12, 0, 1}});
    m->ChooseSpots();
    m->Update();
    m->DropTitle(false);
    m->pendingText = "later";
    m->pendingMode = 1;
    m->pendingDelay = 2.0f;
    stage->m_stageId = 84;
    m->Ticker();
    EXPECT_EQ(m->title, nullptr);
    m->Ticker();
    ASSERT_NE(m->title, nullptr);
    EXPECT_STREQ(m->title->text, "later");
}

TEST_F(EncounterMission, ScriptsCompleteAbortAndUnblock) {
    Point(1, 0, 45);
    CActionEncountMission* m = Start({{12, 0, 1}});
    m->ChooseSpots();
    m->Update();
    m->Abort();
    EXPECT_EQ(m->state, 3);
    EXPECT_EQ(CScenarioState::s_flags[12], 0u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1411, 1), 1);
    m->Abort();  // already cancelled: nothing
    m->Unblock();
    EXPECT_EQ(CScenarioState::TestNamedFlag(1411, 1), 0);
    EXPECT_EQ(m->state, 3);
    const int32_t before = CScenarioState::GetCounter(CScenarioState::GetNamedCounter(2));
    m->Complete();
    EXPECT_EQ(CScenarioState::GetCounter(CScenarioState::GetNamedCounter(2)), before + 1);
    EXPECT_EQ(m->title, nullptr);
}

// The assignments are the conversation data's: its table, delivered to its loader, and the talk points of
// the stage's placement. A row whose point the placement does not hold offers nothing; without the table
// the mission waits uninitialised, and a table that arrives later is read then.
TEST_F(EncounterMission, AssignmentsComeFromTheConversationDataTableAndTalkPoints) {
    Point(1, 0, 45);
    CActionEncountMission* m = Start({{12, 0, 1, "From the data", "Let go"}, {13, 4, 9}});
    ASSERT_EQ(m->state, 1);
    m->ChooseSpots();
    ASSERT_NE(m->spots[0].row, nullptr);
    EXPECT_FLOAT_EQ(m->spots[0].position[2], 45.0f);
    EXPECT_EQ(m->spots[4].row, nullptr) << "point 9 is not in the placement";
    m->Update();
    ASSERT_EQ(m->state, 2);
    ASSERT_NE(m->title, nullptr);
    EXPECT_STREQ(m->title->text, "From the data");
    m->DestroyNow();

    talk->troubleData = nullptr;  // nothing loaded
    auto* waiting = dynamic_cast<CActionEncountMission*>(CreateAction(kEncountMissionActionId, nullptr));
    waiting->Update();
    EXPECT_EQ(waiting->state, 0);
    ASSERT_TRUE(data.GiveTable(talk, {{12, 0, 1, "Late"}}));
    waiting->Update();
    EXPECT_EQ(waiting->state, 1);
    waiting->ChooseSpots();
    ASSERT_NE(waiting->spots[0].row, nullptr);
    EXPECT_STREQ(waiting->spots[0].row->title, "Late");
}

// While the conversation data plays a talk, its busy word is set or a story flag waits in the queue, the
// mission is held: the timer stands and no spot starts.
TEST_F(EncounterMission, ATalkOrTheConversationsBusyWordHoldsTheMission) {
    Point(1, 0, 45);
    CActionEncountMission* m = Start({{12, 0, 1}});
    m->ChooseSpots();
    CMsgPlay player(0x123, 0);
    struct Case {
        const char* what;
        bool playing;
        int32_t busy;
        bool held;
        bool flagQueued = false;
    };
    const Case cases[] = {{"a talk plays", true, 0, true},
                          {"busy", false, 1, true},
                          {"a story flag waits in the queue", false, 0, true, true},
                          {"free", false, 0, false}};
    for (const Case& c : cases) {
        talk->talkPlayer = c.playing ? &player : nullptr;
        talk->m_busyWord = c.busy;
        CScenarioState::DiscardQueuedFlags();
        if (c.flagQueued) CScenarioState::QueueFlag(12, 5, 1);
        m->timer = 5.0f;
        m->Update();
        EXPECT_EQ(m->state, c.held ? 1 : 2) << c.what;
        EXPECT_EQ(m->timer, c.held ? 5.0f : 1.0f) << c.what;  // a start counts from 0
    }
    talk->talkPlayer = nullptr;
    CScenarioState::DiscardQueuedFlags();
}

// Encounters blocked (named slot 856) or cancelled (1411): a running random assignment ends at once, its
// second text waiting in the let-go mode, and the frame's timer stands; a triggered one keeps running, its
// ticker standing still.
TEST_F(EncounterMission, BlockedEncountersEndARunningRandomAssignmentAtOnce) {
    struct Case {
        int32_t slot;
        bool triggered;
    };
    const Case cases[] = {{856, false}, {1411, false}, {856, true}, {1411, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << (c.triggered ? " triggered" : " random"));
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        CScenarioState::SetFlag(40, 1, true);
        Point(1, 0, 45);
        CActionEncountMission* m =
            Start({c.triggered ? EncountRowSpec{12, 0, 1, "title", "second", 40, 1, 41, 0} : EncountRowSpec{12, 0, 1}});
        m->ChooseSpots();
        m->Update();
        ASSERT_EQ(m->state, 2);
        ASSERT_NE(m->title, nullptr);
        CScenarioState::SetNamedFlag(c.slot, 1);
        m->pendingDelay = 8.0f;
        m->timer = 100.0f;
        const int32_t x = m->title->x;
        m->Update();
        EXPECT_EQ(m->timer, 100.0f);
        if (c.triggered) {
            EXPECT_EQ(m->state, 2);
            EXPECT_TRUE(CScenarioState::TestFlag(12, 0, 1));
            ASSERT_NE(m->title, nullptr);
            EXPECT_EQ(m->title->x, x) << "the ticker of a triggered assignment stands";
        } else {
            EXPECT_EQ(m->state, 3);
            EXPECT_FALSE(CScenarioState::TestFlag(12, 0, 1));
            EXPECT_EQ(m->title, nullptr);
            EXPECT_STREQ(m->pendingText, "second");
            EXPECT_EQ(m->pendingMode, 1);
            EXPECT_FLOAT_EQ(m->pendingDelay, 7.0f) << "the ticker runs and counts the pending text down";
        }
        CScenarioState::SetNamedFlag(c.slot, 0);
        m->DestroyNow();
    }
}

TEST_F(EncounterMission, NothingRunsWhileInactive) {
    Point(1, 0, 45);
    CActionEncountMission* m = Start({{12, 0, 1}});
    ProtagonistStandIn = 0;
    m->timer = 5.0f;
    m->Update();
    EXPECT_EQ(m->timer, 5.0f);
    EXPECT_EQ(m->pendingDelay, 8.0f);
}

}  // namespace encount_mission_test
}  // namespace

namespace {

// Whether a block lies in the memory of a heap category.
bool InCategory(const void* block, int32_t category) {
    const vqd::heap_region* r = vqd::g_game_heap.category_region[category];
    const char* p = static_cast<const char*>(block);
    return r != nullptr && p >= r->base && p < r->base + r->size;
}

// The ticker's title, its window and the action's draw node are message memory, although the action itself
// runs under its instance category.
TEST(EncounterTickerMemory, TheTitleItsWindowAndTheDrawNodeAreMessageMemory) {
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x40000), 0u);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);
    CActionManager* saved = g_pActionManager;
    g_pActionManager = nullptr;
    // Only inside this block does this thread count as the game's main thread, whose `new` takes the game heap;
    // what is found is checked after it, so that no failure report is made on the game heap.
    bool made = false, titleInMsg = false, windowInMsg = false, nodeInMsg = false;
    int32_t categoryAfter = -1;
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    {
        auto mission = std::make_unique<CActionEncountMission>(kEncountMissionActionId, 10, vqd::eHEAP_CATEGORY_INSTANCE,
                                                               kActionNoParent);
        mission->ShowText("title", 0, 1);
        if (mission->title != nullptr) {
            titleInMsg = InCategory(mission->title, vqd::eHEAP_CATEGORY_MSG);
            windowInMsg = InCategory(mission->title->window, vqd::eHEAP_CATEGORY_MSG);
        }
        mission->CreateDrawNode();
        otl::link<CDrawBase>* node = mission->DrawList().next_link();
        made = mission->title != nullptr && node != nullptr && node->owner() != nullptr;
        if (made) nodeInMsg = InCategory(node->owner(), vqd::eHEAP_CATEGORY_MSG);
        categoryAfter = vqd::heap_current_category();
        if (node != nullptr && node->owner() != nullptr) delete node->owner();
        mission->DropTitle(true);
    }
    vqd::g_library_context->main_thread_id = 0;
    EXPECT_TRUE(made);
    EXPECT_TRUE(titleInMsg);
    EXPECT_TRUE(windowInMsg);
    EXPECT_TRUE(nodeInMsg);
    EXPECT_EQ(categoryAfter, vqd::eHEAP_CATEGORY_INSTANCE) << "the category is given back";
    g_pActionManager = saved;
    while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
    vqd::heap_shutdown();
}

}  // namespace

namespace {

constexpr uint32_t kEncountSheet = kEncountCueShown >> 16;

// A started sound core with the encounter's cue sheet in memory.
class EncounterTickerSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("encount", zelk_test::numbered_cues(48, 0, 0));  // play until stopped
        InstallTable({{kEncountSheet, "encount"}});
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        ASSERT_EQ(snd_cue::LoadSheet(kEncountSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kEncountSheet));
        StartActions();
    }
};

// A text run across the ticker is announced by its cue: the shown cue for a new assignment (mode 0), the
// let-go cue for one given up (mode 1).
TEST_F(EncounterTickerSound, EachTickerTextPlaysItsCue) {
    struct Case {
        int32_t mode;
        uint32_t cue;
    };
    constexpr Case kCases[] = {{0, kEncountCueShown}, {1, kEncountCueLetGo}};
    auto* mission = new CActionEncountMission(kEncountMissionActionId, 10, vqd::eHEAP_CATEGORY_INSTANCE, kActionNoParent);
    for (const Case& c : kCases) {
        snd_cue::StopEverything();
        Frames(2);
        ASSERT_EQ(snd_sys_cue::ActiveVoices().count, 0);
        mission->ShowText("title", c.mode, 1);
        ASSERT_EQ(snd_sys_cue::ActiveVoices().count, 1) << c.mode;
        EXPECT_EQ(snd_sys_cue::ActiveVoices().head->m_cueId, c.cue) << c.mode;
    }
    mission->DropTitle(true);
}

}  // namespace
