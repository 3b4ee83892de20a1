// Hands that reach on their own: a passer-by's flagged hand follows its foot while the foot holds its place,
// a held fighter's flagged hands reach where the holder's size and height put them, and the event flag that
// suppresses the arm solvers leaves the pose alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/foot_solver.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "src/motion/wanderer_motion.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/motion_table_writer.h"

namespace {
namespace hand_reach_test {

// Builds a small skeleton with two arms and two feet, serves it as the model of bank 12, and runs
// motions over it without a game world. The fixture starts the services a motion needs, and each
// test creates its own motions and deletes them before the fixture tears the manager down. Most
// tests set flags, modes or targets straight on the motion, run one solving or evaluation step,
// and compare solver targets or bone positions with values read beforehand. Feet and arms are
// numbered right then left, but hand flags left then right, so a hand flag and its arm have
// opposite indices.
constexpr int32_t kMovesWithPartner = 3;  // attribute bit 4
vqd::cgs_model* g_armBank = nullptr;
// Any bank but 12 yields no model, so a motion must be created on bank 12 to get bones and arm
// solvers here.
vqd::cgs_model* ArmBankModel(int32_t bank) { return bank == 12 ? g_armBank : nullptr; }

// A skeleton with both arms (root, middle, hand, end) and both feet under the centre.
zelk_test::gmd_spec ArmSkeleton() {
    // Nodes are linked by index into the order of the names below. Reordering the names means
    // redoing every first_child and next_sibling.
    zelk_test::gmd_spec spec;
    spec.name = "armbank";
    spec.meshes = 0;
    const char* names[11] = {"center_n", "ude1_r_n", "ude2_r_n", "ude3_r_n", "buki_r_n", "ude1_l_n",
                             "ude2_l_n", "ude3_l_n", "buki_l_n", "asi3_r_n", "asi3_l_n"};
    for (const char* n : names) {
        zelk_test::gmd_node node;
        node.name = n;
        spec.nodes.push_back(node);
    }
    // The centre's children form one sibling chain, 1, 5, 9, 10: right arm, left arm, right foot,
    // left foot. Each arm then runs down by first_child, 1 to 4 on the right and 5 to 8 on the
    // left. Links not set here keep the node's default.
    spec.nodes[0].first_child = 1;
    spec.nodes[1].first_child = 2;
    spec.nodes[1].next_sibling = 5;
    spec.nodes[2].first_child = 3;
    spec.nodes[3].first_child = 4;
    spec.nodes[5].first_child = 6;
    spec.nodes[5].next_sibling = 9;
    spec.nodes[6].first_child = 7;
    spec.nodes[7].first_child = 8;
    spec.nodes[9].next_sibling = 10;
    spec.bones = 11;
    return spec;
}

// Owns the action manager, the arm bank model and the motion manager for one test. A failed ASSERT
// in SetUp stops the setup there, and gtest then skips the test body but still runs TearDown.
class HandReach : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        actions = new CActionManager();
        // The global is set before the motion manager exists and cleared only after it is gone, so
        // the manager's whole life falls inside the action manager's.
        g_pActionManager = actions;
        const std::vector<uint8_t> data = zelk_test::gmd_build(ArmSkeleton());
        g_armBank = vqd::cgs_model_create(data.data(), data.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(g_armBank, nullptr);
        // Installed before the manager is built, so that a bank lookup from here on finds the arm
        // skeleton.
        MotionManager::SetBankModelSource(ArmBankModel);
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"d0"};
        // Fourteen motions, m0 to m13, all play data entry 0, the single "d0". They differ in
        // nothing but the attribute given to motion 3 below.
        for (int i = 0; i < 14; ++i) props.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        // 0x10 is bit 4 of the first attribute word; the partner anchor test relies on motion 3
        // alone having it.
        props.motions[kMovesWithPartner].attributes[0] = 0x10;
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
    }
    void TearDown() override {
        // The manager goes first, while the model and the action manager are still there. The bank
        // source is then unset before the model is released, so no lookup can hand out the
        // released model.
        manager.reset();
        MotionManager::SetBankModelSource(nullptr);
        vqd::cgs_model_release(g_armBank);
        g_pActionManager = nullptr;
        delete actions;
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    // The end bone of an arm solver where the pose now puts it.
    static void EndOf(Motion::HumanMotion* h, uint32_t arm, float* out) {
        ASSERT_TRUE(h->GetPoseBoneWorldPosition(h->armSolvers[arm]->endBone, out));
    }
    CActionManager* actions = nullptr;
    std::unique_ptr<MotionManager> manager;
};

TEST_F(HandReach, APasserBysFlaggedHandFollowsItsFootWhileTheFootHoldsItsPlace) {
    struct Case {
        int32_t leftMode, rightMode;
        uint8_t leftFlag, rightFlag;
        bool leftReaches, rightReaches;
    };
    // Columns are left then right. A hand reaches only when its own flag is set and the foot on
    // the same side is in mode 1, so each of the first three cases breaks one of these conditions
    // on some side.
    const Case cases[] = {
        {1, 0, 1, 1, true, false},   // only the left foot holds its place
        {1, 1, 0, 1, false, true},   // the left hand is not flagged
        {0, 2, 1, 1, false, false},  // mode 0 follows the ground, mode 2 is a fixed point: no reach
        {1, 1, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        auto* w = Motion::CreateMotion<WandererMotion>(nullptr, 12);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(dynamic_cast<Motion::FootSolver*>(w->footSolver), nullptr) << "the bank supports solving";
        ASSERT_TRUE(w->armSolvers[0]->HasBones());
        const float at[4] = {3.0f, 0.0f, -2.0f, 0.0f};
        w->SetPosition(at);
        // Feet: 0 the right, 1 the left; arms: 0 the right, 1 the left; hand flags: 0 the left, 1 the right.
        w->footSolver->GetFoot(1).mode = c.leftMode;
        // The two feet get different sizes and signs, so a mix-up of sides shows: 0.8 * 0.5 raises
        // the left hand by 0.4, and 0.8 * -0.25 lowers the right by 0.2.
        w->footSolver->GetFoot(1).adjust = 0.5f;
        w->footSolver->GetFoot(0).mode = c.rightMode;
        w->footSolver->GetFoot(0).adjust = -0.25f;
        w->handFlags[0] = c.leftFlag;
        w->handFlags[1] = c.rightFlag;
        float left[4], right[4];
        // Read after the placement and before the solvers run, since the expected target is the
        // unsolved hand position plus the foot's share.
        EndOf(w, 1, left);
        EndOf(w, 0, right);
        // Zeroed so that a target nobody wrote can be told from a written one by comparing it with
        // all zeros.
        for (Motion::ArmReachSolver* arm : w->armSolvers) std::memset(arm->target, 0, sizeof arm->target);
        w->ApplyArmSolvers();
        const float noTarget[4] = {};
        if (c.leftReaches) {
            EXPECT_NEAR(w->armSolvers[1]->target[0], left[0], 1e-5f);
            EXPECT_NEAR(w->armSolvers[1]->target[1], left[1] + 0.4f, 1e-5f) << "raised by 0.8 of the foot's adjust";
            EXPECT_NEAR(w->armSolvers[1]->target[2], left[2], 1e-5f);
            EXPECT_FLOAT_EQ(w->armSolvers[1]->weight, 1.0f);
        } else {
            EXPECT_EQ(std::memcmp(w->armSolvers[1]->target, noTarget, sizeof noTarget), 0);
        }
        if (c.rightReaches) {
            EXPECT_NEAR(w->armSolvers[0]->target[1], right[1] - 0.2f, 1e-5f);
        } else {
            EXPECT_EQ(std::memcmp(w->armSolvers[0]->target, noTarget, sizeof noTarget), 0);
        }
        EXPECT_EQ(w->armSolvers[0]->active, 0) << "a reach lasts one evaluation";
        delete w;
    }
}

// The target keeps the hand's x and z and changes only its height. With a hand h above the held
// fighter's base, 0.25 + 2h + 0.75 gives 1 + 2h: the same hand on a body twice the size standing
// at the holder's height of 1.
TEST_F(HandReach, AHeldFightersHandsReachWhereTheHoldersSizeAndHeightPutThem) {
    auto* holder = Motion::CreateMotion<FighterMotion>(nullptr, 12);
    auto* held = Motion::CreateMotion<FighterMotion>(nullptr, 12);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(held, nullptr);
    const float holderAt[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    const float heldAt[4] = {0.0f, 0.25f, 1.0f, 0.0f};
    holder->SetPosition(holderAt);
    held->SetPosition(heldAt);
    holder->bodyScale = 2.0f;
    held->SetLeader(holder);
    // Flag 1 belongs to arm solver 0, the right arm, so the checks below expect solver 0 to be
    // aimed and solver 1 to stay at zero.
    held->handFlags[1] = 1;  // the right hand only
    float right[4], left[4];
    EndOf(held, 0, right);
    EndOf(held, 1, left);
    for (Motion::ArmReachSolver* arm : held->armSolvers) std::memset(arm->target, 0, sizeof arm->target);
    held->ApplyArmSolvers();
    EXPECT_NEAR(held->armSolvers[0]->target[0], right[0], 1e-5f);
    EXPECT_NEAR(held->armSolvers[0]->target[1], 0.25f + (right[1] - 0.25f) * 2.0f + 0.75f, 1e-5f);
    EXPECT_NEAR(held->armSolvers[0]->target[2], right[2], 1e-5f);
    EXPECT_FLOAT_EQ(held->armSolvers[1]->target[1], 0.0f) << "the unflagged hand is left alone";

    // The holder itself is held by nobody: its flags do nothing.
    holder->handFlags[0] = holder->handFlags[1] = 1;
    for (Motion::ArmReachSolver* arm : holder->armSolvers) std::memset(arm->target, 0, sizeof arm->target);
    holder->ApplyArmSolvers();
    EXPECT_FLOAT_EQ(holder->armSolvers[0]->target[1], 0.0f);
    // The link is dropped while both motions still exist, so neither is deleted as part of a pair.
    held->SetLeader(nullptr);
    delete held;
    delete holder;
}

TEST_F(HandReach, TheArmSolversStayOutWhileTheMotionSuppressesThem) {
    auto* h = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 12);
    ASSERT_NE(h, nullptr);
    float end[4];
    EndOf(h, 0, end);
    // Far enough from the hand, 1.5 up and 1 along z, that an arm solved toward it has to move its
    // end bone.
    const float target[4] = {end[0], end[1] + 1.5f, end[2] + 1.0f, 0.0f};
    // The suppressed pass must come first: both passes compare with the one end position read
    // above, and the second pass moves the arm away from it.
    for (uint32_t flags : {Motion::kEventNoArmSolvers, 0u}) {
        h->eventFlags = flags;
        h->armSolvers[0]->SetTarget(target, 1.0f);
        h->ApplyArmSolvers();
        float after[4];
        EndOf(h, 0, after);
        // Compares x, y and z bit for bit and leaves the fourth float out, so even the smallest
        // movement counts.
        const bool moved = std::memcmp(after, end, 3 * sizeof(float)) != 0;
        EXPECT_EQ(moved, flags == 0) << std::hex << flags;
    }
    delete h;
}

TEST_F(HandReach, AFightersAnchorForItsPartner) {
    auto* f = Motion::CreateMotion<FighterMotion>(nullptr, 12);
    ASSERT_NE(f, nullptr);
    const float stored[4] = {1.0f, 0.0f, 2.0f, 0.0f};
    f->SetPosition(stored);
    f->SetHeading(0x1000);
    const float moved[4] = {4.0f, 0.5f, 6.0f, 0.0f};
    // From here the two placements differ in every part: stored (1, 0, 2) with heading 0x1000,
    // current (4, 0.5, 6) with heading 0x2000. The x and the heading of an anchor therefore tell
    // which one was used.
    f->SetPositionDirect(moved);  // moving leaves the stored placement where it was
    f->transform.heading = 0x2000;
    struct Case {
        bool settingUp;
        int32_t motion;
        float x;
        int32_t heading;
    };
    const Case cases[] = {
        {false, 0, 1.0f, 0x1000},                  // the stored placement
        {false, kMovesWithPartner, 4.0f, 0x2000},  // the fighter's position and heading
    };
    for (const Case& c : cases) {
        f->linkSettingUp = c.settingUp;
        // Only the id is written, with no motion change, because the anchor's choice depends on
        // the attributes of the motion with that id.
        f->current.id = c.motion;
        Motion::Transform t;
        f->GetPartnerAnchor(&t);
        EXPECT_FLOAT_EQ(t.position[0], c.x) << c.motion;
        EXPECT_EQ(t.heading, c.heading) << c.motion;
    }
    // The id is still 3 from the last case, so this also shows that a link being set up takes
    // precedence over the motion's attribute.
    f->linkSettingUp = true;
    Motion::Transform mine, human;
    f->GetPartnerAnchor(&mine);
    // The qualified name calls the base class version even though the object is a fighter, which
    // gives the value to compare with.
    f->Motion::HumanMotion::GetPartnerAnchor(&human);
    EXPECT_EQ(std::memcmp(&mine, &human, sizeof mine), 0) << "while the link is set up the human's anchor";
    delete f;
}

// (A fighter over a skeleton: blending from another's pose joins the fighter's blend queue.)
TEST_F(HandReach, AFighterTakingAnotherPoseQueuesTheBlend) {
    auto* f = Motion::CreateMotion<FighterMotion>(nullptr, 12);
    auto* other = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 12);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(other, nullptr);
    // Called through the base type, as code that knows only a human motion would; the blend must
    // still land in the fighter's own queue.
    Motion::HumanMotion* asHuman = f;
    asHuman->TakePoseFrom(*other);
    ASSERT_EQ(f->QueuedBlends(), 1u);
    EXPECT_EQ(f->QueuedBlend(0).kind, Motion::kBlendNormal);
    EXPECT_FLOAT_EQ(f->QueuedBlend(0).rate, 0.03f);
    Motion::BlendState b;
    b.kind = Motion::kBlendLite;
    // One blend is queued already, so these two bring the queue to its limit of three, and the
    // next pose taken must leave the count unchanged.
    ASSERT_TRUE(f->PushBlendBack(b));
    ASSERT_TRUE(f->PushBlendBack(b));
    asHuman->TakePoseFrom(*other);
    EXPECT_EQ(f->QueuedBlends(), 3u) << "refused with three queued";
    delete other;
    delete f;
}

TEST_F(HandReach, AFighterTiltsToSlopesOfMoreThanAboutElevenDegreesWhileItsMotionAllows) {
    struct Case {
        float normalY;
        bool eventActive;
        bool tilts;
    };
    // A normal y of 0.996 is a slope of about 5 degrees and 0.9 about 26, one on each side of the
    // limit. The third case keeps the steep slope but leaves the event out, so tilting needs both.
    const Case cases[] = {{0.996f, true, false}, {0.9f, true, true}, {0.9f, false, false}};
    for (const Case& c : cases) {
        // Reset for each case, so that the slab of the case before is not under the new fighter.
        ct::init_primitive_pool();
        // A slab tilted about z: its top rises toward +x, its normal leans toward -x.
        const float angle = std::acos(c.normalY);
        ct::orbox slab{};
        // Straight up from the centre, the tilted top face is 0.5 / normalY away, not 0.5.
        // Lowering the centre by that much, 0.556 for 0.9, makes the face pass through the origin,
        // where the fighter stands.
        slab.centre = {0.0f, -0.5f / c.normalY, 0.0f, 20.1f};
        slab.half = {20.0f, 0.5f, 20.0f, 0.0f};
        slab.rotation = {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
        ASSERT_NE(ct::add_orbox(slab, 7, 0xffff), 0xFFFFFFFFu);
        auto* f = Motion::CreateMotion<FighterMotion>(nullptr, 12);
        ASSERT_NE(f, nullptr);
        f->collision.SetNoGravity(true);  // stands where it is put
        const float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        f->SetPosition(at);
        // Static, so the entry passed by address outlives every fighter of the loop.
        static const Motion::ListEntry window{};
        if (c.eventActive) f->windows.AddActive(17, &window);
        // PrepareEvaluation does its work once a frame and returns false while this flag is set,
        // so it is cleared to let the call run.
        f->stateFlags2 &= ~Motion::kHumanEvaluated;
        ASSERT_TRUE(f->PrepareEvaluation());
        EXPECT_EQ(f->tiltAllowed, c.eventActive);
        const float* q = f->tilt[0].target;
        if (c.tilts) {
            // Half angles, as in any rotation quaternion: for 0.9 the target's z is sqrt(0.05),
            // about 0.224, and its w sqrt(0.95), about 0.975.
            EXPECT_NEAR(q[2], std::sin(angle * 0.5f), 1e-3f) << "turned about the forward axis toward the slope";
            EXPECT_NEAR(q[3], std::cos(angle * 0.5f), 1e-3f);
            // The spring carries the body over the next frames, and the pose follows it.
            for (int i = 0; i < 100; ++i) f->StepTiltSprings();
            f->stateFlags2 &= ~Motion::kHumanEvaluated;
            ASSERT_TRUE(f->PrepareEvaluation());
            const Motion::BoneTransform* root = f->controller->Slots().Slot(Motion::kSlotEvaluated);
            EXPECT_NEAR(root[0].rotation[2], std::sin(angle * 0.5f), 1e-3f);
        } else {
            // Without a tilt the target stays the identity rotation.
            EXPECT_EQ(q[0], 0.0f);
            EXPECT_EQ(q[2], 0.0f);
            EXPECT_EQ(q[3], 1.0f);
        }
        delete f;
    }
    ct::init_primitive_pool();
}

TEST_F(HandReach, AFightersHandOverridesBecomeItsHandPatterns) {
    auto* f = Motion::CreateMotion<FighterMotion>(nullptr, 12);
    ASSERT_NE(f, nullptr);
    f->SetHandOverride(0, 3);
    // -1 asks for no override. The pattern set on the same hand next is one that PrepareEvaluation
    // has to drop.
    f->SetHandOverride(1, -1);
    f->SetHandPattern(1, 6);  // an override the fighter no longer asks for
    f->stateFlags2 &= ~Motion::kHumanEvaluated;
    ASSERT_TRUE(f->PrepareEvaluation());
    EXPECT_TRUE(f->handOverride[0]);
    EXPECT_EQ(f->handPatterns.entries[0].from, 3);
    EXPECT_FALSE(f->handOverride[1]);
    f->EvaluateNow();
    // The flag is not cleared between the two calls, so the second one is refused.
    EXPECT_FALSE(f->PrepareEvaluation()) << "once a frame";
    delete f;
}

// A reach outside the evaluation moves the built hand toward the target at once (a held object's second
// grip is reached this way after the frame's pose is built).
TEST_F(HandReach, AReachAfterTheEvaluationRebuildsTheArmTowardTheTarget) {
    auto* h = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 12);
    ASSERT_NE(h, nullptr);
    Motion::ArmReachSolver* right = h->armSolvers[0];
    ASSERT_NE(right, nullptr);
    ASSERT_TRUE(right->HasBones());
    // The bone matrices have to be built first: the reach is measured against them, and they are
    // what it changes.
    h->EvaluateNow();
    ASSERT_NE(h->bones, nullptr);
    auto endAt = [&](float out[3]) {
        // Each bone has 16 floats, with its translation at 12 to 14.
        const float* m = h->bones + 16 * right->endBone;
        std::memcpy(out, m + 12, 3 * sizeof(float));
    };
    float before[3], after[3];
    endAt(before);
    // A point a little way off the hand, within the arm's reach.
    const float target[4] = {before[0] + 0.1f, before[1] - 0.15f, before[2] + 0.05f, 1.0f};
    auto distance = [&](const float p[3]) {
        const float dx = p[0] - target[0], dy = p[1] - target[1], dz = p[2] - target[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    h->ReachArm(0, target, 1.0f);
    endAt(after);
    // The test skeleton's arm does not bend all the way there, but the built hand must come clearly nearer.
    EXPECT_LT(distance(after), distance(before) - 0.05f);
    EXPECT_EQ(right->active, 0) << "one reach, not kept for the next evaluation";
    delete h;
}

TEST_F(HandReach, FeetAndArmsAreSwitchedAndAimedFromTheHumanMotion) {
    auto* h = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 12);
    ASSERT_NE(h, nullptr);
    h->SetFootSolving(true, 0.6f);
    EXPECT_FLOAT_EQ(h->footSolver->GetFoot(0).reachHeight, 0.6f);
    EXPECT_FLOAT_EQ(h->footSolver->GetFoot(1).reachHeight, 0.6f);
    // The height passed along is ignored when solving is switched off; the reach becomes 0, not
    // 0.6.
    h->SetFootSolving(false, 0.6f);
    EXPECT_FLOAT_EQ(h->footSolver->GetFoot(1).reachHeight, 0.0f) << "no foot is considered";
    const float p[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    h->SetArmTarget(1, p, 0.5f);
    EXPECT_EQ(h->armSolvers[1]->active, 1);
    EXPECT_FLOAT_EQ(h->armSolvers[1]->target[2], 3.0f);
    EXPECT_EQ(h->armSolvers[0]->active, 0);
    h->SetArmTarget(2, p, 1.0f);  // no third arm: nothing
    // The foot bone's matrix under the world matrix on the calling thread's stack.
    const float at[4] = {2.0f, 0.0f, 0.0f, 0.0f};
    h->SetPosition(at);
    h->EvaluateNow();
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    // Pushed so that the load overwrites a copy, and the pop below gives the thread its former
    // matrix back.
    ASSERT_TRUE(stack->push());
    // The argument is a foot index, not a bone index. The bone comes from the foot solver, which
    // is why the expected position is looked up through GetFoot(1).
    h->LoadBoneMatrixOfFootBone(1);
    float want[4];
    ASSERT_TRUE(h->GetPoseBoneWorldPosition(h->footSolver->GetFoot(1).bone, want));
    EXPECT_NEAR(stack->top[12], want[0], 1e-5f);
    EXPECT_NEAR(stack->top[13], want[1], 1e-5f);
    EXPECT_NEAR(stack->top[14], want[2], 1e-5f);
    stack->pop();
    delete h;
}

}  // namespace hand_reach_test
}  // namespace
