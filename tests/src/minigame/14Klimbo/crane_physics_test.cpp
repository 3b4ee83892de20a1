// The booth's rigid bodies through the game's frame at 60 and 30 frames a second: the physics step with
// the claws driven before every 60 Hz step, the sweeps that drop lost and faded prizes and take their
// shadows, the chute regrouping, the prize removals, the story target mode and the claw's carry target.
#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/msg/scenario_state.h"
#include "tests/support/bux_file_writer.h"
#include "tests/support/recording_context.h"

namespace crane_test {
namespace {

using namespace mg_ufo;

class CranePhysics : public CraneVisit {
protected:
    // A prize held still by the frozen flag (the step does not move it; the sweeps still see it).
    bux::node* Prize(float x, float y, float z, uint32_t extra = 0) {
        auto* n = static_cast<bux::node*>(org->blueprints.instantiate(2));
        n->flags |= bux::kActive | bux::kFrozen | extra;
        n->position = bux::vec4{x, y, z, 0.0f};
        org->scene.add_node(n);
        return n;
    }
    bool Listed(const bux::node* n) const {
        for (uint32_t i = 0; i < org->scene.node_count(); ++i)
            if (org->scene.node_at(i) == n) return true;
        return false;
    }
};

TEST_P(CranePhysics, LostBodiesGoAtOnceAndFadingOnesAfterThirtySteps) {
    ASSERT_TRUE(LoadBooth());
    bux::node* lost = Prize(0.0f, -1.01f, 0.0f);
    bux::node* resting = Prize(0.0f, -0.99f, 0.0f);
    bux::node* fixedBelow = Prize(0.0f, -5.0f, 0.0f, bux::kFixed);
    bux::node* standing = Prize(0.0f, 0.6f, 0.0f);
    Frame();
    EXPECT_FALSE(Listed(lost));
    EXPECT_TRUE(Listed(resting));
    EXPECT_TRUE(Listed(fixedBelow));
    // Fallen below the chute while nobody plays: counted without reward, and it fades.
    EXPECT_EQ(resting->flags & 0x40400, 0x40400u);
    bux::node* fading = Prize(0.0f, 1.0f, 0.0f, 0x400);
    org->FadeCountedPrizes();
    EXPECT_NE(fading->flags & 0x40000, 0u);
    EXPECT_EQ(standing->flags & 0x40000, 0u);  // not counted
    uint32_t instance = 0;
    while (instance < org->blueprints.instances.count() && org->blueprints.instances[instance] != fading) ++instance;
    ASSERT_LT(instance, org->blueprints.instances.count());
    // The fade runs per frame of the game: a thirtieth each frame, whatever the rate.
    Run(29);
    EXPECT_TRUE(Listed(fading));
    EXPECT_NEAR(fading->user_value, 1.0f - 29.0f / 30.0f, 1e-4f);
    Run(2);
    EXPECT_FALSE(Listed(fading));
    EXPECT_EQ(org->blueprints.instances[instance], nullptr);
}

TEST_P(CranePhysics, BothClawsAreDrivenBeforeEverySixtiethOfASecond) {
    ASSERT_TRUE(LoadBooth());
    // The frame as the main loop runs it, so that a game speed asked of the action manager takes effect.
    throughManager = true;
    zelk_test::recording_context gs;  // the scene passes record their draws here
    struct Case {
        uint32_t gameSpeed;  // 60 Hz frames the action manager runs in one frame
        int32_t steps60, steps30;
    };
    constexpr Case kCases[] = {{1, 1, 2}, {2, 2, 2}, {3, 3, 3}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.gameSpeed);
        manager->PushRequest(c.gameSpeed);
        org->claws[0].grip = 0.5f;
        org->claws[1].grip = 0.5f;
        Frame();
        ASSERT_EQ(manager->m_gameSpeed, c.gameSpeed);
        const int32_t steps = GetParam() == 30 ? c.steps30 : c.steps60;
        EXPECT_EQ(org->physicsSteps, steps);
        EXPECT_NEAR(org->claws[0].Grip(), 0.5f - 0.08f * float(steps), 1e-6f);
        EXPECT_NEAR(org->claws[1].Grip(), 0.5f - 0.08f * float(steps), 1e-6f);
        manager->PushClearRequest();
    }
}

TEST_P(CranePhysics, LowViewsAtTheMachineHideShadowsOfUncountedPrizesHighUp) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    bux::node* high = Prize(-0.4f, 0.6f, 0.1f);
    bux::node* counted = Prize(-0.4f, 0.6f, 0.1f, 0x400);
    bux::node* low = Prize(-0.4f, 0.4f, 0.1f);
    struct Case {
        float eyeY;
        bool shadowless;
    };
    for (const Case& c : {Case{0.9f, true}, Case{1.0f, false}}) {
        org->cam.eye[1] = c.eyeY;
        Frame();
        ASSERT_EQ(org->phase, kPhaseAtMachine);
        EXPECT_EQ((high->flags & 0x80000) != 0, c.shadowless) << c.eyeY;
        EXPECT_EQ(counted->flags & 0x80000, 0u) << c.eyeY;
        EXPECT_EQ(low->flags & 0x80000, 0u) << c.eyeY;
    }
    low->flags |= 0x80000;
    org->cam.eye[1] = 0.5f;
    Frame();
    EXPECT_NE(low->flags & 0x80000, 0u);  // below 0.5 it keeps what it had
}

TEST_P(CranePhysics, PrizesInTheChuteBoxJoinTheChuteGroupAndWake) {
    Frame();
    zelk_test::BuxBlueprintSpec box;
    box.kind = 4;
    box.name = "stage_prizeout_l_bux_fixed_aabox_inside_group6_hm128";
    box.bounds_min = {-0.125f, 0.0f, -0.125f, 0.0f};
    box.bounds_size = {0.25f, 0.25f, 0.25f, 0.0f};
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({box});
    ASSERT_EQ(org->blueprints.read_blueprints(40, file.data(), uint32_t(file.size())), 1u);
    auto* out = static_cast<bux::node*>(org->blueprints.instantiate(2));
    ASSERT_TRUE(org->blueprints.bind_blueprint(out, 40));
    out->flags |= bux::kFixed;
    out->position = bux::vec4{-0.5f, 0.5f, 0.25f, 0.0f};
    org->scene.add_node(out);
    org->machine = 0;
    bux::node* edge = Prize(-0.375f, 0.75f, 0.375f, bux::kAsleep);  // on the upper corner: inside
    bux::node* outside = Prize(-0.37f, 0.6f, 0.3f);
    edge->group = outside->group = 0x1;

    org->RegroupChutePrizes();  // no box yet: nothing
    EXPECT_EQ(edge->group, 0x1u);
    org->prizeOutBox[0] = out;
    org->RegroupChutePrizes();
    EXPECT_EQ(edge->group, 0x80u);
    EXPECT_EQ(edge->mask, 0xC0u);
    EXPECT_NE(edge->flags & bux::kWakeRequest, 0u);
    EXPECT_EQ(outside->group, 0x1u);
    org->machine = 1;
    edge->group = 0x1;
    org->RegroupChutePrizes();
    EXPECT_EQ(edge->group, 0x1u);  // the other machine's box only
}

// While the claw waits at home the machine's chute boxes gather the prizes inside them into the chute
// group: the drop box only with prize set 1 in its first variant, the prize-out box with any layout.
TEST_P(CranePhysics, TheDropBoxGathersPrizesOnlyForTheFirstVariantOfPrizeSetOne) {
    Stock(0, 0);
    EnterMachine(0);
    zelk_test::BuxBlueprintSpec spec;
    spec.kind = 4;
    spec.name = "stage_prizedrop_l_bux_fixed_aabox_inside_group6_hm128";
    spec.bounds_min = {-0.125f, 0.0f, -0.125f, 0.0f};
    spec.bounds_size = {0.25f, 0.25f, 0.25f, 0.0f};
    const zelk_test::Bytes file = zelk_test::WriteBuxFile({spec});
    ASSERT_EQ(org->blueprints.read_blueprints(41, file.data(), uint32_t(file.size())), 1u);
    auto* box = static_cast<bux::node*>(org->blueprints.instantiate(2));
    ASSERT_TRUE(org->blueprints.bind_blueprint(box, 41));
    box->flags |= bux::kFixed;
    box->position = bux::vec4{-0.5f, 0.5f, 0.25f, 0.0f};
    org->scene.add_node(box);
    struct Case {
        bool dropBox;  // the box is the drop box (else the prize-out box)
        int32_t prizeSet, variant;
        bool gathered;
    };
    constexpr Case kCases[] = {
        {true, 1, 0, true}, {true, 0, 0, false}, {true, 1, 1, false}, {false, 0, 0, true}, {false, 1, 1, true},
    };
    clawArrives = true;
    org->claws[0].ChangeState(ClawState::ReturnHome);
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "drop box " << c.dropBox << " set " << c.prizeSet << " variant " << c.variant);
        org->prizeDropBox[0] = c.dropBox ? box : nullptr;
        org->prizeOutBox[0] = c.dropBox ? nullptr : box;
        org->prizeSet[0] = c.prizeSet;
        org->variant[0] = c.variant;
        bux::node* inside = Prize(-0.5f, 0.6f, 0.25f, bux::kAsleep);
        inside->group = inside->mask = 0x1;
        Frame();
        ASSERT_EQ(org->phase, kPhaseAtMachine);
        EXPECT_EQ(inside->group, c.gathered ? 0x80u : 0x1u);
        EXPECT_EQ(inside->mask, c.gathered ? 0xC0u : 0x1u);
        // Woken: the frame's step took the wake request.
        EXPECT_EQ((inside->flags & bux::kAsleep) == 0, c.gathered);
        org->RemoveBody(inside);
    }
}

TEST_P(CranePhysics, RemovalsTakeTheirMachinesPrizesAndFixturesButNotFixedParts) {
    Frame();
    bux::node* p0 = Prize(-0.4f, 1.0f, 0.0f, 0x400000);
    bux::node* p1 = Prize(0.4f, 1.0f, 0.0f, 0x800000);
    bux::node* fixture = Prize(0.4f, 1.0f, 0.0f, 0x800000 | bux::kFixed | bux::kFixture);
    bux::node* fixedPart = Prize(0.4f, 1.0f, 0.0f, 0x800000 | bux::kFixed);
    bux::node* plain = Prize(0.0f, 1.0f, 0.0f);
    org->RemovePrizes1();
    EXPECT_TRUE(Listed(p0));
    EXPECT_FALSE(Listed(p1));
    EXPECT_FALSE(Listed(fixture));
    EXPECT_TRUE(Listed(fixedPart));
    org->RemovePrizes0();
    EXPECT_FALSE(Listed(p0));
    EXPECT_TRUE(Listed(plain));
    org->RemoveAllPrizes();
    EXPECT_FALSE(Listed(plain));
    EXPECT_TRUE(Listed(fixedPart));
}

TEST_P(CranePhysics, ReleasingTheSpecialPrizesWakesEverySleepingPrizeOfBothMachines) {
    Frame();
    bux::node* asleep0 = Prize(-0.4f, 1.0f, 0.0f, 0x400000 | bux::kAsleep);
    bux::node* asleep1 = Prize(0.4f, 1.0f, 0.0f, 0x800000 | bux::kAsleep);
    bux::node* awake = Prize(0.4f, 1.0f, 0.0f, 0x800000);
    bux::node* fixedAsleep = Prize(0.4f, 1.0f, 0.0f, bux::kFixed | bux::kAsleep);
    org->ReleaseSpecialPrizes();
    EXPECT_NE(asleep0->flags & bux::kWakeRequest, 0u);
    EXPECT_NE(asleep1->flags & bux::kWakeRequest, 0u);
    EXPECT_EQ(awake->flags & bux::kWakeRequest, 0u);
    EXPECT_EQ(fixedAsleep->flags & bux::kWakeRequest, 0u);
}

TEST_P(CranePhysics, TargetModeFollowsTheStoryFlagsOnlyWithTheRightOnlookers) {
    struct Case {
        int32_t flag;
        int32_t audience;
        int32_t mode, sticky;
    };
    for (const Case& c : {Case{1385, 1, 1, 1}, Case{1385, 2, 0, 1}, Case{1386, 1, 2, 2}, Case{0, 1, 0, 0}}) {
        CScenarioState::SetNamedFlag(1385, 0);
        CScenarioState::SetNamedFlag(1386, 0);
        if (c.flag != 0) CScenarioState::SetNamedFlag(c.flag, 1);
        org->audienceKind = c.audience;
        org->stickyTargetMode = 0;
        org->UpdateTargetMode();
        EXPECT_EQ(org->targetMode, c.mode) << c.flag << " " << c.audience;
        EXPECT_EQ(org->stickyTargetMode, c.sticky) << c.flag << " " << c.audience;
    }
    CScenarioState::SetNamedFlag(1385, 0);
    CScenarioState::SetNamedFlag(1386, 0);
}

// The carry target by prize set; sets 1, 3 and 5 keep one coordinate of where the claw was lowered.
TEST_P(CranePhysics, TheCarryTargetDependsOnTheMachinesPrizeSet) {
    ASSERT_TRUE(LoadBooth());
    struct Case {
        int32_t machine, set;
        float x, z;  // NaN: the claw's own
    };
    const float keep = NAN;
    const std::vector<Case> cases = {
        {0, 0, -0.66f, 0.36496f}, {1, 0, 0.22f, 0.36496f},  {0, 1, keep, 0.36496f},   {1, 2, 0.41843f, 0.13094f},
        {1, 3, 0.18f, keep},      {0, 5, keep, 0.13094f},   {0, 6, -0.66f, 0.36496f}, {1, 9, 0.18f, 0.36496f},
    };
    for (const Case& c : cases) {
        object_catcher& claw = org->claws[c.machine];
        org->prizeSet[c.machine] = c.set;
        const bux::vec4 at{c.machine == 0 ? -0.4f : 0.4f, 1.3f, 0.05f, 0.0f};
        claw.SetPosition(at);
        const bux::vec4 t = claw.ChuteTarget();
        EXPECT_FLOAT_EQ(t.x, std::isnan(c.x) ? at.x : c.x) << c.machine << " " << c.set;
        EXPECT_FLOAT_EQ(t.y, 1.8f);
        EXPECT_FLOAT_EQ(t.z, std::isnan(c.z) ? at.z : c.z) << c.machine << " " << c.set;
    }
    // Carried there at 0.2 a second, without the clamp of the machine's bounds.
    org->prizeSet[0] = 0;
    object_catcher& claw = org->claws[0];
    claw.SetPosition(bux::vec4{-0.4f, 1.8f, 0.36496f, 0.0f});
    claw.ChangeState(ClawState::CarryToChute);
    for (int32_t i = 0; i < 2 * GetParam() && !claw.IsArrived(); ++i) Frame();
    EXPECT_TRUE(claw.IsArrived());
    EXPECT_LT(claw.GetPosition().x, -0.62f);  // past the lower x bound
}

TEST_P(CranePhysics, RefillsPlaceEachRecordAtTheMachinesOriginAndClearTheOldPrizes) {
    Frame();
    zelk_test::BuxBlueprintSpec prize, part;
    prize.name = "prize_panel";
    part.name = "stage_part";
    part.flags = 0x1000;
    const zelk_test::Bytes kinds = zelk_test::WriteBuxFile({prize});
    const zelk_test::Bytes parts = zelk_test::WriteBuxFile({part});
    ASSERT_EQ(org->blueprints.read_blueprints(5, kinds.data(), uint32_t(kinds.size())), 1u);
    ASSERT_EQ(org->blueprints.read_blueprints(24, parts.data(), uint32_t(parts.size())), 1u);
    // Records: a machine part, a prize, a kind without a blueprint, an empty record.
    const zelk_test::Bytes file = zelk_test::WriteBuxLayout({
        {24, {0x8000, 0, 0}, {0, 0, 0, 0x10000}},
        {5, {0x10000, 0x18000, int32_t(0xFFFF8000)}, {0, 0x8000, 0, 0x8000}},
        {9, {}, {}},
        {-1, {}, {}},
    });
    org->prizeSet[0] = 1;
    org->variant[0] = 2;
    org->prizeSet[1] = 1;
    org->variant[1] = 2;
    ASSERT_TRUE(org->layouts.read(5, file.data(), uint32_t(file.size())));
    org->RefillBothMachines();
    std::vector<bux::node*> bodies;
    for (uint32_t i = 0; i < org->scene.node_count(); ++i)
        if (org->scene.node_at(i) != nullptr) bodies.push_back(org->scene.node_at(i));
    ASSERT_EQ(bodies.size(), 4u);
    const bux::node* part0 = bodies[0];
    const bux::node* prize0 = bodies[1];
    const bux::node* prize1 = bodies[3];
    EXPECT_FLOAT_EQ(part0->position.x, 0.5f);
    EXPECT_EQ(part0->flags & 0xF00000, 0x500000u);  // machine 0, part bit
    EXPECT_NE(part0->flags & 0x1000, 0u);  // the blueprint's own flags
    EXPECT_EQ(prize0->flags & 0xF00000, 0x700000u);  // keeps the part bit and gains the prize bit
    EXPECT_EQ(prize0->flags & (bux::kActive | bux::kAsleep), bux::kActive | bux::kAsleep);
    EXPECT_FLOAT_EQ(prize0->position.x, 1.0f);
    EXPECT_FLOAT_EQ(prize0->position.y, 1.5f);
    EXPECT_FLOAT_EQ(prize0->position.z, -0.5f);
    EXPECT_FLOAT_EQ(prize0->orientation.w, 0.5f);
    EXPECT_EQ(prize0->stale, 1u);
    EXPECT_NEAR(prize1->position.x, 0.8198f + 1.0f, 1e-6f);
    EXPECT_EQ(prize1->flags & 0xF00000, 0xB00000u);
    EXPECT_EQ(org->placedSlot[1], 5);

    org->RefillMachine(0);
    uint32_t listed = 0;
    for (uint32_t i = 0; i < org->scene.node_count(); ++i) listed += org->scene.node_at(i) != nullptr ? 1u : 0u;
    EXPECT_EQ(listed, 4u);  // machine 0's two bodies replaced, machine 1's kept
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CranePhysics, ::testing::Values(60, 30),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::to_string(info.param) + "fps";
                         });

}  // namespace
}  // namespace crane_test
