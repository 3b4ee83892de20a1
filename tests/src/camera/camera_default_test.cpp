#include "src/camera/camera_default.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/camera/camera_cliff.h"
#include "src/camera/camera_math.h"
#include "src/action/action_fighter_manager.h"
#include "src/mission/scenario_state.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/camera/camera_fixture.h"

namespace {

class Dead : public camtest::CameraTest {
protected:
    void SetUp() override {
        camtest::CameraTest::SetUp();
        ctt::empty_collision_world();
        player.m_position = EntityVec4{0, 0, 0, 0};
        fighterSlots.SetPlayer(&player);
        CurrentMissionStandIn = &mission;
    }
    void TearDown() override {
        ctt::empty_collision_world();
        camtest::CameraTest::TearDown();
    }
    // A dead camera entered blended from a static camera at the eye, the player facing its heading.
    CCameraDead* Enter(const float* eye, int32_t heading) {
        player.m_angle = heading;
        auto* before = new CCameraStatic();
        before->SetEye(eye);
        cameras->SetCurrentCamera(Add(before), 0);
        auto* dead = new CCameraDead();
        dead->SetMode(2);  // the player is the subject (no partners)
        cameras->SetCurrentCamera(Add(dead), 1);
        return dead;
    }
    Fighter player;
    std::vector<uint8_t> block;
};

TEST_F(Dead, AnEntryWithTheSubjectStraightAheadStartsAnEighthTurnThatDecays) {
    const float eye[4] = {0, 1, 5, 0};  // yaw of (eye - target) is 0
    CCameraDead* dead = Enter(eye, 0);
    EXPECT_EQ(dead->m_yaw, 0);
    EXPECT_EQ(dead->m_pendingTurn, 8192);
    EXPECT_FLOAT_EQ(dead->m_goalDistance, 1.4f);
    Frame();
    EXPECT_EQ(dead->m_yaw, 128);
    EXPECT_EQ(dead->m_pendingTurn, 8192 - 128);
    Frame();
    EXPECT_EQ(dead->m_pendingTurn, 8064 - 126);
}

// The swing toward the subject's front is at least an eighth of a turn either way; a larger one is kept.
TEST_F(Dead, AnEntrySwingsAtLeastAnEighthTurnTowardTheSubjectsFront) {
    const float eye[4] = {0, 1, 5, 0};
    struct Case {
        int32_t heading, turn;
    };
    for (const Case c : {Case{5000, 13192}, Case{-5000, -13192}, Case{-8191, -16383}, Case{8192, 8192},
                         Case{9000, 9000}, Case{-12000, -12000}}) {
        CCameraDead* dead = Enter(eye, c.heading);
        ASSERT_EQ(dead->m_yaw, 0);
        EXPECT_EQ(dead->m_pendingTurn, c.turn) << c.heading;
    }
}

TEST_F(Dead, AnOrbitThatHitsAWallStopsTurning) {
    // A wall at x = 0.5, facing -x, in the way of the orbit toward +x.
    const std::vector<std::array<float, 3>> v = {{0.5f, -4, -4}, {0.5f, 4, -4}, {0.5f, -4, 4}, {0.5f, 4, 4}};
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, {{0, 2, 1}, {1, 2, 3}}, {});
    for (auto& t : set.triangles) t.mask = kDeadCameraLineMask;
    block = zelk_test::write_kctd(set);
    ct::register_set(block.data(), uint32_t(block.size()));
    const float eye[4] = {0, 1, 5, 0};
    CCameraDead* dead = Enter(eye, 0x4000);  // a quarter turn toward +x
    for (int i = 0; i < 200 && dead->m_stopped == 0; ++i) Frame();
    ASSERT_EQ(dead->m_stopped, 1);
    const int32_t yaw = dead->m_yaw;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(dead->m_yaw, yaw);
    EXPECT_LE(dead->m_eye[0], 0.5f + 1e-4f);
}

TEST_F(Dead, TheEyeKeepsClearOfTheOtherFighters) {
    Fighter other;
    other.m_position = EntityVec4{0, 1.0f, 1.0f, 0};
    // The camera walks the fighters of the action tree's manager: the fighters go into that one.
    fighterSlots.Reset();
    auto* fighters = dynamic_cast<CActionFighterManager*>(CreateAction(3, nullptr));
    ASSERT_NE(fighters, nullptr);
    fighterSlots.SetPlayer(&player);
    fighterSlots.Place(1, &other);
    const float eye[4] = {0, 1, 1, 0};
    CCameraDead* dead = Enter(eye, 0);
    Frame();
    const CameraVec gap = CameraVec::Load(dead->m_eye) - CameraVec{0, 1.0f, 1.0f, 0};
    EXPECT_GE(gap.Length3(), 0.75f - 1e-4f);
}

// Only the fighters still in the fight (active and not pending) push the eye away; a standing-by one
// does not, wherever it stands.
TEST_F(Dead, OnlyTheFightersInTheFightPushTheEye) {
    struct Case {
        const char* what;
        bool active, pending;
        bool pushed;
    };
    const Case cases[] = {
        {"in the fight", true, false, true},
        {"not active", false, false, false},
        {"pending", true, true, false},
    };
    Fighter other;
    other.m_position = EntityVec4{0, 1.0f, 1.0f, 0};
    fighterSlots.Reset();
    auto* fighters = dynamic_cast<CActionFighterManager*>(CreateAction(3, nullptr));
    ASSERT_NE(fighters, nullptr);
    for (const Case& c : cases) {
        fighterSlots.Reset();
        fighterSlots.SetPlayer(&player);
        fighterSlots.Place(1, &other);
        fighters->pendingMask = 0;
        if (!c.active) fighters->activeMask &= ~SlotBit(1);
        if (c.pending) fighters->pendingMask |= SlotBit(1);
        const float eye[4] = {0, 1, 1, 0};
        CCameraDead* dead = Enter(eye, 0);
        dead->m_goalDistance = 0.0f;  // the orbit wants to sit right on the other fighter
        dead->m_goalHeight = 1.0f;
        Frame();
        const CameraVec gap = CameraVec::Load(dead->m_eye) - CameraVec{0, 1.0f, 1.0f, 0};
        if (c.pushed)
            EXPECT_GE(gap.Length3(), 0.75f - 1e-4f) << c.what;
        else
            EXPECT_LT(gap.Length3(), 0.75f - 1e-3f) << c.what;
    }
    fighters->pendingMask = 0;
}

// In mode 2 with every partner gone, the camera watches the partner of the lowest partner slot; when that
// fighter is missing it falls back to the player, not to the next partner.
TEST_F(Dead, ThePartnerRuleWatchesTheLowestPartnerSlotOrThePlayer) {
    fighterSlots.Reset();
    auto* fighters = dynamic_cast<CActionFighterManager*>(CreateAction(3, nullptr));
    ASSERT_NE(fighters, nullptr);
    fighterSlots.SetPlayer(&player);
    Fighter partner;
    partner.m_position = EntityVec4{5, 0, 0, 0};
    fighterSlots.Place(4, &partner, kRoleNpc);
    auto* dead = new CCameraDead();
    Add(dead);
    dead->SetMode(2);
    struct Case {
        uint32_t partnerMask;
        Fighter* want;
    };
    const Case cases[] = {
        {SlotBit(4), &partner},
        {SlotBit(2) | SlotBit(4), &player},  // slot 2 is empty: the player, not slot 4
    };
    for (const Case& c : cases) {
        fighters->npcMask = c.partnerMask;
        fighters->activeNpcMask = 0;
        EXPECT_EQ(dead->ChooseSubject(1), c.want) << c.partnerMask;
        EXPECT_FLOAT_EQ(dead->m_goalDistance, 0.15f);
        EXPECT_FLOAT_EQ(dead->m_goalHeight, 1.2f);
    }
    fighters->npcMask = fighters->activeNpcMask = 0;
}

// Entered blended, the dead camera picks whom it watches and how close it frames them: the player (closer in
// mode 2) when scenario flag C is set, in mission type 220, when the player is down or a partner still
// stands, or when no partner was made; in mode 2 with every partner down, the lowest partner; in the other
// modes the last enemy out (0xFF none, an empty slot the player).
TEST_F(Dead, ItsEntryChoosesTheSubjectAndTheFramingByItsRule) {
    fighterSlots.Reset();
    auto* fighters = dynamic_cast<CActionFighterManager*>(CreateAction(3, nullptr));
    ASSERT_NE(fighters, nullptr);
    fighterSlots.SetPlayer(&player);
    Fighter partner, enemy;
    partner.m_position = EntityVec4{5, 0, 0, 0};
    enemy.m_position = EntityVec4{-5, 0, 2, 0};
    fighterSlots.Place(4, &partner, kRoleNpc);
    fighterSlots.Place(6, &enemy);
    const ScenarioFlagRef savedC = CScenarioState::s_namedPairs[1276 / 2];
    CScenarioState::s_namedPairs[1276 / 2] = {42, 6};
    enum Who { kPlayer, kPartner, kEnemy };
    struct Case {
        const char* what;
        int32_t mode;
        bool flagC;
        int32_t missionType;
        bool playerDown;
        uint32_t partners, livePartners;
        uint8_t lastEnemy;
        Who want;
        float distance, height;
    };
    const Case cases[] = {
        {"mode 2, every partner down", 2, false, 0, false, SlotBit(4), 0, 0xFF, kPartner, 0.15f, 1.2f},
        {"mode 2, flag C", 2, true, 0, false, SlotBit(4), 0, 0xFF, kPlayer, 1.4f, 1.0f},
        {"mode 2, mission type 220", 2, false, 220, false, SlotBit(4), 0, 0xFF, kPlayer, 1.4f, 1.0f},
        {"mode 2, the player down", 2, false, 0, true, SlotBit(4), 0, 0xFF, kPlayer, 1.4f, 1.0f},
        {"mode 2, a partner standing", 2, false, 0, false, SlotBit(4), SlotBit(4), 0xFF, kPlayer, 1.4f, 1.0f},
        {"mode 2, no partner made", 2, false, 0, false, 0, 0, 0xFF, kPlayer, 1.4f, 1.0f},
        {"mode 1, flag C", 1, true, 0, false, 0, 0, 6, kPlayer, 1.0f, 0.1f},
        {"mode 1, mission type 220", 1, false, 220, false, 0, 0, 6, kPlayer, 1.0f, 0.1f},
        {"mode 1, the last enemy", 1, false, 0, false, 0, 0, 6, kEnemy, 0.15f, 1.2f},
        {"mode 1, the last enemy's slot empty", 1, false, 0, false, 0, 0, 9, kPlayer, 0.15f, 1.2f},
        {"mode 1, no last enemy", 1, false, 0, false, 0, 0, 0xFF, kPlayer, 0.15f, 1.2f},
        {"mode 1, the player down", 1, false, 0, true, SlotBit(4), 0, 6, kEnemy, 0.15f, 1.2f},
    };
    const Fighter* const subjects[] = {&player, &partner, &enemy};
    for (const Case& c : cases) {
        CScenarioState::SetFlag(42, 6, c.flagC);
        mission.m_kind = c.missionType;
        if (c.playerDown) player.stateFlags |= kStateFlagDead;
        else player.stateFlags &= ~kStateFlagDead;
        fighters->npcMask = c.partners;
        fighters->activeNpcMask = c.livePartners;
        fighters->lastRetiredEnemySlot = c.lastEnemy;
        auto* before = new CCameraStatic();
        const float eye[4] = {0, 1, 8, 0};
        before->SetEye(eye);
        cameras->SetCurrentCamera(Add(before), 0);
        auto* dead = new CCameraDead();
        dead->SetMode(c.mode);
        cameras->SetCurrentCamera(Add(dead), 1);
        const EntityVec4 at = subjects[c.want]->m_position;
        EXPECT_FLOAT_EQ(dead->m_target[0], at.x) << c.what;
        EXPECT_FLOAT_EQ(dead->m_target[2], at.z) << c.what;
        EXPECT_FLOAT_EQ(dead->m_goalDistance, c.distance) << c.what;
        EXPECT_FLOAT_EQ(dead->m_goalHeight, c.height) << c.what;
    }
    CScenarioState::SetFlag(42, 6, false);
    CScenarioState::s_namedPairs[1276 / 2] = savedC;
    mission.m_kind = 0;
    player.stateFlags &= ~kStateFlagDead;
    fighters->npcMask = fighters->activeNpcMask = 0;
    fighters->lastRetiredEnemySlot = 0xFF;
}

// The dead camera looks at bone 12 of its subject's motion (the position without a motion).
TEST_F(Dead, TheFollowPointIsTheSubjectsBoneTwelve) {
    player.m_position = EntityVec4{2, 0, 3, 0};
    const float eye[4] = {2, 1, 8, 0};
    CCameraDead* dead = Enter(eye, 0);
    float p[4];
    dead->GetFollowPoint(p);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
    camtest::BoneStub bones({&player});
    camtest::BoneStub::heights[12] = 1.25f;
    camtest::BoneStub::heights[11] = 9.0f;
    dead->GetFollowPoint(p);
    EXPECT_FLOAT_EQ(p[0], 2.0f);
    EXPECT_FLOAT_EQ(p[1], 1.25f);
    EXPECT_FLOAT_EQ(p[2], 3.0f);
}

using Cliff = camtest::CameraTest;

TEST_F(Cliff, AHeldCliffCameraKeepsItsViewAndTheFinishZoomSlowsTime) {
    Fighter fighter;
    fighter.m_position = EntityVec4{3, -5, 4, 0};
    fighterSlots.Place(2, &fighter);
    auto* cliff = new CCameraCliff();
    const int32_t id = Add(cliff);
    cameras->RequestSwitch(id, 1, 0);
    cliff->SetTargetFighter(&fighter);
    EXPECT_EQ(cliff->m_fighterSlot, 2u);
    EXPECT_NEAR(cliff->m_eyeGoal[0], 3.15f, 1e-5f);  // 5.25 toward the fighter
    EXPECT_NEAR(cliff->m_eyeGoal[2], 4.2f, 1e-5f);
    EXPECT_EQ(cliff->m_eyeGoal[1], 2.0f);
    Frame();
    EXPECT_EQ(cameras->m_cut, 1);  // entering the cliff camera counts as a cut
    for (int i = 0; i < 10; ++i) Frame();
    cliff->Hold();  // the springs land on their targets
    Frame();
    EXPECT_NEAR(cliff->m_eye[0], 3.15f, 1e-5f);
    const float held[3] = {cliff->m_eye[0], cliff->m_eye[1], cliff->m_eye[2]};
    fighter.m_position = EntityVec4{9, -40, 9, 0};
    for (int i = 0; i < 10; ++i) Frame();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cliff->m_eye[i], held[i]) << i;

    cliff->m_hold = 0;
    cliff->StartFinishZoom();
    EXPECT_FLOAT_EQ(manager->m_requestedGroupScale[0], 0.2f);
    EXPECT_FLOAT_EQ(manager->m_requestedGroupScale[4], 0.2f);
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_NEAR(cliff->GetFov(), CCameraCliff::kZoomFov, 1e-4f);
}

TEST_F(Cliff, ACoinLockerCameraShowsExactlyWhatItsOwnerSet) {
    auto* locker = new CCameraCoinLocker();
    const float eye[4] = {1, 2, 3, 0}, target[4] = {4, 5, 6, 0};
    locker->SetEye(eye);
    locker->SetTarget(target);
    cameras->RequestSwitch(Add(locker), 1, 0);
    PlayerPositionStandIn[0] = 30.0f;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(cameras->GetCurrentCamera(), locker);
    EXPECT_EQ(locker->m_eye[2], 3.0f);
    EXPECT_EQ(locker->m_target[0], 4.0f);
}

}  // namespace
