// Human motion placement: root travel across a loop, step snapping, slopes, targets, turning about a pivot,
// fixed mode, the start alignment's heading offset and partner links.
// Feet on uneven ground: the body lowered toward a step in reach, and the feet carried along by a move.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/angle.h"
#include "engine/collision/primitive_pool.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion.h"
#include "src/motion/jump_solver.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/vosk_physics/character_cylinder.h"
#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/src/motion/human_fixture.h"

namespace {

using HumanPlacement = motion_test::HumanWorld;
using motion_test::kForward;
using motion_test::kStill;
using motion_test::kTurnedStart;
using motion_test::kRaised;

TEST_F(HumanPlacement, ALoopingRootKeepsTravellingForwardAcrossTheLoopPoint) {
    human->ChangeMotion(kForward);
    float last = human->position[2];
    for (int frame = 0; frame < 35; ++frame) {
        Frame(human);
        ASSERT_EQ(human->current.id, kForward);
        EXPECT_NEAR(human->position[2] - last, 0.1f, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(human->position[0], 0.0f, 1e-5f);
        last = human->position[2];
    }
    EXPECT_NEAR(human->position[2], 3.5f, 1e-2f);
    // The transform stays at the start of the current cycle.
    float offset[4];
    human->GetRotatedRootOffset(offset);
    EXPECT_NEAR(human->transform.position[2] + offset[2], human->position[2], 1e-4f);
}

// A placement set between frames (a replay putting the character back where it stands, a warp, a
// position with a heading) leaves the walk going forward at its own pace across the next loop point.
TEST_F(HumanPlacement, APlacementSetMidCycleKeepsTheLoopPointContinuous) {
    using Place = void (*)(Motion::HumanMotion*, const float*);
    struct Case {
        const char* name;
        Place place;
    };
    const Case kCases[] = {
        {"SetPosition", [](Motion::HumanMotion* h, const float* p) { h->SetPosition(p); }},
        {"Warp", [](Motion::HumanMotion* h, const float* p) { h->Warp(p); }},
        {"SetPositionAndHeading", [](Motion::HumanMotion* h, const float* p) { h->SetPositionAndHeading(p, h->transform.heading); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Motion::HumanMotion* h = Another();
        h->ChangeMotion(kForward);
        float last = h->position[2];
        for (int frame = 0; frame < 25; ++frame) {
            // Every frame, as a replay does: the character is put back where it already stands.
            float here[4];
            std::memcpy(here, h->position, sizeof here);
            c.place(h, here);
            Frame(h);
            ASSERT_EQ(h->current.id, kForward);
            EXPECT_NEAR(h->position[2] - last, 0.1f, 1e-3f) << "frame " << frame;
            last = h->position[2];
        }
        EXPECT_NEAR(h->position[2], 2.5f, 1e-2f);
    }
}

TEST_F(HumanPlacement, ALoopingRootTravelsAlongTheHeading) {
    human->SetHeading(0x4000);  // a quarter turn: forward is +x
    human->ChangeMotion(kForward);
    for (int frame = 0; frame < 15; ++frame) Frame(human);
    EXPECT_NEAR(human->position[0], 1.5f, 1e-2f);
    EXPECT_NEAR(human->position[2], 0.0f, 1e-3f);
}

TEST_F(HumanPlacement, ACharacterBelowTheGroundClimbsInStepsThenSnaps) {
    Floor(0.0f);
    human->collision.SetNoGravity(false);
    const float p[4] = {0.0f, -0.3f, 0.0f, 0.0f};
    human->SetPosition(p);
    const float want[] = {-0.3f + 0.21272221f, -0.3f + 0.21272221f + 0.06272222f, 0.0f, 0.0f};
    for (float y : want) {
        human->UpdateAfterPhysics();
        EXPECT_NEAR(human->position[1], y, 1e-5f);
    }
    EXPECT_EQ(human->collision.ContactFlags() & 0x20000000u, 0x20000000u) << "a step snap marks the contact";
}

// A ground more than a step above the feet is climbed onto at once, unless a jump is under way: then the
// jump solver keeps the character in the air and the jump's own motion brings it up.
TEST_F(HumanPlacement, AJumpUnderWayKeepsTheCharacterOffAHighGround) {
    delete human->jumpSolver;
    human->jumpSolver = new Motion::JumpSolver(human);
    human->collision.SetNoGravity(false);
    Motion::ListEntry jump{};
    jump.kind = Motion::kEventJump;
    struct Case {
        bool jumping;
        float wantY;
    };
    for (const Case& c : {Case{false, 0.5f}, Case{true, 0.0f}}) {
        const float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        human->SetPosition(p);
        const float ground[4] = {0.0f, 0.5f, 0.0f, 0.0f};  // 0.5 above the feet: more than the 0.42 step
        human->collision.SetGround(ground);
        human->windows.Clear();
        if (c.jumping) human->windows.AddActive(Motion::kEventJump, &jump);
        ASSERT_EQ(human->jumpSolver->IsJumping(), c.jumping);
        human->UpdateAfterPhysics();
        EXPECT_NEAR(human->position[1], c.wantY, 1e-6f) << c.jumping;
    }
}

TEST_F(HumanPlacement, SlopeAlignmentTurnsTheMoveUpGentleSlopesOnly) {
    struct Case {
        float normalY;
        bool climbs;
    };
    for (const Case& c : {Case{0.9f, true}, Case{0.8f, false}}) {
        ct::init_primitive_pool();
        // A slab tilted about z: its top rises toward +x.
        const float angle = std::acos(c.normalY);
        ct::orbox slab{};
        slab.centre = {0.0f, -0.5f / c.normalY, 0.0f, 20.1f};
        slab.half = {20.0f, 0.5f, 20.0f, 0.0f};
        slab.rotation = {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
        ASSERT_NE(ct::add_orbox(slab, 7, 0xffff), 0xFFFFFFFFu);
        Motion::HumanMotion* h = Another();
        h->collision.SetNoGravity(false);
        h->optionFlags |= Motion::kOptionSlope;
        h->ChangeMotion(kStill);
        Frame(h);
        const float start[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        h->SetPosition(start);
        const Motion::GroundInfo& g = h->GetCollisionInfo();
        ASSERT_TRUE(g.IsHit());
        ASSERT_NEAR(g.hit.normal.y, c.normalY, 1e-3f);
        const float onSurface[4] = {0.0f, g.hit.point.y, 0.0f, 0.0f};
        h->SetPosition(onSurface);
        const float step[4] = {-0.1f, 0.0f, 0.0f, 0.0f};  // local x is mirrored
        h->AddLocalDisplacement(step);
        h->UpdateMotion();
        EXPECT_NEAR(h->position[0], c.climbs ? 0.1f * c.normalY : 0.1f, 1e-3f) << c.normalY;
        if (c.climbs)
            EXPECT_NEAR(h->position[1] - onSurface[1], 0.1f * std::sin(angle), 1e-3f);
        else
            EXPECT_NEAR(h->position[1], onSurface[1], 1e-5f) << "standing: no slope, no gravity";
    }
}

TEST_F(HumanPlacement, ATargetPositionIsReachedInOneMoveAndClearsTheVelocity) {
    human->collision.SetEnabled(true);
    human->ChangeMotion(kStill);
    Frame(human);
    const float target[4] = {2.0f, 0.5f, -1.0f, 0.0f};
    human->SetTargetPosition(target);
    human->UpdateMotion();
    // The enabled collision has a body: the body is sent to the target, the position follows it after the
    // physics step.
    float bodyAt[4];
    ASSERT_TRUE(human->collision.GetBodyBasePosition(bodyAt));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(bodyAt[k], target[k], 1e-5f) << k;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(human->GetMoveVector()[k], 0.0f) << k;
    EXPECT_EQ(human->stateFlags2 & Motion::kHumanTargetSet, 0u);
}

TEST_F(HumanPlacement, APlacementThroughCollisionStopsAtAWall) {
    ct::aabox wall{};
    wall.centre = {2.5f, 1.0f, 0.0f, 5.0f};
    wall.half = {0.5f, 2.0f, 4.0f, 0.0f};
    ASSERT_NE(ct::add_aabox(wall, 7, 0xffff), 0xFFFFFFFFu);
    const float beyond[4] = {5.0f, 0.0f, 0.0f, 0.0f};
    human->SetPositionWithCollision(beyond);
    EXPECT_NEAR(human->position[0], 2.0f - human->collision.Radius(), 1e-3f);
    EXPECT_NEAR(human->position[1], 0.0f, 1e-4f);
    const float back[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    human->SetPositionWithCollision(back);
    EXPECT_NEAR(human->position[0], -1.0f, 1e-5f) << "a free path reaches its end";
}

TEST_F(HumanPlacement, TurningWhileMovingBanksTheWorldMatrix) {
    human->ChangeMotion(kStill);
    Frame(human);
    human->TurnWithBank(4096);
    human->RefreshRootPosition();
    // The root moved 0.1 sideways since the last frame (s = 0.5); the turn input is clamped to 2048.
    std::memcpy(human->previousRootPosition, human->rootPosition, sizeof human->previousRootPosition);
    human->previousRootPosition[0] -= 0.1f;
    human->FinishPlacement();
    EXPECT_EQ(human->bankAngle, -409);
    EXPECT_EQ(human->turnInput, 0);
    const float* w = human->GetWorldMatrix();
    EXPECT_NEAR(w[1], vqd::angle16_sin(-409), 1e-5f) << "the forward axis rolls the side axis";
    EXPECT_NEAR(w[9], 0.0f, 1e-6f) << "the forward axis stays level";
}

// A human whose foot solver wants the body 0.2 higher.
class RaisedFeetHuman : public Motion::HumanMotion {
public:
    using HumanMotion::HumanMotion;
    int solves = 0;

protected:
    float FootLowestAdjust() override { return 0.2f; }
    void SolveFeet(const float*) override { ++solves; }
};

TEST_F(HumanPlacement, GroundAdjustmentMovesTheBodyTowardItsTargetInSmallSteps) {
    auto* h = Motion::CreateMotion<RaisedFeetHuman>(nullptr, 10);
    others.push_back(h);
    h->collision.SetNoGravity(true);
    h->optionFlags |= Motion::kOptionGroundAdjustOverride;
    h->ChangeMotion(kStill);
    // The target settles at 0.2 - 0.1 x 0.2 = 0.18; the offset climbs 0.03 per evaluation.
    const float want[] = {0.03f, 0.06f, 0.09f, 0.12f, 0.15f, 0.18f, 0.18f};
    for (float w : want) {
        Frame(h);
        EXPECT_NEAR(h->heightOffset, w, 1e-5f);
    }
    EXPECT_EQ(h->solves, 7) << "the foot solver runs every evaluation";
    EXPECT_NEAR(h->controller->Slots().Slot(Motion::kSlotEvaluated)[0].translation[1] - 0.0f, 0.18f, 1e-4f)
        << "the root is raised by the offset";
    h->eventFlags |= Motion::kEventNoGroundAdjust;
    h->ApplyGroundAdjust();
    EXPECT_EQ(h->heightOffset, 0.0f);
    EXPECT_EQ(h->heightOffsetTarget, 0.0f);
}

TEST_F(HumanPlacement, TurningAboutAPivotKeepsThePivotInPlace) {
    human->ChangeMotion(kStill);
    Frame(human);
    const float p[4] = {1.0f, 0.0f, 0.0f, 0.0f}, pivot[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    human->SetPosition(p);
    human->TurnAbout(0x4000, pivot);
    EXPECT_EQ(human->transform.heading, 0x4000);
    human->UpdateMotion();
    EXPECT_NEAR(human->position[0], 0.0f, 1e-4f);
    EXPECT_NEAR(human->position[2], -1.0f, 1e-4f);
}

TEST_F(HumanPlacement, InFixedModeTheRootMovesTheMeshInsteadOfTheCharacter) {
    human->ChangeMotion(kForward);
    Frame(human);
    const float start[4] = {5.0f, 0.0f, 5.0f, 0.0f};
    human->SetPosition(start);
    human->SetFixedMode(true);
    ASSERT_TRUE(human->IsFixedMode());
    for (int frame = 0; frame < 4; ++frame) {
        human->UpdateMotion();
        ASSERT_NE(human->bones, nullptr);
        EXPECT_NEAR(human->bones[14], human->current.frame * 0.1f, 1e-3f) << "bone 0 carries the root";
        human->UpdateAfterPhysics();
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(human->position[k], start[k]) << k;
    human->SetFixedMode(false);
    Frame(human);
    EXPECT_GT(human->position[2], start[2]) << "out of fixed mode the root moves the character again";
}

TEST_F(HumanPlacement, ANewMotionStartsTurnedByItsHeadingOffset) {
    human->ChangeMotion(kStill);
    Frame(human);
    human->ChangeMotion(kTurnedStart);
    Frame(human);
    EXPECT_EQ(human->transform.heading, 0x4000);
    EXPECT_EQ(human->displayHeading, 0x4000);
}

TEST_F(HumanPlacement, OnGroundFollowsVelocityFlagWindowAndHeight) {
    Floor(0.0f);
    human->collision.SetNoGravity(false);
    struct Case {
        float y;
        bool velocitySet, noGravity, want;
    };
    constexpr Case kCases[] = {
        {0.05f, false, false, true},
        {0.5f, false, false, false},
        {0.5f, false, true, true},
        {0.0f, true, false, false},
    };
    for (const Case& c : kCases) {
        const float p[4] = {0.0f, c.y, 0.0f, 0.0f};
        human->SetPosition(p);
        human->collision.SetNoGravity(c.noGravity);
        human->stateFlags2 = c.velocitySet ? human->stateFlags2 | Motion::kHumanVelocitySet : human->stateFlags2 & ~Motion::kHumanVelocitySet;
        EXPECT_EQ(human->IsOnGround(), c.want) << c.y << " " << c.velocitySet << " " << c.noGravity;
    }
}

TEST_F(HumanPlacement, NearTheSuiteTriggerTheStageEasesTheWalkTowardIt) {
    auto* manager = new CActionManager();
    g_pActionManager = manager;
    auto* stage = new CActionStage(kStageActionId, 10, 2, kActionNoParent);
    struct Case {
        int32_t stageId;
        float x, z;
        bool eased;
    };
    // The trigger sits at (-1, 3) with radius 1.5, on stage 54 only.
    for (const Case& c : {Case{54, -1.0f, 4.0f, true}, Case{54, -1.0f, 4.6f, false}, Case{12, -1.0f, 4.0f, false}}) {
        stage->m_stageId = c.stageId;
        human->collision.SetNoGravity(true);
        human->ChangeMotion(kStill);
        Frame(human);
        const float p[4] = {c.x, 0.0f, c.z, 0.0f};
        human->SetPosition(p);
        human->UpdateMotion();
        const float pull = std::sin(0.004363323f);
        const float wantZ = c.eased ? c.z + (c.z - 3.0f) * pull : c.z;
        EXPECT_NEAR(human->position[2], wantZ, 1e-6f) << c.stageId << " " << c.z;
        EXPECT_NEAR(human->position[0], c.x, 1e-6f);
    }
    manager->DestroyAll();
    delete manager;
    g_pActionManager = nullptr;
}

TEST_F(HumanPlacement, AFollowerPlaysItsLeadersFrameAtTheLeadersAnchor) {
    Motion::HumanMotion* follower = Another();
    human->ChangeMotion(kForward);
    follower->ChangeMotion(kStill);
    Frame(human);
    follower->LinkTo(human);
    EXPECT_EQ(follower->GetUpdatePass(), 1);
    EXPECT_EQ(human->follower, follower);
    EXPECT_NE(follower->PartnerGroupWord(), 0u);
    EXPECT_EQ(follower->PartnerGroupWord(), human->PartnerGroupWord());
    for (int frame = 0; frame < 3; ++frame) {
        Frame(human);
        Frame(follower);
    }
    EXPECT_EQ(follower->current.frame, human->current.frame);
    Motion::Transform anchor;
    human->GetPartnerAnchor(&anchor);
    EXPECT_NEAR(follower->transform.position[2], anchor.position[2], 1e-4f);
    // A warp of the leader moves the follower by the same offset.
    const float before = follower->position[0];
    const float to[4] = {human->position[0] + 3.0f, human->position[1], human->position[2], 0.0f};
    human->Warp(to);
    EXPECT_NEAR(follower->position[0], before + 3.0f, 1e-5f);
}

TEST_F(HumanPlacement, UnlinkingPlacesTheFollowerByTheLeadersAnchor) {
    struct Case {
        int32_t leaderMode;
        float z;
        int32_t heading;
    };
    // Mode 0: 1.2 in front, facing the leader; mode 1: on the leader, facing the same way.
    for (const Case& c : {Case{0, 1.2f, -0x8000}, Case{1, 0.0f, 0}}) {
        Motion::HumanMotion* leader = Another();
        Motion::HumanMotion* follower = Another();
        leader->SetPositionMode(c.leaderMode);
        follower->LinkTo(leader);
        follower->LinkTo(nullptr);
        EXPECT_EQ(follower->leader, nullptr);
        EXPECT_EQ(leader->follower, nullptr);
        EXPECT_NEAR(follower->position[0], 0.0f, 1e-5f) << c.leaderMode;
        EXPECT_NEAR(follower->position[2], c.z, 1e-5f) << c.leaderMode;
        EXPECT_EQ(int16_t(follower->displayHeading), int16_t(c.heading)) << c.leaderMode;
        EXPECT_EQ(follower->PartnerGroupWord(), 0u);
    }
}

TEST_F(HumanPlacement, PartnerPairsShareSixteenCollisionBitsAndTheSeventeenthGetsNone) {
    std::vector<Motion::HumanMotion*> followers;
    uint32_t seen = 0;
    for (int pair = 0; pair < 17; ++pair) {
        Motion::HumanMotion* leader = Another();
        Motion::HumanMotion* follower = Another();
        follower->SetLeader(leader);
        followers.push_back(follower);
        const uint32_t word = follower->PartnerGroupWord();
        if (pair < 16) {
            ASSERT_NE(word, 0u) << pair;
            EXPECT_EQ(seen & word, 0u) << "each pair has its own bit";
            seen |= word;
        } else {
            EXPECT_EQ(word, 0u) << "no bit left";
        }
    }
    // A released bit is taken by the next pair.
    const uint32_t freed = followers[3]->PartnerGroupWord();
    followers[3]->SetLeader(nullptr);
    Motion::HumanMotion* follower = Another();
    follower->SetLeader(Another());
    EXPECT_EQ(follower->PartnerGroupWord(), freed);
}

TEST_F(HumanPlacement, LinkedPartnersBodiesShareTheLinkGroupAndDropTheirPrivateBit) {
    Motion::HumanMotion* leader = Another();
    Motion::HumanMotion* follower = Another();
    leader->collision.SetEnabled(true);
    follower->collision.SetEnabled(true);
    ops::CharactorShapeCylinder* a = leader->collision.Body();
    ops::CharactorShapeCylinder* b = follower->collision.Body();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const uint32_t ownGroupWord = b->collide_group_source;
    a->collide_mask_source = b->collide_mask_source = 0xFFFFFFFFu;
    follower->SetLeader(leader);
    const uint32_t bit = follower->PartnerGroupWord();
    ASSERT_NE(bit, 0u);
    for (ops::CharactorShapeCylinder* s : {a, b}) {
        EXPECT_EQ(s->collide_group_source, bit | 0xe000u);
        EXPECT_EQ(s->collide_mask_source & bit, 0u) << "neither body accepts the pair's bit";
    }
    follower->SetLeader(nullptr);
    EXPECT_EQ(b->collide_group_source, ownGroupWord);
    EXPECT_EQ(b->collide_mask_source, 0xFFFFFFFFu);
    EXPECT_EQ(a->collide_group_source & 0xFFFFu, 0x8000u);
    EXPECT_EQ(a->collide_mask_source, 0xFFFFFFFFu);
}

TEST_F(HumanPlacement, DroppingABodyLetsGoOfThePartner) {
    Motion::HumanMotion* leader = Another();
    Motion::HumanMotion* follower = Another();
    leader->collision.SetEnabled(true);
    follower->collision.SetEnabled(true);
    follower->SetLeader(leader);
    ASSERT_EQ(leader->follower, follower);
    leader->collision.SetEnabled(false);
    EXPECT_FALSE(leader->collision.HasBody());
    EXPECT_EQ(leader->follower, nullptr);
    EXPECT_EQ(follower->leader, nullptr);
    EXPECT_TRUE(follower->collision.HasBody());
    EXPECT_EQ(follower->collision.Body()->collide_group_source & 0xFFFFu, 0x8000u);
}

TEST_F(HumanPlacement, WithABodyTheCharacterFollowsWhereThePhysicsStepLeftIt) {
    Floor(0.0f);
    ct::aabox wall{};
    wall.centre = {2.5f, 1.0f, 0.0f, 5.0f};
    wall.half = {0.5f, 2.0f, 4.0f, 0.0f};
    ASSERT_NE(ct::add_aabox(wall, 7, 0xffff), 0xFFFFFFFFu);
    human->collision.SetNoGravity(false);
    human->collision.SetEnabled(true);
    ASSERT_TRUE(human->collision.HasBody());
    human->ChangeMotion(kStill);
    Frame(human);
    const float start[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    human->Warp(start);
    // Aim well past the wall: the move sends the body, the step's read-back stops it at the wall, and the
    // character stands where the body stopped.
    const float beyond[4] = {4.0f, 0.0f, 0.0f, 0.0f};
    human->SetTargetPosition(beyond);
    human->UpdateMotion();
    EXPECT_EQ(human->position[0], 0.0f) << "not moved before the physics step";
    human->collision.Body()->ReadBack();
    human->UpdateAfterPhysics();
    EXPECT_GT(human->position[0], 1.0f);
    EXPECT_LT(human->position[0], 2.0f - 0.3f) << "stopped by the wall";
    EXPECT_NEAR(human->position[1], 0.0f, 1e-3f) << "on the floor";
    EXPECT_NEAR(human->collision.Position()[0], human->position[0], 1e-5f);
}

}  // namespace

namespace human_placement_jump_probe {

// A jump solver that reports a jump under way.
class AlwaysJumping : public Motion::IJumpSolver {
public:
    explicit AlwaysJumping(Motion::HumanMotion* owner) : Motion::IJumpSolver(owner) {}
    bool IsJumping() const override { return true; }
};

}  // namespace human_placement_jump_probe

TEST_F(HumanPlacement, InTheAirTheGroundIsLookedForFromTheRootsHeight) {
    // A ledge 1.2 above the floor: a standing probe (0.42 + radius above the feet) starts under it, a probe
    // from the root of a character 2.0 tall in the air starts above it.
    Floor(0.0f);
    ct::aabox ledge{};
    ledge.centre = {0.0f, 1.1f, 0.0f, 2.0f};
    ledge.half = {1.0f, 0.1f, 1.0f, 0.0f};
    ASSERT_NE(ct::add_aabox(ledge, 7, 0xffff), 0xFFFFFFFFu);
    const float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    human->SetPosition(p);
    human->rootPosition[1] = 2.0f;  // the root's world height as the last frame left it
    human->stateFlags2 &= ~Motion::kHumanRootStale;
    human->collision.MarkGroundDirty();
    EXPECT_NEAR(human->GetCollisionInfo().hit.position.y, 0.0f, 1e-4f) << "standing: the floor";
    float standing[4];
    human->collision.GetProbeOffset(standing);
    delete human->jumpSolver;
    human->jumpSolver = new human_placement_jump_probe::AlwaysJumping(human);
    human->collision.MarkGroundDirty();
    EXPECT_NEAR(human->GetCollisionInfo().hit.position.y, 1.2f, 1e-4f) << "jumping: the ledge";
    float body[4];
    human->collision.GetProbeOffset(body);
    EXPECT_EQ(body[1], standing[1]) << "the body keeps its standing offset";
}

namespace {

// While the root motion moves the character, the drawn root stays under it: the pose keeps none of the
// root's travel, across the loop points, on any heading and in the speed blend.
TEST_F(HumanPlacement, TheDrawnRootStaysUnderTheCharacterThatItsTravelMoves) {
    using Start = void (*)(Motion::HumanMotion*);
    struct Case {
        const char* name;
        Start start;
    };
    const Case kCases[] = {
        {"walk", [](Motion::HumanMotion* h) { h->ChangeMotion(kForward); }},
        {"walk turned", [](Motion::HumanMotion* h) {
             h->SetHeading(0x2000);
             h->ChangeMotion(kForward);
         }},
        {"speed blend", [](Motion::HumanMotion* h) {
             h->SetActionSetOverride(Motion::kKeyIdle, kStill);
             h->SetActionSetOverride(Motion::kKeyWalk, kForward);
             h->SetActionSetOverride(Motion::kKeyRun, motion_test::kFast);
             h->SetSpeedBlendTarget(1.5f, 1.0f, 0.0f);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Motion::HumanMotion* h = Another();
        Frame(h);
        c.start(h);
        const float start[4] = {h->position[0], h->position[1], h->position[2], 0.0f};
        for (int frame = 0; frame < 35; ++frame) {
            Frame(h);
            float root[4];
            h->GetBoneWorldPosition(0, root);
            EXPECT_NEAR(root[0], h->position[0], 1e-3f) << "frame " << frame;
            EXPECT_NEAR(root[2], h->position[2], 1e-3f) << "frame " << frame;
        }
        // The character itself went on by the travel of several cycles.
        EXPECT_GT(std::hypot(h->position[0] - start[0], h->position[2] - start[2]), 2.0f);
    }
}

// In fixed mode the character stays and the drawn root carries the travel instead.
TEST_F(HumanPlacement, InFixedModeTheDrawnRootCarriesTheTravel) {
    human->ChangeMotion(kForward);
    Frame(human);
    human->SetFixedMode(true);
    for (int frame = 0; frame < 4; ++frame) Frame(human);
    float root[4];
    human->GetBoneWorldPosition(0, root);
    EXPECT_NEAR(root[2] - human->position[2], human->current.frame * 0.1f, 1e-3f);
}

}  // namespace

namespace {
namespace human_feet_test {

vqd::cgs_model* g_legsBank = nullptr;
vqd::cgs_model* LegsBankModel(int32_t bank) { return bank == 12 ? g_legsBank : nullptr; }

// Two straight legs under the centre (hips 0.9 up at x = +-0.2, knees 0.45 below, ankles 0.4 below them,
// so the ankles stand 0.05 above the origin) and both arms, so that the bank supports solving.
zelk_test::gmd_spec LegsSkeleton() {
    // The matrix walk keeps the hierarchy through its flags: a branch that has a sibling after it pushes
    // the parent's frame (1) and its last bone pops back to it (2).
    struct Bone {
        const char* name;
        float x, y;
        uint16_t firstChild, nextSibling;
        uint8_t flags;
    };
    constexpr uint16_t N = 0xFFFF;
    const Bone bones[15] = {
        {"center_n", 0, 0, 1, N, 0},      {"hip_r", 0.2f, 0.9f, 2, 4, 1},    {"knee_r", 0, -0.45f, 3, N, 0},
        {"asi3_r_n", 0, -0.4f, N, N, 2},  {"hip_l", -0.2f, 0.9f, 5, 7, 1},   {"knee_l", 0, -0.45f, 6, N, 0},
        {"asi3_l_n", 0, -0.4f, N, N, 2},  {"ude1_r_n", 0.2f, 1.4f, 8, 11, 1}, {"ude2_r_n", 0.3f, 0, 9, N, 0},
        {"ude3_r_n", 0.3f, 0, 10, N, 0},  {"buki_r_n", 0.1f, 0, N, N, 2},    {"ude1_l_n", -0.2f, 1.4f, 12, N, 0},
        {"ude2_l_n", -0.3f, 0, 13, N, 0}, {"ude3_l_n", -0.3f, 0, 14, N, 0},  {"buki_l_n", -0.1f, 0, N, N, 0},
    };
    zelk_test::gmd_spec spec;
    spec.name = "legsbank";
    spec.meshes = 0;
    for (const Bone& b : bones) {
        zelk_test::gmd_node node;
        node.name = b.name;
        node.first_child = b.firstChild;
        node.next_sibling = b.nextSibling;
        node.flags = b.flags;
        node.custom_rest = true;
        const float rest[3][4] = {{b.x, b.y, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}};
        std::memcpy(node.rest, rest, sizeof rest);
        spec.nodes.push_back(node);
    }
    spec.bones = 15;
    return spec;
}

// A human whose bank has feet, standing between a floor at 0 under its left foot and one `drop` lower
// under its right foot.
class HumanFeet : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        ct::init_primitive_pool();
        const std::vector<uint8_t> data = zelk_test::gmd_build(LegsSkeleton());
        g_legsBank = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(g_legsBank, nullptr);
        MotionManager::SetBankModelSource(LegsBankModel);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"d0"};
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        // A still motion: every frame samples the skeleton standing at rest, so what the feet did to the
        // pose last frame does not carry over.
        zelk_test::gmt_spec still;
        still.name = "legs_still";
        zelk_test::gmt_motion m;
        m.length = 10;
        m.loop = 1;
        m.key_times = {{0, 10}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, 0})}}}};
        still.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(still);
        manager->AdoptMotion(0, Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size())), 1u << 8);
    }
    void TearDown() override {
        delete human;
        manager.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(g_legsBank);
        g_legsBank = nullptr;
        ct::init_primitive_pool();
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    uint32_t Block(float x0, float x1, float top, uint32_t attribute = 3) {
        ct::aabox b{};
        b.half = {(x1 - x0) * 0.5f, 0.5f, 2.0f, 0.0f};
        b.centre = {(x0 + x1) * 0.5f, top - 0.5f, 0.0f, 0.0f};
        b.centre.w = std::sqrt(b.half.x * b.half.x + b.half.y * b.half.y + b.half.z * b.half.z);
        const uint32_t handle = ct::add_aabox(b, attribute, 0xffff);
        EXPECT_NE(handle, 0xFFFFFFFFu);
        return handle;
    }
    void Stand(float drop) {
        Block(-2.0f, -0.05f, 0.0f);
        lowerFloor = Block(0.05f, 2.0f, -drop);
        human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 12);
        ASSERT_NE(human, nullptr);
        ASSERT_NE(dynamic_cast<Motion::FootSolver*>(human->footSolver), nullptr) << "the bank supports solving";
        human->collision.SetNoGravity(true);
        human->optionFlags |= Motion::kOptionGroundAdjustOverride;
        human->ChangeMotion(12);
    }
    static void Frame(Motion::HumanMotion* h) {
        h->UpdateMotion();
        h->UpdateAfterPhysics();
        h->EvaluatePose(0);
        h->FinishFrame();
    }
    std::unique_ptr<MotionManager> manager;
    Motion::HumanMotion* human = nullptr;
    uint32_t lowerFloor = 0;  // the floor under the right foot
};

// The body sinks toward a step its foot can still reach (0.03 per evaluation) and not toward one beyond it;
// the foot on the higher floor is lifted by the reach and stays planted.
TEST_F(HumanFeet, TheBodyIsLoweredTowardAStepInReachAndTheHigherFootIsLifted) {
    struct Case {
        float drop, wantOffset;
    };
    const Case kCases[] = {{0.3f, -0.3f}, {0.15f, -0.15f}, {0.45f, 0.0f}};

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.drop);
        ct::init_primitive_pool();
        delete human;
        human = nullptr;
        Stand(c.drop);
        Frame(human);
        EXPECT_NEAR(human->heightOffset, c.wantOffset < -0.03f ? -0.03f : c.wantOffset, 1e-4f) << "one step at most";
        for (int frame = 0; frame < 14; ++frame) Frame(human);
        EXPECT_NEAR(human->heightOffset, c.wantOffset, 1e-4f);
        const Motion::FootRecord& left = human->footSolver->GetFoot(1);
        EXPECT_EQ(left.active, 1);
        EXPECT_NEAR(left.adjust, -c.wantOffset, 2e-3f) << "the reach lifts the foot on the higher floor";
        EXPECT_NEAR(left.groundPoint[1], 0.0f, 1e-4f);
        const Motion::FootRecord& right = human->footSolver->GetFoot(0);
        EXPECT_NEAR(right.groundPoint[1], -c.drop, 1e-4f);
        EXPECT_NEAR(right.adjust, 0.0f, 2e-3f) << "the lower foot stands where the lowered body puts it";
        float ankle[4];
        ASSERT_TRUE(human->GetPoseBoneWorldPosition(left.bone, ankle));
        EXPECT_NEAR(ankle[1], 0.05f, 2e-3f) << "planted at its rest height above its floor, whatever the body did";
        ASSERT_TRUE(human->GetPoseBoneWorldPosition(right.bone, ankle));
        EXPECT_NEAR(ankle[1], 0.05f + c.wantOffset, 2e-3f) << "the lower foot goes down with the body, or hangs";
    }
}

// A step 0.40 down lies inside the band around the reach (0.39 +- 0.05): the body follows it down when it
// was already lowered toward a step in reach, and does not start lowering toward it from level ground.
TEST_F(HumanFeet, InsideTheBandAroundTheReachThePreviousDecisionStands) {
    struct Case {
        float before, wantOffset;
    };
    for (const Case& c : {Case{0.3f, -0.4f}, Case{0.6f, 0.0f}}) {
        SCOPED_TRACE(c.before);
        ct::init_primitive_pool();
        delete human;
        human = nullptr;
        Stand(c.before);
        for (int frame = 0; frame < 15; ++frame) Frame(human);
        ct::remove_primitive(lowerFloor);
        lowerFloor = Block(0.05f, 2.0f, -0.4f);
        for (int frame = 0; frame < 15; ++frame) Frame(human);
        EXPECT_NEAR(human->heightOffset, c.wantOffset, 1e-4f);
    }
}

// A foot with the direct-query flag looks only at the stage's own collision, as the stage action keeps it;
// the heel-and-toe probe sees everything, here a shelf that is not part of the stage.
TEST_F(HumanFeet, ADirectQueryLooksOnlyAtTheStagesCollision) {
    struct Case {
        bool direct, stageLoaded;
        float wantGround;
        int32_t wantAttribute;
    };
    const Case kCases[] = {{false, true, 0.2f, 4}, {true, true, 0.0f, 3}, {true, false, 0.2f, 4}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.direct << c.stageLoaded);
        ct::init_primitive_pool();
        delete human;
        human = nullptr;
        const uint32_t floor = Block(-2.0f, 2.0f, 0.0f, 3);
        Block(-0.35f, -0.05f, 0.2f, 4);  // a shelf under the left foot
        auto* actions = new CActionManager();
        g_pActionManager = actions;
        if (c.stageLoaded) {
            auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
            stage->m_collisionHandle = int32_t(floor);
        }
        human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 12);
        ASSERT_NE(human, nullptr);
        human->collision.SetNoGravity(true);
        human->ChangeMotion(12);
        auto* feet = dynamic_cast<Motion::FootSolver*>(human->footSolver);
        ASSERT_NE(feet, nullptr);
        for (uint32_t i = 0; i < 2; ++i) feet->GetFoot(i).directQuery = c.direct ? 1 : 0;
        Frame(human);
        const Motion::FootRecord& left = feet->GetFoot(1);
        EXPECT_NEAR(left.groundPoint[1], c.wantGround, 1e-4f);
        EXPECT_EQ(left.surfaceAttribute, c.wantAttribute);
        delete human;
        human = nullptr;
        actions->DestroyAll();
        delete actions;
        g_pActionManager = nullptr;
    }
}

// A character moved by something other than its walk (the physics body stopped short, a push) carries the
// feet's remembered points along, so they do not count the move as a step.
TEST_F(HumanFeet, AMoveOutsideTheWalkShiftsTheFeetAlong) {
    Stand(0.0f);
    for (int frame = 0; frame < 3; ++frame) Frame(human);
    const Motion::FootRecord& right = human->footSolver->GetFoot(0);
    ASSERT_EQ(right.grounded, 1);
    const float before[3] = {right.lastPosition[0], right.solePoint[0], right.groundPoint[0]};
    human->UpdateMotion();
    human->desiredPosition[0] -= 0.5f;  // it wanted to stand 0.5 further back than where it ended up
    human->UpdateAfterPhysics();
    EXPECT_NEAR(right.lastPosition[0], before[0] + 0.5f, 1e-5f);
    EXPECT_NEAR(right.solePoint[0], before[1] + 0.5f, 1e-5f);
    EXPECT_NEAR(right.groundPoint[0], before[2] + 0.5f, 1e-5f);
}

}  // namespace human_feet_test
}  // namespace

namespace {

// In the air the root counts for a hundredth of its ground movement on top of the momentum, gravity pulls and
// the desired height gains half a step of the gravity. (After the physics the ground snap puts a character
// without a jump back on the ground, so the frame's move is read before it.)
TEST_F(HumanPlacement, InTheAirTheMoveKeepsTheMomentumUnderGravity) {
    constexpr float kDelta = 0.5f;  // two updates a frame
    manager->SetFrameClock(1.0f, kDelta, false);
    manager->SetMovementClock(1, 1.0f / kDelta);
    const float g = 9.8f;
    for (const bool launched : {true, false}) {
        SCOPED_TRACE(launched ? "launched" : "over nothing");
        Motion::HumanMotion* h = Another();
        h->ChangeMotion(kForward);  // the root walks forward (+z)
        Frame(h);                   // floating: no gravity yet
        h->collision.SetNoGravity(false);
        const float up[4] = {h->position[0], 5.0f, h->position[2], 0.0f};  // nothing under it
        h->SetPositionDirect(up);
        const float momentum[4] = {1.0f, 0.25f, 0.5f, 0.0f};
        if (launched)
            h->SetVelocity(momentum);
        else
            h->SetMoveVector(momentum);
        ASSERT_FALSE(h->IsOnGround());
        h->UpdateMotion();
        ASSERT_GT(h->rootDisplacement[2], 0.01f) << "the root walked";
        const float mv[3] = {momentum[0], momentum[1] - g * kDelta, momentum[2] + 0.01f * h->rootDisplacement[2] / kDelta};
        for (int k = 0; k < 3; ++k) {
            const float want = up[k] + mv[k] * kDelta + (k == 1 ? 0.5f * g * kDelta * kDelta : 0.0f);
            EXPECT_NEAR(h->position[k], want, 1e-5f) << k;
        }
    }
}

// A character lifted by more than 0.1 beyond its momentum within the frame (the start of a motion that takes
// the root's height) and left above the ground pushes off: no gravity pulls it that frame. Lifted onto ground
// it just stands there.
TEST_F(HumanPlacement, ACharacterLiftedIntoTheAirByAMotionStartPushesOff) {
    constexpr float kDelta = 1.0f / 30.0f;  // small steps: gravity does not sink the character through the floor
    manager->SetFrameClock(1.0f, kDelta, false);
    manager->SetMovementClock(1, 1.0f / kDelta);
    Floor(0.0f);
    Motion::HumanMotion* h = Another();
    h->collision.SetNoGravity(false);
    const float origin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    h->SetPosition(origin);
    h->ChangeMotion(kRaised);  // its root stands 0.6 up
    for (int frame = 0; frame < 3; ++frame) Frame(h);
    ASSERT_NEAR(h->position[1], 0.0f, 1e-5f) << "on the floor";
    ASSERT_NEAR(h->GetRootPosition()[1], 0.6f, 1e-4f);
    const float momentum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    h->SetMoveVector(momentum);
    h->ChangeMotion(kStill);  // starts at the root's height, 0.6 above the floor
    h->UpdateMotion();
    ASSERT_EQ(h->current.id, kStill);
    EXPECT_NEAR(h->position[1], 0.6f + 0.5f * 9.8f * kDelta * kDelta, 1e-5f) << "no gravity step in the push-off";
    EXPECT_NEAR(h->GetMoveVector()[1], 0.0f, 1e-6f);
}

}  // namespace
