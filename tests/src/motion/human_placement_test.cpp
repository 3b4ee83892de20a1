// Human motion placement: root travel across a loop, step snapping, slopes, targets, turning about a pivot,
// fixed mode, the start alignment's heading offset and partner links.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "engine/model/model_instance.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {

vqd::cgs_model* g_placementBank = nullptr;
vqd::cgs_model* PlacementBank(int32_t bank) { return bank == 10 || bank == Motion::kRootBank ? g_placementBank : nullptr; }

constexpr int32_t kStill = 12;     // plays data 0: the root stays put
constexpr int32_t kForward = 1;    // loops data 1: the root walks 1.0 forward every 10 frames
constexpr int32_t kTurnedStart = 2;  // data 0, attribute byte 6 asks for a quarter turn at the start

class HumanPlacement : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        ct::init_primitive_pool();
        zelk_test::gmd_spec spec;
        spec.name = "placement10";
        spec.meshes = 0;
        for (const char* n : {"center_n", "kosi_n", "face"}) {
            zelk_test::gmd_node node;
            node.name = n;
            spec.nodes.push_back(node);
        }
        spec.nodes[0].first_child = 1;
        spec.nodes[1].first_child = 2;
        spec.bones = 3;
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
        g_placementBank = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(g_placementBank, nullptr);
        MotionManager::SetBankModelSource(PlacementBank);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"still", "forward"};
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("p" + std::to_string(i), 0));
        props.motions[kForward] = zelk_test::motion_playing("Forward", 1, Motion::kAttrLoops);
        props.motions[kTurnedStart] = zelk_test::motion_playing("Turned", 0);
        props.motions[kTurnedStart].attributes[6] = 0x40;
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        manager->AdoptMotion(0, MakeMotion("still", 0.0f), 1u << 8);
        manager->AdoptMotion(1, MakeMotion("forward", 1.0f), 1u << 8);
        human = NewHuman();
    }
    void TearDown() override {
        for (Motion::HumanMotion* h : others) delete h;
        delete human;
        manager.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(g_placementBank);
        g_placementBank = nullptr;
        ct::init_primitive_pool();
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    // A looping 10-frame motion whose root bone moves from 0 to (0, 0, z) over its length.
    static vqd::cgs_motion* MakeMotion(const std::string& name, float z) {
        zelk_test::gmt_spec spec;
        spec.name = "place_" + name;
        zelk_test::gmt_motion m;
        m.length = 10;
        m.loop = 1;
        m.key_times = {{0, 10}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 0, 0, z})}}}};
        spec.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(spec);
        return Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size()));
    }
    Motion::HumanMotion* NewHuman() {
        auto* h = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
        EXPECT_NE(h, nullptr);
        // Floating: no ground pulls these characters down unless a test asks for it.
        h->collision.SetNoGravity(true);
        return h;
    }
    Motion::HumanMotion* Another() {
        others.push_back(NewHuman());
        return others.back();
    }
    static void Frame(Motion::HumanMotion* h) {
        h->UpdateMotion();
        h->UpdateAfterPhysics();
        h->EvaluatePose(0);
        h->FinishFrame();
    }
    void Floor(float top) {
        ct::aabox floor{};
        floor.centre = {0.0f, top - 0.5f, 0.0f, 20.02f};
        floor.half = {20.0f, 0.5f, 20.0f, 0.0f};
        ASSERT_NE(ct::add_aabox(floor, 7, 0xffff), 0xFFFFFFFFu);
    }
    std::unique_ptr<MotionManager> manager;
    Motion::HumanMotion* human = nullptr;
    std::vector<Motion::HumanMotion*> others;
};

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
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(human->position[k], target[k], 1e-5f) << k;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(human->GetMoveVector()[k], 0.0f) << k;
    EXPECT_EQ(human->stateFlags2 & Motion::kHumanTargetSet, 0u);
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

}  // namespace
