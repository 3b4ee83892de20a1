// The battle framing camera: framing two sides, handing back to the free camera and reacquiring.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/camera/camera_collision.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_if7.h"
#include "src/colosseum/arena.h"
#include "src/activity/if7.h"
#include "src/mission/scenario_state.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/camera/camera_fixture.h"

namespace {

class BattleFraming : public camtest::CameraTest {
protected:
    void SetUp() override {
        camtest::CameraTest::SetUp();
        // The player on one side, two enemies on the other.
        fighterSlots.SetPlayer(&fighters[0]);
        fighterSlots.Place(1, &fighters[1], kRoleEnemy);
        fighterSlots.Place(2, &fighters[2], kRoleEnemy);
        fighters[0].SetInputMode(2);  // pad-driven: the stick queries answer
        fighters[0].SetPosition(EntityVec4{0, 0, 0, 0});
        fighters[1].SetPosition(EntityVec4{4, 0, 0, 0});
        fighters[2].SetPosition(EntityVec4{4, 0, 1, 0});
        free = new CCameraFree();
        cameras->SwitchNow(Add(free), 0);
        framing = new CCameraIF7();
        Add(framing);
    }
    void TearDown() override {
        ArenaModeFlag = 0;
        ArenaTournamentKind = 0;
        camtest::CameraTest::TearDown();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) framing->Update();
    }

    Fighter fighters[3];
    CCameraFree* free = nullptr;
    CCameraIF7* framing = nullptr;
};

TEST_F(BattleFraming, FramesBothSidesFromTheSide) {
    IF7Framing f;
    ASSERT_TRUE(framing->FrameGroups(false, &f));
    // The look point sits between the sides, the eye off to the side of the line joining them.
    EXPECT_NEAR(f.target[0], 2.0f, 0.3f);
    EXPECT_GT(std::fabs(f.eye[2] - f.target[2]), 3.0f - 1e-3f);
    EXPECT_FLOAT_EQ(f.fov, kIF7Fov);
}

// The framing holds every fighter, feet to head, inside the screen margins (50, 120, 50, 40); groups far
// apart fill the picture up to a margin.
TEST_F(BattleFraming, EveryFighterStaysInsideTheScreenMargins) {
    for (float apart : {4.0f, 16.0f}) {
        fighters[1].SetPosition(EntityVec4{apart, 0, 0, 0});
        fighters[2].SetPosition(EntityVec4{apart, 0, 1, 0});
        for (bool side : {false, true}) {
            IF7Framing f;
            ASSERT_TRUE(framing->FrameGroups(side, &f)) << apart;
            float slack = 1e9f;
            for (Fighter& fighter : fighters) {
                EntityVec4 q;
                fighter.GetPosition(&q);
                for (float h : {0.0f, 1.7f}) {
                    const float p[4] = {q.x, q.y + h, q.z, 0.0f};
                    float sx = 0, sy = 0;
                    ASSERT_TRUE(camtest::ProjectToScreen(f.eye, f.target, f.fov, p, &sx, &sy));
                    EXPECT_GE(sx, 50.0f - 0.5f) << apart << side;
                    EXPECT_GE(sy, 120.0f - 0.5f) << apart << side;
                    EXPECT_LE(sx, 1280.0f - 50.0f + 0.5f) << apart << side;
                    EXPECT_LE(sy, 720.0f - 40.0f + 0.5f) << apart << side;
                    slack = std::min({slack, sx - 50.0f, sy - 120.0f, 1230.0f - sx, 680.0f - sy});
                }
            }
            if (apart > 10.0f) {
                EXPECT_NEAR(slack, 0.0f, 1.0f) << side;
            }
        }
    }
}

TEST_F(BattleFraming, ASideWithoutLivingFightersHandsTheViewBackToTheFreeCameraInEveryMode) {
    fighters[1].Kill();
    fighters[2].Kill();
    for (uint32_t mode : {0u, 1u, 2u}) {
        framing->m_mode = mode;
        framing->m_state = CCameraIF7::State::Tracking;
        framing->m_if7Flags |= kIF7ModeChosen;
        framing->m_frameCounter = 0;
        framing->Update();
        EXPECT_EQ(framing->m_state, CCameraIF7::State::ReturnBlend) << mode;
        EXPECT_EQ(framing->m_holdFrames, kIF7HoldFrames);
        Run(30);  // the return blend takes 30 frames
        EXPECT_EQ(framing->m_state, CCameraIF7::State::Reacquire) << mode;
        Run(1);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(framing->m_eye[i], free->m_eye[i], 1e-4f) << mode;
    }
}

TEST_F(BattleFraming, MovingTheStickStartsTheReturnAndReacquiringHoldsSixtyFrames) {
    framing->m_mode = 0;
    framing->EnterBlended();  // a framing to measure the next ones against
    Run(3);
    ASSERT_EQ(framing->m_state, CCameraIF7::State::Tracking);
    fighters[0].m_cameraStick[0] = 0.5f;
    framing->Update();
    EXPECT_EQ(framing->m_state, CCameraIF7::State::ReturnBlend);
    fighters[0].m_cameraStick[0] = 0.0f;
    Run(30);
    ASSERT_EQ(framing->m_state, CCameraIF7::State::Reacquire);
    // Reacquire prefers the other side; without a steep angle it may not find one at once.
    for (int i = 0; i < 5 && framing->m_state == CCameraIF7::State::Reacquire; ++i) {
        std::memcpy(framing->m_eyeSpring.goal, framing->m_eye, 16);
        framing->Update();
    }
    if (framing->m_state == CCameraIF7::State::Hold) {
        EXPECT_EQ(framing->m_holdFrames, kIF7HoldFrames);
        Run(kIF7HoldFrames + 1);
        EXPECT_EQ(framing->m_state, CCameraIF7::State::Tracking);
    }
}

TEST_F(BattleFraming, InModeOneTheFramingGivesUpAfter120CountedFrames) {
    framing->m_mode = 1;
    framing->m_if7Flags |= kIF7ModeChosen;
    framing->m_state = CCameraIF7::State::Tracking;
    int frames = 0;
    while (framing->m_state == CCameraIF7::State::Tracking && frames < 200) {
        framing->Update();
        ++frames;
    }
    EXPECT_EQ(framing->m_state, CCameraIF7::State::ReturnBlend);
    EXPECT_EQ(frames, 122);  // the counter passes 120 on frame 121; the next frame sees it
}

TEST_F(BattleFraming, AReleasedStickSnapsTheYawOffsetToTheNearestSide) {
    framing->m_mode = 2;
    framing->m_state = CCameraIF7::State::Tracking;
    fighters[1].spawnRecord.group = 1;  // two groups among the opponents
    struct Case {
        int32_t offset, expected;
    } cases[] = {{0x8000 - 6143, 0x8000}, {0x8000 + 6143, 0x8000}, {6143, 0}, {-6143, 0}, {0x4000, 0x4000}};
    for (const Case& c : cases) {
        framing->m_yawOffset = static_cast<int16_t>(c.offset);
        framing->m_state = CCameraIF7::State::Tracking;
        framing->Update();
        EXPECT_EQ(static_cast<uint16_t>(framing->m_yawOffset), static_cast<uint16_t>(c.expected)) << c.offset;
    }
}

TEST_F(BattleFraming, TheSpringSnapsToItsGoalWithinTwoToTheMinusSixteen) {
    IF7VecSpring spring;
    const float goal[4] = {1, 2, 3, 0};
    std::memcpy(spring.goal, goal, 16);
    for (int i = 0; i < 200; ++i) spring.Step();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(spring.current[i], goal[i]);
}


// Mode 2 for an arena tournament of kind 13-28 with either scenario flag; otherwise mode 1 while the side
// activities' battle runs and is not over; else mode 0. The choice is remembered.
TEST_F(BattleFraming, TheModeFollowsTheArenaTournamentAndTheSideBattle) {
    // Scenario flag entries 614 and 2104 are named-flag slots 307 and 1052; give them story flags of their own.
    const ScenarioFlagRef savedA = CScenarioState::s_namedPairs[307], savedB = CScenarioState::s_namedPairs[1052];
    CScenarioState::s_namedPairs[307] = {40, 3};
    CScenarioState::s_namedPairs[1052] = {41, 5};
    struct Case {
        int32_t arena, kind;
        bool flagA, flagB, sideBattle;
        int32_t fightOver;
        uint32_t mode;
    } cases[] = {
        {1, 13, true, false, false, 0, 2},  {1, 28, false, true, true, 0, 2},  {1, 29, true, false, false, 0, 0},
        {1, 12, true, true, true, 0, 1},    {0, 20, true, false, false, 0, 0}, {1, 20, false, false, true, 0, 1},
        {0, 0, false, false, true, 1, 0},   {0, 0, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        ArenaModeFlag = c.arena;
        ArenaTournamentKind = c.kind;
        CScenarioState::SetFlag(40, 3, c.flagA);
        CScenarioState::SetFlag(41, 5, c.flagB);
        auto* battle = c.sideBattle ? dynamic_cast<CActionIF7*>(CreateAction(kIF7ActionId, nullptr)) : nullptr;
        if (c.sideBattle) {
            ASSERT_NE(battle, nullptr);
            if (c.fightOver != 0) battle->SetDone();
        }
        framing->m_if7Flags &= ~kIF7ModeChosen;
        framing->m_mode = 7;
        framing->ChooseMode();
        EXPECT_EQ(framing->m_mode, c.mode) << c.arena << " " << c.kind << " " << c.sideBattle;
        EXPECT_TRUE((framing->m_if7Flags & kIF7ModeChosen) != 0);
        if (battle != nullptr) battle->DestroyNow();
    }
    CScenarioState::SetFlag(40, 3, false);
    CScenarioState::SetFlag(41, 5, false);
    CScenarioState::s_namedPairs[307] = savedA;
    CScenarioState::s_namedPairs[1052] = savedB;
}

// With motions, a group's centre is the mean of its fighters' body centres and the bones 8, 4, 51 and 28
// outline them: a tall outline bone stays in the picture, and the look point rises with the body centres.
TEST_F(BattleFraming, BodyCentresPlaceTheLookPointAndOutlineBonesStayInThePicture) {
    IF7Framing plain;
    ASSERT_TRUE(framing->FrameGroups(false, &plain));
    EXPECT_NEAR(plain.target[1], 1.0f + 1.2f - 0.15f, 1e-4f);  // stand-in centres a metre up
    camtest::BoneStub bones({&fighters[0], &fighters[1], &fighters[2]});
    // The body centre: these fighters' models have body class 41, whose centre is between bones 20 and 24.
    camtest::BoneStub::heights[20] = camtest::BoneStub::heights[24] = 1.5f;
    camtest::BoneStub::heights[51] = 4.0f;  // a tall outline point
    IF7Framing f;
    ASSERT_TRUE(framing->FrameGroups(false, &f));
    EXPECT_NEAR(f.target[1], 1.5f + 1.2f - 0.15f, 1e-4f);
    for (Fighter& fighter : fighters) {
        const float p[4] = {fighter.m_position.x, 4.0f, fighter.m_position.z, 0.0f};
        float sx = 0, sy = 0;
        ASSERT_TRUE(camtest::ProjectToScreen(f.eye, f.target, f.fov, p, &sx, &sy));
        EXPECT_GE(sy, 120.0f - 0.5f);
    }
}


// The framing between walls: a wall in the way lifts the eye over it, and a framing that looks down on the
// fight that steeply is not taken unless it is required; the free camera's picture comes back. Also the yaw
// offset turning back to zero after the player turns round.
// A wall in the plane z = z0 over x in [-6, 10] and y from -4 to top, seen by the eye queries from both sides.
std::vector<uint8_t> Wall(float z0, float top) {
    const std::vector<std::array<float, 3>> v = {{-6, -4, z0}, {10, -4, z0}, {-6, top, z0}, {10, top, z0}};
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {1, 3, 2}, {0, 2, 1}, {1, 2, 3}}, {});
    for (auto& t : set.triangles) t.mask = kCameraMaskEye;
    return zelk_test::write_kctd(set);
}

// Between walls: the same fight with the collision world the eye queries read.
class SteepFraming : public BattleFraming {
protected:
    void SetUp() override {
        ctt::empty_collision_world();
        BattleFraming::SetUp();
    }
    void TearDown() override {
        ctt::empty_collision_world();
        BattleFraming::TearDown();
    }
    void AddSet(const std::vector<uint8_t>& bytes) {
        blocks.push_back(bytes);
        ASSERT_NE(ct::register_set(blocks.back().data(), uint32_t(blocks.back().size())), 0u);
    }

    std::vector<std::vector<uint8_t>> blocks;
};

// Walls on both sides of the fight, 2.5 from it: low ones leave the side view clear; high ones make the eye
// rise over them, and the free-running framing (mode 0) gives the picture back to the free camera.
TEST_F(SteepFraming, AnEyeLiftedOverAWallIsTooSteepForTheFreeRunningFraming) {
    struct Case {
        const char* name;
        float top;  // the walls' top; 0: no walls
        bool lifted;
        CCameraIF7::State after;
    } cases[] = {
        {"no walls", 0.0f, false, CCameraIF7::State::Tracking},
        {"walls below the line of sight", 1.0f, false, CCameraIF7::State::Tracking},
        {"walls across the line of sight", 4.0f, true, CCameraIF7::State::ReturnBlend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctt::empty_collision_world();
        blocks.clear();
        if (c.top != 0.0f) {
            AddSet(Wall(2.75f, c.top));
            AddSet(Wall(-2.25f, c.top));
        }
        // The required framing is found either way; over the walls its eye looks down from high up.
        IF7Framing f;
        ASSERT_TRUE(framing->FrameGroups(false, &f));
        const float rise = f.eye[1] - f.target[1];
        if (c.lifted) {
            EXPECT_GT(rise, 3.0f) << "the eye goes over the wall";
        } else {
            EXPECT_LT(rise, 1.0f);
        }
        framing->m_mode = 0;
        framing->m_if7Flags = 0;
        framing->m_state = CCameraIF7::State::Idle;
        framing->EnterBlended();  // the goals the next framing is measured against
        framing->Update();        // idle: on to tracking
        framing->Update();
        EXPECT_EQ(framing->m_state, c.after);
    }
}

// Turning round sends the yaw offset back to zero by 3072 a frame; the step that lands within 3071 of zero
// snaps it there in the same frame.
TEST_F(SteepFraming, TheYawOffsetStepsBackThenSnapsInTheSameFrame) {
    framing->m_mode = 2;
    fighters[1].spawnRecord.group = 1;  // two groups among the opponents
    struct Case {
        int32_t offset;
        std::vector<int32_t> frames;  // the offset after each frame
    } cases[] = {
        {7000, {3928, 0}},
        {5000, {0}},
        {3072, {0}},
        {-9300, {-6228, -3156, 0}},
        {1000, {0}},
    };
    for (const Case& c : cases) {
        framing->m_yawOffset = static_cast<int16_t>(c.offset);
        framing->m_returning = 1;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            framing->m_state = CCameraIF7::State::Tracking;
            framing->Update();
            EXPECT_EQ(framing->m_yawOffset, c.frames[i]) << c.offset << " frame " << i;
            EXPECT_EQ(framing->m_returning, i + 1 == c.frames.size() ? 0u : 1u) << c.offset << " frame " << i;
        }
    }
}

}  // namespace
