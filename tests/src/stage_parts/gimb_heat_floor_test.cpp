// The heat floor: heating under its scenario flag, the burn radius, its particle effects, the arena caption's
// pause, the reset and the active floor the fighters read.
#include <gtest/gtest.h>

#include "engine/gs/gs_model_draw.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_heat_floor.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/stage_parts/parts_fixture.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// An action manager with a loaded stage (action 7) and a particle manager (action 35), and a heat floor
// placed over a mesh; the floor's scenario flag starts set.
struct GimbHeatFloorWorld {
    CActionManager* savedActions = g_pActionManager;
    CActionManager actions;
    PartsWorld world;
    CActionStage* stage = nullptr;
    CActionPtcMan* particles = nullptr;
    CStagePartsHeatFloorGeometry* floor = nullptr;
    CFileStagePgl* layout = nullptr;

    GimbHeatFloorWorld() {
        g_pActionManager = &actions;
        stage = new CActionStage(7, 2, 2, kActionNoParent);
        // Effects wait for this bit; NoEffectsBeforeTheStageHasLoaded clears it again.
        stage->stageStateFlags |= CActionStage::kStageLoaded;
        particles = static_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
        // Bodies for the three consecutive effect ids the floor plays, counted from
        // kHeatFloorFirstEffect.
        zelk_test::add_ptc_bodies(*particles, {int32_t(kHeatFloorFirstEffect), int32_t(kHeatFloorFirstEffect + 1),
                                               int32_t(kHeatFloorFirstEffect + 2)});
        world.AddMesh(5, PartsTestMesh::WithMaterials({0x01, 0x02, 0x20}));
        PrglayLayoutSpec spec;
        spec.records.push_back(PrglayRecordSpec::Of("HeatFloor", 5, 1));
        layout = world.Place(spec);
        std::vector<CStageParts*> parts = PartsWorld::PartsOf(layout);
        if (parts.size() == 1 && !parts[0]->Geometries().empty())
            floor = static_cast<CStagePartsHeatFloorGeometry*>(parts[0]->Geometries().first()->element);
        CScenarioState::SetNamedFlag(kHeatFloorNamedFlag, 1);
    }
    // The named flag lives outside this object and would carry over into the next test. The floor
    // goes before the actions, because its running effects end with it and the particle manager
    // must still be there.
    ~GimbHeatFloorWorld() {
        CScenarioState::SetNamedFlag(kHeatFloorNamedFlag, 0);
        world.DestroyAll();
        actions.DestroyAll();
        g_pActionManager = savedActions;
    }
    // Steps the floor alone, not the world, so the counts in the tests are the floor's own
    // updates.
    void Updates(int n) {
        for (int i = 0; i < n; ++i) floor->Update();
    }
};

TEST(HeatFloor, FlagClearMeansNoHeatNoDrawAndNoActiveFloor) {
    GimbHeatFloorWorld w;
    ASSERT_NE(w.floor, nullptr);
    CScenarioState::SetNamedFlag(kHeatFloorNamedFlag, 0);
    // Long enough to matter: with the flag set, the first effect would have started at update 301.
    w.Updates(400);
    EXPECT_EQ(w.floor->m_heat, 0.0f);
    EXPECT_EQ(GetActiveHeatFloor(), nullptr);
    EXPECT_EQ(IsHeatFloorActive(), 0);
    EXPECT_EQ(w.floor->IsVisible(0), 0);
    EXPECT_EQ(w.particles->LiveCount(), 0u);
}

TEST(HeatFloor, HeatsToSixtyAndTheBurnRadiusFollows) {
    GimbHeatFloorWorld w;
    ASSERT_NE(w.floor, nullptr);
    w.Updates(1);
    EXPECT_EQ(GetActiveHeatFloor(), w.floor);
    // The heat gains 0.02 per update and the radius is heat * 3.7 / 60 + 0.8, running from 0.8
    // when cold to 4.5 at heat 60.
    EXPECT_FLOAT_EQ(w.floor->m_burnRadius, 0.02f * 3.7f / 60.0f + 0.8f);  // 0.8012...
    w.Updates(999);
    EXPECT_NEAR(w.floor->m_heat, 20.0f, 1e-3);
    // 3100 updates in all would give 62, so the heat is held at its maximum and can be compared
    // exactly.
    w.Updates(2100);
    EXPECT_EQ(w.floor->m_heat, kHeatFloorMaxHeat);
    EXPECT_FLOAT_EQ(w.floor->m_burnRadius, 4.5f);
}

// A fighter of 1000 HP lying down (its motion has property 17) at `at`, after one frame step: 900 when the
// stage's hazard burnt it, 1000 when not.
int32_t GimbHeatHealthAfterLyingAt(float x, float y, float z) {
    // A new fighter for each call, so burns do not add up: one burn is 1000 - 100 = 900.
    Fighter f(fighter_test::Record(kRoleEnemy, 1000));
    f.OnSetup();
    fighter_test::Frame(f);
    // Put on after the ordinary frame, so that UpdateState below is the step that finds the
    // fighter lying; setting both states leaves no change waiting.
    f.state = f.requestedState = kStateDown;
    f.SetPosition(EntityVec4{x, y, z, 0.0f});
    f.fightMotion.Play(300);
    f.fightMotion.SetPropertyOn(17);
    f.UpdateState();
    return f.GetHealth();
}

TEST(HeatFloor, AFighterStandsInTheHeatInsideTheBurnRadiusOfTheActiveFloor) {
    EXPECT_EQ(GimbHeatHealthAfterLyingAt(0, 0, 0), 1000);  // no floor at all
    GimbHeatFloorWorld w;
    ASSERT_NE(w.floor, nullptr);
    EXPECT_EQ(GimbHeatHealthAfterLyingAt(0, 0, 0), 1000);  // not active before its first heating update
    // The rule is squared distance - 0.25 < squared radius, so the edge lies a little outside the
    // radius: sqrt(0.642 + 0.25) = 0.944 here, and sqrt(20.25 + 0.25) = 4.528 at full heat.
    w.Updates(1);                                             // radius 0.8012: squared 0.642
    EXPECT_EQ(GimbHeatHealthAfterLyingAt(0.94f, 0, 0), 900);   // 0.884 - 0.25 = 0.634
    EXPECT_EQ(GimbHeatHealthAfterLyingAt(0.95f, 0, 0), 1000);  // 0.903 - 0.25 = 0.653
    w.Updates(3100);                                          // full heat: radius 4.5, squared 20.25
    struct Case {
        float x, y, z;
        int32_t hp;
    } cases[] = {
        {0, 0, 0, 900},
        {4.5f, 0, 0, 900},     // 20.25 - 0.25 = 20 < 20.25
        {4.52f, 0, 0, 900},    // 20.43 - 0.25 = 20.18
        {4.55f, 0, 0, 1000},   // 20.70 - 0.25 = 20.45
        {3.0f, 3.0f, 1.0f, 900},   // height counts too: 19 - 0.25
        {3.0f, 3.0f, 1.8f, 1000},  // 21.24 - 0.25 = 20.99
        {-3.0f, 1.0f, -3.0f, 900},  // every side of the origin
    };
    for (const Case& c : cases)
        EXPECT_EQ(GimbHeatHealthAfterLyingAt(c.x, c.y, c.z), c.hp) << c.x << " " << c.y << " " << c.z;
    CScenarioState::SetNamedFlag(kHeatFloorNamedFlag, 0);
    // One update lets the floor see the cleared flag; the heat it had gathered does not keep it
    // active.
    w.Updates(1);
    EXPECT_EQ(GimbHeatHealthAfterLyingAt(0, 0, 0), 1000);  // the flag is gone: no active floor
}

TEST(HeatFloor, EffectsStartOneByOneAtUpdates301And1300And2300) {
    GimbHeatFloorWorld w;
    ASSERT_NE(w.floor, nullptr);
    struct Case {
        int update;
        size_t live;
    };
    // At 0.02 per update the starts fall near heats 6, 26 and 46. The cases bracket each one by a
    // single update: 1299 still has one effect, 1300 has two.
    constexpr Case kCases[] = {{300, 0}, {301, 1}, {1299, 1}, {1300, 2}, {2299, 2}, {2300, 3}, {3100, 3}};
    int done = 0;
    for (const Case& c : kCases) {
        w.Updates(c.update - done);
        done = c.update;
        EXPECT_EQ(w.particles->LiveCount(), c.live) << c.update;
    }
    // Three entries after 3100 updates also show that no effect was started twice.
    EXPECT_EQ(w.particles->m_played,
              (std::vector<uint32_t>{kHeatFloorFirstEffect, kHeatFloorFirstEffect + 1, kHeatFloorFirstEffect + 2}));

    // A reset stops them and the heat climbs again from 0.
    w.floor->ResetHeat();
    EXPECT_EQ(w.floor->m_heat, 0.0f);
    EXPECT_EQ(w.particles->LiveCount(), 0u);
    w.Updates(301);
    EXPECT_EQ(w.particles->LiveCount(), 1u);
}

TEST(HeatFloor, NoEffectsBeforeTheStageHasLoaded) {
    GimbHeatFloorWorld w;
    ASSERT_NE(w.floor, nullptr);
    w.stage->stageStateFlags &= ~CActionStage::kStageLoaded;
    w.Updates(400);
    EXPECT_EQ(w.particles->LiveCount(), 0u);
    // 400 * 0.02 = 8, past the 6 or so where the first effect starts: the heat climbs without the
    // stage, the effects do not.
    EXPECT_GT(w.floor->m_heat, 6.0f);
}

TEST(HeatFloor, ArenaCaptionFreezesTheHeatButTheFloorStaysActive) {
    GimbHeatFloorWorld w;
    ASSERT_NE(w.floor, nullptr);
    w.Updates(10);
    auto* caption = new CActionBase(kHeatFloorCaptionActionId, 2, 2, kActionNoParent);
    const float heat = w.floor->m_heat;
    w.Updates(10);
    EXPECT_EQ(w.floor->m_heat, heat);
    EXPECT_EQ(GetActiveHeatFloor(), w.floor);
    // Ended at once, so the very next update finds no caption and heats again.
    caption->DestroyNow();
    w.Updates(1);
    EXPECT_GT(w.floor->m_heat, heat);
}

TEST(HeatFloor, DestroyedWhileActiveLeavesNoActiveFloor) {
    GimbHeatFloorWorld w;
    ASSERT_NE(w.floor, nullptr);
    w.Updates(310);
    ASSERT_EQ(GetActiveHeatFloor(), w.floor);
    ASSERT_EQ(w.particles->LiveCount(), 1u);
    // w.floor points to a destroyed object from here on, so the checks ask the free function and
    // the particle manager instead.
    w.world.DestroyAll();
    EXPECT_EQ(GetActiveHeatFloor(), nullptr);
    EXPECT_EQ(w.particles->LiveCount(), 0u);
}

// Records the shader scalar in force at every draw of items.
void GimbHeatScalarTrace(void* user, const char* event, int32_t) {
    // user has to be the vector of floats handed to SetStagePartsDrawTrace together with this
    // function.
    if (std::string(event) == "items") static_cast<std::vector<float>*>(user)->push_back(vqd::gs_thread_draw_record().shader_time);
}

TEST(HeatFloor, DrawsWithTheHeatAsShaderScalarAndPutsItBack) {
    GimbHeatFloorWorld w;
    ASSERT_NE(w.floor, nullptr);
    w.Updates(100);
    // A marker unlike the heat, which is 2 after 100 updates, so a draw that left its own value
    // behind would show. The call returns the value it replaces, which the last line restores.
    const float before = vqd::gs_set_shader_scalar(3.0f);
    {
        StagePartsSetShadowValues(1, 0);
        PartsDrawRecorder rec;
        w.floor->DrawSortLuminance();
        // Translucent luminance: the 0x02 parts plain, then the 0x20 parts with their texture, both blended.
        EXPECT_EQ(rec.Text(), "world:0 shadow:0 blend:1 items:1 shadow:2 blend:1 texture:2 items:2");
    }
    std::vector<float> scalars;
    SetStagePartsDrawTrace(&GimbHeatScalarTrace, &scalars);
    w.floor->DrawOpaque();
    w.floor->DrawSortLuminance();
    SetStagePartsDrawTrace(nullptr, nullptr);
    // One draw of items from the opaque pass and two from the sorted luminance pass, for the 0x02
    // and 0x20 parts.
    ASSERT_EQ(scalars.size(), 3u);
    for (float v : scalars) EXPECT_FLOAT_EQ(v, w.floor->m_heat);
    EXPECT_EQ(vqd::gs_thread_draw_record().shader_time, 3.0f);
    vqd::gs_set_shader_scalar(before);
}

}  // namespace
