/*
 * Places fighters at chosen heights, runs the arena's cliff falls and checks who is eliminated,
 * when the cliff camera takes over and where a fallen body ends up. The fixture creates the camera
 * manager that the falls take their camera from, and the tests call UpdateArenaCliffFalls
 * directly, one call for each frame they need. ArenaCliffCameraId carries the state between calls:
 * 0 means that no fall is being watched, so it is cleared before and after each test. The last
 * test goes through the fighter manager's own Update to check which matches run the falls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_superstar.h"
#include "src/camera/camera_cliff.h"
#include "src/camera/camera_manager.h"
#include "src/colosseum/arena_state.h"
#include "src/entity/entity.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

class CliffFalls : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        ArenaCliffCameraId = 0;
        ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    }
    // The slots let go of the fighters before owned frees them, so no slot is left pointing at a
    // deleted fighter.
    void TearDown() override {
        slots.Reset();
        owned.clear();
        manager.DestroyAll();
        g_pActionManager = nullptr;
        ArenaCliffCameraId = 0;
    }
    // With this action present a fighter at -1.5 already counts as fallen; without it -1.5 is
    // still in play and -2.5 is out.
    void Crowd() { ASSERT_NE(CreateAction(kSuperstarActionId, nullptr), nullptr); }
    // Only y matters to the falls here; x and z stay fixed. The fixture owns the fighter, so the
    // returned pointer holds until TearDown.
    Fighter* At(int32_t slot, uint8_t role, float y) {
        auto* f = new fighter_test::Probe(fighter_test::Record(role, 100), nullptr);
        f->OnSetup();
        owned.emplace_back(f);
        slots.Place(slot, f, role);
        f->SetPosition(EntityVec4{1.0f, y, 2.0f, 1.0f});
        return f;
    }
    static float Y(Fighter* f) {
        EntityVec4 p;
        f->GetPosition(&p);
        return p.y;
    }
    CActionManager manager;
    zelk_test::TestFighterSlots slots;
    std::vector<std::unique_ptr<fighter_test::Probe>> owned;
};

TEST_F(CliffFalls, ThePlayersFallIsTakenByTheCliffCameraAndAnEnemysEndsIt) {
    Crowd();
    Fighter* player = At(0, kRolePlayer, -1.5f);
    Fighter* enemy = At(1, kRoleEnemy, -1.5f);
    UpdateArenaCliffFalls();
    ASSERT_NE(g_pActionCameraManager, nullptr);
    auto* camera = dynamic_cast<CCameraCliff*>(g_pActionCameraManager->FindCamera(ArenaCliffCameraId));
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), "CCameraCliff");
    EXPECT_EQ(camera->m_fighterSlot, 0u);
    // The watched player is not out yet on the frame that hands the fall to the camera.
    EXPECT_EQ(player->IsDead(), 0);
    // The camera is taken: the enemy past the edge is out at once.
    EXPECT_EQ(enemy->IsDead(), 1);
}

// Once the watched fighter has dropped out of sight the cliff camera freezes on the view its springs were
// heading for, and keeps it while the game runs on.
TEST_F(CliffFalls, TheCliffCameraFreezesOnceTheFighterIsOutOfSight) {
    Crowd();
    Fighter* player = At(0, kRolePlayer, -1.5f);
    UpdateArenaCliffFalls();
    auto* camera = dynamic_cast<CCameraCliff*>(g_pActionCameraManager->FindCamera(ArenaCliffCameraId));
    ASSERT_NE(camera, nullptr);
    camera->Update();
    EXPECT_EQ(camera->m_hold, 0u);
    // The falls raise m_hold, not the camera: -60 is below the -47 floor, so this update both ends
    // the fall and tells the camera to stop following.
    player->SetPosition(EntityVec4{1.0f, -60.0f, 2.0f, 1.0f});
    UpdateArenaCliffFalls();
    EXPECT_EQ(camera->m_hold, 1u);
    camera->Update();
    const std::vector<float> view(camera->m_eye, camera->m_eye + 3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(camera->m_eye[i], camera->m_eyeSpring.target[i]) << i;
    // A move in x and z would drag a camera that still follows, so an unchanged eye after ten
    // updates proves the freeze.
    player->SetPosition(EntityVec4{5.0f, -47.0f, -3.0f, 1.0f});
    for (int frame = 0; frame < 10; ++frame) camera->Update();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(camera->m_eye[i], view[i]) << i;
}

TEST_F(CliffFalls, AnEnemyWithOthersStandingIsEliminatedWithoutACamera) {
    Crowd();
    Fighter* enemy = At(1, kRoleEnemy, -1.5f);
    Fighter* player = At(0, kRolePlayer, 0.0f);
    UpdateArenaCliffFalls();
    EXPECT_EQ(ArenaCliffCameraId, 0);
    EXPECT_EQ(enemy->IsDead(), 1);
    EXPECT_EQ(player->IsDead(), 0);
}

TEST_F(CliffFalls, WithoutTheCrowdOnlyADeepFallEliminates) {
    // The same -1.5 that eliminates an enemy while the crowd is there leaves this one alive.
    Fighter* edge = At(1, kRoleEnemy, -1.5f);
    Fighter* deep = At(2, kRoleEnemy, -2.5f);
    At(0, kRolePlayer, 0.0f);
    UpdateArenaCliffFalls();
    EXPECT_EQ(ArenaCliffCameraId, 0);
    EXPECT_EQ(edge->IsDead(), 0);
    EXPECT_EQ(deep->IsDead(), 1);
}

TEST_F(CliffFalls, AFighterFallenOutOfSightIsHeldAtTheBottomHidden) {
    Fighter* f = At(1, kRoleEnemy, -60.0f);
    At(0, kRolePlayer, 0.0f);
    UpdateArenaCliffFalls();
    // -60 is lifted back to -47, so the body stops sinking however long the match goes on.
    EXPECT_FLOAT_EQ(Y(f), -47.0f);
    EXPECT_NE(f->GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(f->IsDead(), 1);
}

}  // namespace

#include "src/action/action_fighter_manager.h"
#include "src/mission/mission.h"

namespace {

// The fighter manager's frame runs the falls in a cliff match (the arena match mission, kind 10) only.
TEST_F(CliffFalls, TheFighterManagersFrameRunsTheFallsOnlyInACliffMatch) {
    CMissionManager missions;
    CMission match;
    match.m_number = 403;
    missions.m_mainMission = &match;
    CMissionManager* savedMissions = g_pMissionManager;
    g_pMissionManager = &missions;
    // The fixture does not restore the kind or the mission manager, so both are saved here. The
    // checks below are EXPECTs, which let the test run on to the restoring lines.
    const int32_t savedKind = ArenaTournamentKind;
    At(0, kRolePlayer, 0.0f);
    Fighter* deep = At(1, kRoleEnemy, -2.5f);
    // The same deep fighter is used for both kinds, so the kind alone explains the different
    // result.
    ArenaTournamentKind = 9;
    slots.Manager()->Update();
    EXPECT_EQ(deep->IsDead(), 0);
    ArenaTournamentKind = 10;
    slots.Manager()->Update();
    EXPECT_EQ(deep->IsDead(), 1);
    ArenaTournamentKind = savedKind;
    // match is declared after missions and so is destroyed first; the pointer is cleared before
    // that happens.
    missions.m_mainMission = nullptr;
    g_pMissionManager = savedMissions;
}

}  // namespace
