#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/camera/camera_if7.h"
#include "src/camera/camera_manager.h"
#include "src/colosseum/fighter_training.h"
#include "src/colosseum/ft_coach.h"
#include "src/colosseum/ft_skills.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/fighter/enemy.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/msg/scenario_state.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "src/sixaxis_slot.h"

namespace {

int32_t CoFlagOn(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0 ? 1 : 0; }

class FtCoach : public DojoTest {
protected:
    void SetUp() override {
        DojoTest::SetUp();
        touchedFlags.push_back(1157);
        Block().SetCurrentDisciple(0);
        SpecialCommandUsed = 0;
    }
    void TearDown() override {
        SpecialCommandUsed = 0;
        DojoTest::TearDown();
    }
    // The coach of a match whose disciple has Morale m and, or not, a special move.
    CActionFT_BTLManager* Coach(int32_t morale, bool special) {
        ArenaDiscipleSpecialMove = special ? 2 : kFarmEmptySlot;
        Block().SetWord(0, kFdMorale, morale);
        GetFighterTrainingState().live.second = uint8_t(morale);
        auto* coach = dynamic_cast<CActionFT_BTLManager*>(CreateAction(kFighterTrainingBattleActionId, nullptr));
        EXPECT_NE(coach, nullptr);
        return coach;
    }
};

TEST_F(FtCoach, TapsFillTheGaugeByTheMoraleLevel) {
    CActionFT_BTLManager* coach = Coach(45, true);
    coach->UpdateGauge(true);
    EXPECT_EQ(coach->CoachGauge, 0);  // paused until the HUD comes up
    coach->ShowHud();
    coach->UpdateGauge(true);
    EXPECT_EQ(coach->CoachGauge, 20);
    for (int32_t i = 1; i < 50; ++i) coach->UpdateGauge(true);
    EXPECT_EQ(coach->CoachGauge, kFtCoachGaugeFull);
    coach->UpdateGauge(true);
    EXPECT_EQ(coach->CoachGauge, kFtCoachGaugeFull);
    coach->UpdateGauge(false);
    EXPECT_EQ(coach->CoachGauge, kFtCoachGaugeFull);
    // After the first special move the steps shrink: level 3 gives 20 (30 before).
    struct Case { int32_t morale; bool used; int32_t step; } cases[] = {
        {10, false, 10}, {45, false, 20}, {65, false, 30}, {85, false, 40}, {45, true, 10}, {65, true, 20}, {99, true, 20},
    };
    for (const Case& c : cases) {
        GetFighterTrainingState().live.second = uint8_t(c.morale);
        coach->CoachGauge = 0;
        coach->specialUsed = c.used ? 1 : 0;
        coach->UpdateGauge(true);
        EXPECT_EQ(coach->CoachGauge, c.step) << c.morale << " " << c.used;
    }
}

TEST_F(FtCoach, WithoutASpecialMoveTapsDoNotFillTheGauge) {
    CActionFT_BTLManager* coach = Coach(80, false);
    coach->ShowHud();
    for (int32_t i = 0; i < 10; ++i) coach->UpdateGauge(true);
    EXPECT_EQ(coach->CoachGauge, 0);
}

TEST_F(FtCoach, TheSpecialCommandCostsMoraleAndSetsTheLevelFlag) {
    struct Case { int32_t morale, after, flag, notice; } cases[] = {
        {64, 59, 1404, 2}, {3, 0, 1406, 1}, {21, 16, 1406, 2}, {99, 94, 1402, 1}, {80, 75, 1403, 2},
    };
    for (const Case& c : cases) {
        CActionFT_BTLManager* coach = Coach(c.morale, true);
        coach->ShowHud();
        coach->CoachGauge = kFtCoachGaugeFull;
        coach->UseSpecialCommand(kFtCoachGaugeFull);
        EXPECT_EQ(coach->CoachGauge, 0);
        EXPECT_EQ(SpecialCommandUsed, 1);
        EXPECT_EQ(Block().GetWord(0, kFdMorale), c.after) << c.morale;
        EXPECT_EQ(int32_t(GetFighterTrainingState().live.second), c.after);
        for (int32_t f = 1402; f <= 1406; ++f) EXPECT_EQ(CoFlagOn(f), f == c.flag ? 1 : 0) << c.morale << " " << f;
        EXPECT_EQ(coach->noticeKind, c.notice) << c.morale;
        EXPECT_EQ(coach->noticePending, 1);
        // The next gauge update shows the notice and clears it.
        coach->justUsed = 1;
        coach->UpdateGauge(false);
        EXPECT_EQ(coach->noticePending, 0);
        coach->DestroyNow();
        SpecialCommandUsed = 0;
    }
}

TEST_F(FtCoach, AWonFinalKeepsTheCoachPaused) {
    Flag(1157);
    CActionFT_BTLManager* coach = Coach(45, true);
    coach->ShowHud();
    EXPECT_EQ(coach->paused, 1);
    ASSERT_NE(coach->Hud(), nullptr);
    EXPECT_EQ(coach->Hud()->hudOn, 0);
    coach->UpdateGauge(true);
    EXPECT_EQ(coach->CoachGauge, 0);
}

// The HUD's layout objects, through the layout player: all hidden until the HUD starts; the dodge prompt
// and the full-gauge effects follow the gauge; with no special move object 6 comes up instead.
TEST_F(FtCoach, TheHudShowsTheGaugeStates) {
    zelk_test::CseProjects projects({{"pjs_t_ikusei_btl", zelk_test::simple_csb(kFtBattleHudObjects, 4, 10)}});
    CActionFT_BTLManager* coach = Coach(45, true);
    CActionFT_BTLCse* hud = coach->Hud();
    ASSERT_NE(hud, nullptr);
    zelk_test::CseProjects::Pump();
    hud->Update();
    ASSERT_EQ(hud->built, 1);
    for (int32_t i = 0; i < kFtBattleHudObjects; ++i) EXPECT_TRUE(hud->Obj(i)->IsHidden()) << i;
    coach->ShowHud();
    EXPECT_FALSE(hud->Obj(0)->IsHidden());
    EXPECT_FALSE(hud->Obj(4)->IsHidden());  // dodge prompt
    EXPECT_TRUE(hud->Obj(6)->IsHidden());
    coach->CoachGauge = kFtCoachGaugeFull;
    hud->Update();
    EXPECT_EQ(hud->gaugeFullShown, 1);
    EXPECT_FALSE(hud->Obj(2)->IsHidden());
    EXPECT_FALSE(hud->Obj(3)->IsHidden());
    EXPECT_TRUE(hud->Obj(4)->IsHidden());
    coach->UseSpecialCommand(kFtCoachGaugeFull);
    EXPECT_EQ(hud->gaugeFullShown, 0);
    EXPECT_TRUE(hud->Obj(2)->IsHidden());
    EXPECT_FALSE(hud->Obj(4)->IsHidden());
    coach->DestroyNow();
    Flush();
    coach = Coach(45, false);
    hud = coach->Hud();
    zelk_test::CseProjects::Pump();
    hud->Update();
    coach->ShowHud();
    EXPECT_FALSE(hud->Obj(6)->IsHidden());
    EXPECT_TRUE(hud->Obj(4)->IsHidden());
}

}  // namespace

namespace {

std::unique_ptr<Enemy> CoachFighter(uint16_t hp) {
    FighterSpawnRecord r{};
    r.role = kRoleEnemy;
    r.baseValueA = hp;
    auto f = std::make_unique<Enemy>(r);
    f->OnSetup();
    return f;
}

// The HUD over a running match: the trailing bars follow each fighter's vitality 10 a frame, the bar frames
// fall by one per 5 vitality, and the skill plates, names and dodge prompt are printed.
TEST_F(FtCoach, TheHudTrailsTheVitalityAndPrintsTheSkillsAndPrompts) {
    zelk_test::CseProjects projects({{"pjs_t_ikusei_btl", zelk_test::simple_csb(kFtBattleHudObjects, 4, 10)}});
    CFont font;
    g_pFont = &font;
    zelk_test::TestFighterSlots slots;
    std::unique_ptr<Enemy> opponent = CoachFighter(300), disciple = CoachFighter(200);
    slots.Place(1, opponent.get());
    slots.Place(2, disciple.get());
    ArenaTrainedBlock.traits[0] = 3;
    ArenaTrainedBlock.traits[1] = 12;  // no skill: the empty plate
    ArenaTrainedBlock.traits[2] = kFarmEmptySlot;
    CActionFT_BTLManager* coach = Coach(45, true);
    CActionFT_BTLCse* hud = coach->Hud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->skills[1], kFarmEmptySlot);
    zelk_test::CseProjects::Pump();
    hud->Update();
    coach->ShowHud();
    const int32_t start = opponent->GetHealth();
    EXPECT_EQ(hud->opponentTrail, start);
    EXPECT_EQ(hud->opponentStart, start);
    opponent->status->hp = uint16_t(start - 35);
    for (int32_t f = 0; f < 3; ++f) hud->Update();
    EXPECT_EQ(hud->opponentTrail, start - 30);
    hud->Update();
    EXPECT_EQ(hud->opponentTrail, start - 35);  // never below the vitality
    font.m_prints = 0;
    hud->Draw();
    EXPECT_FLOAT_EQ(hud->Obj(17)->m_time, 100.0f - float(start - 35) / 5.0f);
    EXPECT_FLOAT_EQ(hud->Obj(15)->m_time, 100.0f - float(start) / 5.0f);
    // Three skill plates, two names and the dodge prompt at its two nodes.
    ASSERT_EQ(font.m_prints, 7);
    std::vector<std::string> printed;
    for (int32_t i = 0; i < 7; ++i) printed.emplace_back(font.m_recent[i].text);
    EXPECT_EQ(printed[0], FtSkillName(3));
    EXPECT_EQ(printed[5], "<Action:Battle_Dodge@Combat>");
    EXPECT_EQ(printed[6], "<Action:Battle_Dodge@Combat>");
    coach->DestroyNow();
    g_pFont = nullptr;
}

// The coach makes its match camera, named by its class, and registers it with the camera manager.
TEST_F(FtCoach, TheMatchCameraIsNamedByItsClassAndRegistered) {
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    ASSERT_NE(cameras, nullptr);
    CActionFT_BTLManager* coach = Coach(45, true);
    ASSERT_NE(coach->cameraId, -1);
    auto* camera = dynamic_cast<CCameraIF7*>(cameras->FindCamera(coach->cameraId));
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), "CCameraIF7");
}

// The heavy button over a running match: with the gauge full and a heat action open to the disciple, the
// heavy prompt shows; a heavy press then spends the gauge as a special command, starts the disciple's heat
// action and marks the coach as just used. Without a full gauge, or with nothing the disciple may start, the
// press does nothing.
TEST_F(FtCoach, AHeavyPressOnAFullGaugeStartsTheDisciplesHeatAction) {
    zelk_test::CseProjects projects({{"pjs_t_ikusei_btl", zelk_test::simple_csb(kFtBattleHudObjects, 4, 10)}});
    auto* heat = new CActionHActManager(112, 0, 0, kActionNoParent);  // owned by the action manager
    zelk_test::HActCsvSpec spec;
    zelk_test::HActCsvEntry entry;
    entry.name = "h5000";
    entry.archiveNo = 5000;
    entry.kind = 0;
    spec.entries.push_back(entry);
    std::string table = zelk_test::write_hact_table(spec);
    ASSERT_TRUE(zelk_test::InstallHActTable(heat, table));
    heat->ApplyStateChange();
    heat->m_flags |= kHActFlagEnabled;
    constexpr uint32_t kHeavy = 0x8;
    const struct {
        const char* what;
        bool full, offered;
        uint32_t pressed;
        bool prompt;  // the heavy prompt shows (before any press)
        bool started;
    } kCases[] = {
        {"a heavy press on a full gauge", true, true, kHeavy, true, true},
        {"a full gauge without a press", true, true, 0, true, false},
        {"a gauge not yet full", false, true, kHeavy, false, false},
        {"nothing the disciple may start", true, false, kHeavy, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        SpecialCommandUsed = 0;
        std::unique_ptr<Enemy> disciple = CoachFighter(500);
        zelk_test::TestFighterSlots slots;
        slots.Place(2, disciple.get());
        CHActInterfaceFighter* hact = GetHActInterfaceFighter(disciple.get());
        ASSERT_TRUE(hact != nullptr && hact->setup != nullptr);
        hact->setup->entry = c.offered ? 0 : -1;
        heat->m_leader = -1;
        CActionFT_BTLManager* coach = Coach(45, true);
        CActionFT_BTLCse* hud = coach->Hud();
        ASSERT_NE(hud, nullptr);
        zelk_test::CseProjects::Pump();
        hud->Update();
        coach->ShowHud();
        coach->CoachGauge = c.full ? kFtCoachGaugeFull : kFtCoachGaugeFull - 10;
        hud->Update();
        ASSERT_EQ(hud->gaugeFullShown, c.full ? 1 : 0);
        // The coach reads its pad through a slot of the test's.
        CSIXAXISSlot pad;
        pad.m_state.pressed = c.pressed;
        pad.m_state.held = c.pressed;
        CInputDeviceSlot* const attached = coach->listener->m_slot;
        coach->listener->m_slot = &pad;
        coach->Update();
        coach->listener->m_slot = attached;
        if (c.started) {
            // The spent gauge leaves its full state: the heavy prompt plays out, and the dodge prompt stays off
            // while the heat action starts.
            EXPECT_EQ(hud->gaugeFullShown, 0);
            EXPECT_EQ(hud->heavyPromptShown, 0);
            EXPECT_EQ(hud->Obj(5)->m_animId, 2);
            EXPECT_TRUE(hud->Obj(4)->IsHidden());
        } else {
            EXPECT_EQ(hud->heavyPromptShown, c.prompt ? 1 : 0);
            EXPECT_EQ(hud->Obj(5)->IsHidden(), !c.prompt);
        }
        EXPECT_EQ(heat->GetLeader() == 2, c.started);
        EXPECT_EQ(coach->justUsed, c.started ? 1 : 0);
        EXPECT_EQ(SpecialCommandUsed, c.started ? 1 : 0);
        EXPECT_EQ(coach->CoachGauge, c.started ? 0 : (c.full ? kFtCoachGaugeFull : kFtCoachGaugeFull - 10));
        // The special command costs the disciple 5 morale.
        EXPECT_EQ(Block().GetWord(0, kFdMorale), c.started ? 40 : 45);
        coach->DestroyNow();
        slots.Reset();
    }
}

}  // namespace
