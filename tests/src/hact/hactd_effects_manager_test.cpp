// The control and template effects that act on a live heat-action manager: its prompt and tutorial, chain
// and end-flag names, situation bits, seamless exit, and the effects that act when the heat action ends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/action_manager.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_control_effects.h"
#include "src/hact/hact_counter.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_element.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_quiz.h"
#include "src/hact/hact_template_effects.h"
#include "src/mission/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/util/pad_vibration.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/hact/hactd_input_fixture.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_effect_def_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
namespace hactd_effects_manager {

using zelk_test::HactEffectDefSpec;

// Keeps an effect together with the bytes it was made from. The effect is given pointers into def
// and record, so both must live as long as it does; the destructor body deletes it before the two
// vectors are freed.
struct Owned {
    std::vector<uint8_t> def;
    std::vector<uint8_t> record = std::vector<uint8_t>(kHActElementRecordBytes, 0);
    HActTevEffectBase* effect = nullptr;
    ~Owned() { delete effect; }
};

// Gives each test a live heat-action manager and one play data object, to which all effects built
// by Make are bound. What an effect does can then be read from the manager's public fields.
class HactdEffectsOnManager : public HactdInputTest {
protected:
    void SetUp() override {
        HactdInputTest::SetUp();
        RegisterHActTemplateEffects();
        RegisterHActControlEffects();
        m_actions = new CActionManager();
        g_pActionManager = m_actions;
        // The cast gives null if creation fails or yields another type. The assertion then ends
        // SetUp, and the test body is skipped while TearDown still runs.
        m_manager = dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr));
        ASSERT_NE(m_manager, nullptr);
        m_play = new CHActPlayData(0, m_slots, m_manager);
        HActClockRef r;
        // The play data gets pointers to the manager's own clock and flags, not copies, so a
        // change made through one is seen by the other.
        r.current = &m_manager->m_clockCurrent;
        r.next = &m_manager->m_clockNext;
        r.previous = &m_manager->m_clockPrevious;
        r.wholeFrame = &m_manager->m_wholeFrame;
        r.flags = &m_manager->m_flags;
        r.conditionFlags = &m_manager->m_conditionFlags;
        r.pendingConditions = &m_manager->m_pendingConditionFlags;
        r.active = &m_manager->m_active;
        m_play->SetClock(r);
        std::memset(m_node, 0, sizeof m_node);
        Brix::reset_pad_vibration();
    }
    void TearDown() override {
        // The play data goes first because it points into the manager, which DestroyAll then
        // destroys along with the other actions.
        delete m_play;
        m_actions->DestroyAll();
        delete m_actions;
        g_pActionManager = nullptr;
        // The registration tables are global, so the entries made in SetUp are taken out again;
        // otherwise they would still be there for tests that expect none.
        for (int32_t t = 0; t < kHActEffectTypeCount; ++t) RegisterHActEffectType(t, nullptr);
        for (int32_t k : {kHActEffectForceShadow, kHActEffectVibration, kHActEffectDrawOff})
            RegisterHActSubKindEffect(k, nullptr);
        Brix::reset_pad_vibration();
        HactdInputTest::TearDown();
    }
    // Builds one effect the way a heat action would: definition bytes, a record with its kind at
    // byte 8 and its start and end frames at 272 and 276, then creation and binding. The spec is
    // written out into o.def, so a caller may change it afterwards and use it for the next effect.
    // A failed assertion leaves only this helper, not the calling test.
    void Make(Owned& o, const HactEffectDefSpec& spec, float start, float end) {
        o.def = zelk_test::WriteHactEffectDefs({spec}, false);
        std::memcpy(o.record.data() + 8, &kHActElemEffect, 4);
        std::memcpy(o.record.data() + 272, &start, 4);
        std::memcpy(o.record.data() + 276, &end, 4);
        // o.def must be complete before this call and must not be resized after it, since the
        // effect is handed the address of its bytes.
        o.effect = CreateHActEffectOfType(spec.type, reinterpret_cast<const HActEffectDef*>(o.def.data()));
        ASSERT_NE(o.effect, nullptr);
        HActEventBase::Bind(o.effect, m_play, m_node, o.record.data());
    }

    CActionManager* m_actions = nullptr;
    CActionHActManager* m_manager = nullptr;
    HActActorSlot m_slots[18] = {};
    // Starts as null, so that the delete in TearDown does nothing when SetUp stopped early.
    CHActPlayData* m_play = nullptr;
    uint8_t m_node[64];
};

TEST_F(HactdEffectsOnManager, AOneFrameLayoutPausesAndReleasesItselfALongOneReplaysAtItsEnd) {
    HactEffectDefSpec s;
    s.name = "cse";
    s.type = 52;
    s.s1 = "pjs_test";
    {
        Owned one;
        // From 10.0 to 10.5 is less than a frame, so this layout is treated as a single-frame one:
        // it pauses the manager and isn't kept.
        Make(one, s, 10.0f, 10.5f);
        one.effect->OnStart();
        HActCSEPlayInfo& p = m_manager->m_prompt;
        ASSERT_NE(p.layout, nullptr);
        EXPECT_STREQ(p.layout->GetName(), "pjs_test");
        EXPECT_EQ(p.keep, 0);
        EXPECT_TRUE(m_manager->IsPaused());
        one.effect->OnEnd();  // one frame: nothing at the end
        EXPECT_EQ(p.state, HActCSEPlayInfo::kLoading);
        // Each pass lets the layout advance before the prompt looks at it. By the third the prompt
        // has closed itself and lifted the pause, without any help from the effect's end.
        for (int i = 0; i < 3; ++i) {
            LayoutFrame();
            p.Update();
        }
        EXPECT_EQ(p.state, HActCSEPlayInfo::kClosed);
        EXPECT_FALSE(m_manager->IsPaused());
    }
    {
        Owned longer;
        // 30 frames long, so the layout is kept: it stops in the held state and waits for OnEnd,
        // which plays its closing animation. The heat action isn't paused meanwhile.
        Make(longer, s, 10.0f, 40.0f);
        longer.effect->OnStart();
        HActCSEPlayInfo& p = m_manager->m_prompt;
        EXPECT_EQ(p.keep, 1);
        EXPECT_FALSE(m_manager->IsPaused());
        for (int i = 0; i < 3; ++i) {
            LayoutFrame();
            p.Update();
        }
        ASSERT_EQ(p.state, HActCSEPlayInfo::kHeld);
        longer.effect->OnEnd();
        EXPECT_EQ(p.state, HActCSEPlayInfo::kPlaying);
        EXPECT_EQ(p.layout->GetObj(0)->m_animId, 2);
        LayoutFrame();
        p.Update();
        EXPECT_EQ(p.state, HActCSEPlayInfo::kClosed);
    }
}

TEST_F(HactdEffectsOnManager, TheHeatInsightLayoutOpensItsTutorialOnlyOnce) {
    // Flags are looked up by name, so the two names are entered in the static table here and
    // mapped to bits 1 and 2 of group 9.
    CScenarioState::NamedGroup& g = CScenarioState::s_groupNames[0];
    std::snprintf(g.name, sizeof g.name, "%s", kHActHiramekiOnceFlag);
    g.group = 9, g.bit = 1;
    CScenarioState::NamedGroup& h = CScenarioState::s_groupNames[1];
    std::snprintf(h.name, sizeof h.name, "%s", kHActHiramekiGroup);
    h.group = 9, h.bit = 2;
    zelk_test::ScopedDbTextTables texts({{{1, 124}, "Heat insight"}, {{1, 125}, "Moves grow with use"}});
    ASSERT_TRUE(texts.Ready());
    HactEffectDefSpec s;
    s.name = "cse";
    s.type = 52;
    s.s1 = kHActHiramekiLayout;
    for (int round = 0; round < 2; ++round) {
        Owned o;
        Make(o, s, 0.0f, 30.0f);
        o.effect->OnStart();
        o.effect->OnEnd();
        // In the first round the once-flag is still clear and the tutorial opens; that round sets
        // the flag, so the second opens nothing.
        EXPECT_EQ(m_manager->IsTutorialShown(), round == 0) << round;
        if (round == 0) {
            EXPECT_STREQ(m_manager->m_tutorial.firstText, "Heat insight");
            EXPECT_STREQ(m_manager->m_tutorial.secondText, "Moves grow with use");
            // Takes the first tutorial down, or the second round would still see it and report it
            // as shown.
            m_manager->m_tutorial.Release();
        }
    }
    EXPECT_EQ(CScenarioState::TestFlag(9, 2, 1), 1);
    // The flags and names are static and outlive the fixture, so they are put back by hand.
    CScenarioState::SetFlag(9, 1, false);
    CScenarioState::SetFlag(9, 2, false);
    g = CScenarioState::NamedGroup{};
    h = CScenarioState::NamedGroup{};
}

TEST_F(HactdEffectsOnManager, ChainNameIsTakenOnceAndOnlyP2ZeroCutsTheActionShort) {
    HactEffectDefSpec s;
    s.name = "chain";
    s.type = 8;
    s.s1 = "h_next";
    // The second parameter decides whether the chain cuts the action short. With 1 the chain flag
    // is set but the clock jump flag stays clear.
    s.params[1] = 1;  // play on to the end
    Owned a, b;
    Make(a, s, 5.0f, 6.0f);
    s.s1 = "h_other";
    Make(b, s, 5.0f, 6.0f);
    a.effect->OnStart();
    EXPECT_STREQ(m_manager->m_chainName, "h_next");
    EXPECT_NE(m_manager->m_flags & kHActFlagChain, 0u);
    EXPECT_EQ(m_manager->m_flags & kHActFlagClockJump, 0u);
    b.effect->OnStart();  // the chain name is set already
    EXPECT_STREQ(m_manager->m_chainName, "h_next");
}

// At set-up a chain asks the archive cache for the chained heat action's archive, so that it is ready when
// this one ends; a name the table does not hold loads nothing.
TEST_F(HactdEffectsOnManager, AChainLoadsTheChainedHeatActionsArchiveAtSetUp) {
    zelk_test::HActCsvSpec table;
    zelk_test::HActCsvEntry entry;
    entry.name = "h_next";
    entry.archiveNo = 1290;
    table.entries = {entry};
    std::string bytes = zelk_test::write_hact_table(table);
    LayoutFrame();  // the table's own read (there is no such file) ends before the written bytes stand in
    ASSERT_TRUE(zelk_test::InstallHActTable(m_manager, bytes));
    HACT::ResourceManager* resources = m_manager->GetResources();
    // Taken after the table is in place, so that later differences come from the chain effects
    // alone.
    const int32_t slots = resources->GetSlotCount();
    HactEffectDefSpec s;
    s.name = "chain";
    s.type = 8;
    s.s1 = "h_none";
    Owned unknown, known;
    Make(unknown, s, 5.0f, 6.0f);
    // Setup runs without OnStart here, which shows that the load is asked for before the effect's
    // own frame is reached.
    unknown.effect->Setup();
    EXPECT_EQ(resources->GetSlotCount(), slots);
    s.s1 = "h_next";
    Make(known, s, 5.0f, 6.0f);
    known.effect->Setup();
    // The slot is found by the archive number in the table entry, not by the name: h_next leads to
    // 1290, and that number also forms the file path.
    HActArchiveSlot* slot = resources->FindSlot(1290);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->loader, nullptr);
    EXPECT_STREQ(slot->loader->path, "data/hact/hact_all/1290.par");
    EXPECT_EQ(resources->GetSlotCount(), slots + 1);
}

TEST_F(HactdEffectsOnManager, ManagerWordsOfTypes18_38And39) {
    struct Case {
        int32_t p1, p2;
        uint32_t before, after;
    };
    // Bits are counted from the top, and the number wraps at 32: 0 is 0x80000000, and 33 becomes
    // 1, which is 0x40000000. The second parameter sets the bit when 1 and clears it when 0,
    // leaving the others alone: 0xFFFFFFFF becomes 0xBFFFFFFF.
    const Case cases[] = {{0, 1, 0, 0x80000000u}, {33, 1, 0, 0x40000000u}, {33, 0, 0xFFFFFFFFu, 0xBFFFFFFFu}};
    for (const Case& c : cases) {
        m_manager->m_situationBits = c.before;
        HactEffectDefSpec s;
        s.name = "bit";
        s.type = 18;
        s.params[0] = uint32_t(c.p1);
        s.params[1] = uint32_t(c.p2);
        Owned o;
        Make(o, s, 0.0f, 1.0f);
        o.effect->OnStart();
        EXPECT_EQ(m_manager->m_situationBits, c.after) << c.p1 << " " << c.p2;
    }
    HactEffectDefSpec end;
    end.name = "end";
    end.type = 38;
    end.s1 = "FLAG_AFTER";
    Owned e;
    Make(e, end, 0.0f, 1.0f);
    e.effect->OnStart();
    EXPECT_STREQ(m_manager->m_endFlagName, "FLAG_AFTER");
    HactEffectDefSpec seamless;
    seamless.name = "seam";
    seamless.type = 39;
    seamless.params[0] = 7;
    Owned f;
    Make(f, seamless, 0.0f, 1.0f);
    f.effect->OnStart();
    // The parameter was 7 and the manager holds 1, so the value isn't copied as it is.
    EXPECT_EQ(m_manager->m_seamlessExit, 1);
}

TEST_F(HactdEffectsOnManager, FlagsAtTheEndAreSetWhenTheHeatActionEndsInRegistrationOrder) {
    HactEffectDefSpec s;
    s.name = "last";
    s.type = 16;
    s.params[1] = 1;  // set
    // Parameters 3 and 4 name the flag, here bit 3 of group 11.
    s.params[2] = 11;
    s.params[3] = 3;
    Owned a, b;
    Make(a, s, 0.0f, 1.0f);
    s.params[1] = 0;  // the second clears it again
    Make(b, s, 0.0f, 1.0f);
    a.effect->OnStart();
    b.effect->OnStart();
    // TestFlag's last argument is the value asked for, and it returns 1 when the flag has that
    // value. So this line says the flag isn't set yet, and the check with 0 further down says it
    // is clear.
    EXPECT_EQ(CScenarioState::TestFlag(11, 3, 1), 0);  // nothing before the end
    m_manager->m_conditionFlags = 0;
    m_play->ReleaseRegisteredEffects();
    // The order matters to this result: run the other way round, the clearing effect would come
    // first and the flag would end up set.
    EXPECT_EQ(CScenarioState::TestFlag(11, 3, 0), 1);  // set, then cleared
    // With only the first registered the flag stays set.
    a.effect->OnStart();
    m_play->ReleaseRegisteredEffects();
    EXPECT_EQ(CScenarioState::TestFlag(11, 3, 1), 1);
    CScenarioState::SetFlag(11, 3, false);
}

TEST_F(HactdEffectsOnManager, VibrationStartsItsPatternOnPadSlotZero) {
    std::vector<uint8_t> record(kHActElementRecordBytes, 0);
    const int32_t sub = kHActEffectVibration;
    const uint32_t pattern = 3;
    const int32_t repeats = 2;
    const float pause = 12.0f;
    std::memcpy(record.data() + 8, &kHActElemEffect, 4);
    // This effect is chosen by the sub-kind at byte 16 of the record and not by a definition's
    // type, so Make isn't used. Pattern, repeat count and pause follow at 20, 24 and 28.
    std::memcpy(record.data() + 16, &sub, 4);
    std::memcpy(record.data() + 20, &pattern, 4);
    std::memcpy(record.data() + 24, &repeats, 4);
    std::memcpy(record.data() + 28, &pause, 4);
    HActElementBase* e = CreateTevEffect(nullptr, m_play, m_node, record.data());
    ASSERT_NE(e, nullptr);
    e->OnStart();
    const Brix::vibration_slot& slot = Brix::vibration_state.slots[0];
    EXPECT_EQ(slot.state, 3);
    EXPECT_EQ(slot.precedence, 2);
    EXPECT_EQ(slot.repeats_left, 2);
    EXPECT_FLOAT_EQ(slot.repeat_pause, 12.0f);
    // No Owned holds this effect, so the test deletes it itself.
    delete e;
}

TEST_F(HactdEffectsOnManager, QuizAndCounterEffectsCreateTheirActionsUnderTheManager) {
    HactEffectDefSpec q;
    q.name = "quiz";
    q.type = 30;
    q.s1 = "Which?";
    q.s2 = "A";
    q.params[1] = 4;
    Owned quiz;
    Make(quiz, q, 0.0f, 1.0f);
    quiz.effect->OnStart();
    // The effect doesn't hand out the action it creates, so the test finds it by its id. The
    // definition's s1 becomes the question, s2 the first answer and the second parameter the time
    // limit.
    auto* action = dynamic_cast<CActionHActQuiz*>(GetActionById(kHActQuizActionId));
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->question, "Which?");
    EXPECT_STREQ(action->answers[0], "A");
    EXPECT_EQ(action->timeLimit, 4);
    EXPECT_TRUE(m_manager->IsPaused());

    // The counter explains its rule only the first time (the once-flag is set by the first).
    CScenarioState::NamedGroup& g = CScenarioState::s_groupNames[0];
    std::snprintf(g.name, sizeof g.name, "%s", kHActCounterTutorialFlag);
    g.group = 10, g.bit = 4;
    for (int round = 0; round < 2; ++round) {
        HactEffectDefSpec c;
        c.name = "counter";
        c.type = 31;
        Owned counter;
        Make(counter, c, 0.0f, 1.0f);
        counter.effect->OnStart();
        auto* made = dynamic_cast<CActionHActCounter*>(GetActionById(kHActCounterActionId));
        ASSERT_NE(made, nullptr) << round;
        EXPECT_EQ((made->flags & kHActCounterExplain) != 0, round == 0) << round;
        // Removes this round's counter, so that the lookup by id in the next round can only find
        // the new one.
        made->DestroyNow();
    }
    CScenarioState::SetFlag(10, 4, false);
    g = CScenarioState::NamedGroup{};
}

TEST_F(HactdEffectsOnManager, ChaseEffectsFlipTheChaseGuide) {
    HactEffectDefSpec once;
    once.name = "guide";
    once.type = 48;
    Owned a;
    Make(a, once, 0.0f, 1.0f);
    // OnStart may run again on the same effect, so this first call without a chase also shows that
    // nothing is kept for later: the guide is flipped once, by the call made after the chase
    // exists.
    a.effect->OnStart();  // no chase: nothing
    auto* chase = dynamic_cast<CActionChase*>(CreateAction(kChaseActionId, nullptr));
    ASSERT_NE(chase, nullptr);
    a.effect->OnStart();
    EXPECT_TRUE(chase->guideToggle);
    HactEffectDefSpec every = once;
    every.type = 36;
    Owned b;
    Make(b, every, 0.0f, 10.0f);
    b.effect->OnStart();  // every-frame effects skip their start frame
    EXPECT_TRUE(chase->guideToggle);
    // The toggle is still true from the first effect, so one flip by Update turns it false.
    b.effect->Update();
    EXPECT_FALSE(chase->guideToggle);
}

}  // namespace hactd_effects_manager
}  // namespace
