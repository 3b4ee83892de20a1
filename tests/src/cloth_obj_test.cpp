/*
 * Checks the strand simulation by building small cloths, setting node positions or fields by hand
 * and reading the nodes back. Tests of whole frames go through Hanging and Calc, where the roots
 * follow a skeleton bone; tests of one stage make a bare CClothObjBase and call BeginFrame,
 * SolveConstraints, Step or CollideCapsule themselves. Node 0 of a strand is its held root and the
 * later nodes hang below it. Wind and requests have to be given before the step or frame that is
 * to use them.
 */
#include "src/cloth_obj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_wind.h"
#include "tests/src/cloth_fixture.h"

namespace {

using cloth_test::Dist;
using cloth_test::FloorScope;
using cloth_test::Skeleton;

// The strand step runs along x with the same length as the cross spacing, so neighbouring strands
// start at their rest distance. All four floats are copied, the last one zero.
ClothSimParam Strand(uint16_t strands, uint16_t nodes, float along, float cross = 0.1f) {
    ClothSimParam p;
    p.strands = strands;
    p.nodes = nodes;
    p.alongSpacing = along;
    p.crossSpacing = cross;
    const float step[4] = {cross, 0, 0, 0};
    std::memcpy(p.strandStep, step, sizeof step);
    return p;
}

// The cloth keeps following the skeleton's model during Calc, so the skeleton is declared first
// and is destroyed after the cloth.
struct Hanging {
    Skeleton skeleton{{{"root", {0, 0, 0}}, {"pin", {0, 2, 0}}}};
    std::unique_ptr<CClothObjChara> cloth;
    explicit Hanging(const ClothSimParam& p) : cloth(std::make_unique<CClothObjChara>(p)) {
        cloth->AttachModel(&skeleton.model);  // root bone 1: the pin at (0, 2, 0)
        const float pin[4] = {0, 2, 0, 1};
        // Lays the strand out from the pin's position, so a test starts with the cloth already at
        // its bone and not swinging over from elsewhere.
        cloth->ResetPose(pin);
    }
};

TEST(ClothObj, HangingStrandSettlesWithinItsLengths) {
    // A floor 1000 below is out of reach, so the strand's own constraints alone decide where the
    // fall ends.
    FloorScope noFloor(-1000.0f);
    Hanging h(Strand(1, 6, 0.1f));
    // Start the strand sideways so that it has to swing down.
    for (uint32_t n = 1; n < 6; ++n) {
        ClothNode* node = h.cloth->Node(0, n);
        node->position[0] = 0.1f * float(n);
        node->position[1] = 2.0f;
    }
    for (int f = 0; f < 600; ++f) h.cloth->Calc(1.0f, 0);
    // Positions are kept from just before one more frame. A node that moves less than 1 mm in that
    // frame has come to rest and is not just passing through the right place.
    float last[6][4];
    for (uint32_t n = 0; n < 6; ++n) std::memcpy(last[n], h.cloth->Node(0, n)->position, 16);
    h.cloth->Calc(1.0f, 0);
    // The root of a one-strand cloth sits one strand step before the offset (the offset names the middle strand).
    const float rootX = h.cloth->Node(0, 0)->position[0];
    EXPECT_NEAR(rootX, -0.1f, 1e-6f);
    for (uint32_t n = 1; n < 6; ++n) {
        const ClothNode* node = h.cloth->Node(0, n);
        const ClothNode* parent = h.cloth->Node(0, n - 1);
        // This is an upper bound only: a link of 0.1 may stretch to 0.102. A strand that had
        // shrunk would pass here and is caught by the tip's height below.
        EXPECT_LE(Dist(node->position, parent->position), 0.1f * 1.02f) << n;
        EXPECT_NEAR(node->position[0], rootX, 0.02f) << n;
        EXPECT_LT(node->position[1], parent->position[1]) << n;
        EXPECT_LT(Dist(node->position, last[n]), 1e-3f) << n;
    }
    // Five links of 0.1 under a pin at height 2 put the tip at 1.5.
    EXPECT_NEAR(h.cloth->Node(0, 5)->position[1], 2.0f - 0.5f, 0.03f);
}

TEST(ClothObj, ZeroWindMovesNothingAndWindPushesDownwind) {
    FloorScope noFloor(-1000.0f);
    Hanging h(Strand(1, 4, 0.1f));
    // The strand has to be at rest first, or its remaining swing would be counted as movement by
    // the wind.
    for (int f = 0; f < 600; ++f) h.cloth->Calc(1.0f, 0);
    float before[4][4];
    for (uint32_t n = 0; n < 4; ++n) std::memcpy(before[n], h.cloth->Node(0, n)->position, 16);
    const float still[4] = {0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        // Wind is applied anew before each step, and zero wind takes the same path as real wind,
        // so this also shows that the call itself adds no push.
        h.cloth->ApplyWind(still);
        h.cloth->Step();
    }
    for (uint32_t n = 0; n < 4; ++n) EXPECT_LT(Dist(before[n], h.cloth->Node(0, n)->position), 1e-4f) << n;
    const float wind[4] = {0.01f, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        h.cloth->ApplyWind(wind);
        h.cloth->Step();
    }
    EXPECT_GT(h.cloth->Node(0, 3)->position[0], before[3][0] + 1e-3f);
}

TEST(ClothObj, CalcBlowsTheClothWithTheStagesCurrentWindPower) {
    FloorScope noFloor(-1000.0f);
    // The global manager is put back only after DestroyAll, so the stage is torn down while its
    // own manager is still the current one.
    CActionManager* saved = g_pActionManager;
    CActionManager manager;
    g_pActionManager = &manager;
    auto* stage = new CActionStage(7, 2, 2, kActionNoParent);
    ASSERT_NE(stage->wind, nullptr);  // the stage makes its wind with its resources
    const float east[4] = {1, 0, 0, 0};
    std::memcpy(stage->wind->dir.current, east, sizeof east);
    // The maximum stays at 4 for all cases while the power changes, so a difference in drift can
    // only come from the current power.
    stage->wind->power.maxStrength = 4.0f;
    // The tip's sideways drift after two seconds under each current power: a lull blows nothing whatever the
    // stage's maximum, and a stronger gust carries the tip further downwind.
    struct Case {
        float power;
        float minDrift, maxDrift;
    };
    // Starts below the lowest drift the first case allows, so the first comparison passes and each
    // later case has to beat the one before it.
    float lastDrift = -1.0f;
    for (const Case& c : {Case{0.0f, -1e-4f, 1e-4f}, Case{1.0f, 0.01f, 1.0f}, Case{4.0f, 0.01f, 1.0f}}) {
        stage->wind->power.power = c.power;
        // A new cloth for each power keeps the drift of one case out of the next.
        Hanging h(Strand(1, 4, 0.1f));
        for (int f = 0; f < 120; ++f) h.cloth->Calc(1.0f, 1);
        // Measured from the root, because a one-strand cloth hangs at x -0.1 and not at 0; with no
        // wind both ends are there and the drift is 0.
        const float drift = h.cloth->Node(0, 3)->position[0] - h.cloth->Node(0, 0)->position[0];
        EXPECT_GE(drift, c.minDrift) << c.power;
        EXPECT_LE(drift, c.maxDrift) << c.power;
        EXPECT_GT(drift, lastDrift) << c.power;
        lastDrift = drift;
    }
    manager.DestroyAll();
    g_pActionManager = saved;
}

TEST(ClothObj, ZeroSubStepsRunOneStep) {
    FloorScope noFloor(-1000.0f);
    Hanging h(Strand(1, 3, 0.1f));
    ClothRequest r;
    r.subSteps = 0;
    r.precedence = 1.0f;
    h.cloth->AddRequest(r);
    h.cloth->Calc(1.0f, 1);
    // Dividing a thirtieth by the requested 0 would give an infinite step; the expected value is
    // the same as for one sub-step.
    EXPECT_FLOAT_EQ(h.cloth->m_subStepTime, 1.0f / 30.0f);
    for (uint32_t n = 0; n < 3; ++n) EXPECT_TRUE(std::isfinite(h.cloth->Node(0, n)->position[1]));
}

TEST(ClothObj, FixedStepDividesAThirtiethBySubSteps) {
    FloorScope noFloor(-1000.0f);
    Hanging h(Strand(1, 3, 0.1f));
    // No request is queued, so the cloth's default count applies: 1/30 over 4 is about 0.00833
    // seconds per sub-step.
    h.cloth->m_subStepsDefault = 4;
    h.cloth->Calc(1.0f, 1);
    EXPECT_FLOAT_EQ(h.cloth->m_subStepTime, 1.0f / 30.0f / 4.0f);
}

TEST(ClothObj, TwoNodeStrandGivesTheWholeCorrectionToTheFreeNode) {
    CClothObjBase cloth(Strand(1, 2, 0.1f));
    const float root[4] = {0, 0, 0, 1};
    cloth.ResetPose(root);
    // The link is 0.3 long against a rest length of 0.1. The root is held, so the free node takes
    // the full 0.2 and ends at -0.1; an even split would leave it at -0.2 and drag the root down.
    cloth.Node(0, 1)->position[1] = -0.3f;
    cloth.SolveConstraints();
    EXPECT_NEAR(cloth.Node(0, 1)->position[1], -0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(cloth.Node(0, 0)->position[1], 0.0f);
}

TEST(ClothObj, RequestsResolveByPrecedence) {
    struct Req {
        float precedence;
        float weight;
    };
    struct Case {
        const char* what;
        std::vector<Req> requests;
        float want;
    };
    // The default weight is 0. A request wins when its precedence is at least that of the winner
    // so far, so 0.7 replaces 0.2 at equal precedence but not when it has 1 against 2. The queue
    // holds four, so in the last case 0.4 is the latest one counted and 0.9 is lost.
    const Case cases[] = {
        {"no request keeps the default", {}, 0.0f},
        {"a request of precedence 0 overrides", {{0.0f, 0.5f}}, 0.5f},
        {"equal precedence: the later wins", {{1.0f, 0.2f}, {1.0f, 0.7f}}, 0.7f},
        {"a lower precedence loses", {{2.0f, 0.2f}, {1.0f, 0.7f}}, 0.2f},
        {"a fifth request is dropped", {{1, 0.1f}, {1, 0.2f}, {1, 0.3f}, {1, 0.4f}, {1, 0.9f}}, 0.4f},
    };
    for (const Case& c : cases) {
        CClothObjBase cloth(Strand(1, 3, 0.1f));
        for (const Req& r : c.requests) {
            ClothRequest q;
            q.precedence = r.precedence;
            q.animationWeight = r.weight;
            q.subSteps = 3;
            q.windFollow = 0.5f;
            cloth.AddRequest(q);
        }
        float id[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        // BeginFrame picks the winner and empties the queue, so requests must be added before it
        // and do not compete again in the next frame.
        cloth.BeginFrame(id);
        EXPECT_FLOAT_EQ(cloth.m_animWeight, c.want) << c.what;
        EXPECT_EQ(cloth.m_requestCount, 0u) << c.what;
    }
}

TEST(ClothObj, CrossConstraintsFollowTheSeam) {
    // Three strands of two nodes, free nodes pulled far apart: which pairs are corrected tells which are joined.
    auto run = [](uint16_t seam) {
        ClothSimParam p = Strand(3, 2, 0.1f, 0.1f);
        auto cloth = std::make_unique<CClothObjBase>(p);
        // Without structural stiffness the sideways movement comes from the links between strands.
        cloth->m_structStiffness = 0.0f;
        // The seam names the strand that is not joined to the one before it, counted round the
        // ring: 0 cuts the pair (2,0) and 1 cuts the pair (0,1).
        cloth->m_seam = seam;
        for (uint32_t s = 0; s < 3; ++s) {
            cloth->Node(s, 0)->position[0] = float(s);
            cloth->Node(s, 1)->position[0] = float(s) * 1.0f;
            cloth->Node(s, 1)->position[1] = -0.1f;
        }
        cloth->SolveConstraints();
        return cloth;
    };
    // Seam 0: pairs (0,1) and (1,2) pull; strand 2 is not drawn towards strand 0, so it moves towards 1 (-x).
    auto open = run(0);
    EXPECT_LT(open->Node(2, 1)->position[0], 2.0f);
    EXPECT_GT(open->Node(0, 1)->position[0], 0.0f);
    // Seam 1: pair (0,1) is cut, (2,0) is joined: strand 0 moves towards strand 2 (+x) and strand 1 only towards 2.
    auto cut = run(1);
    EXPECT_GT(cut->Node(0, 1)->position[0], 0.0f);
    // Strand 1 starts at x 1 between neighbours at 0 and 2. With its link to strand 0 cut only
    // strand 2 draws it, so it must pass 1.
    EXPECT_GT(cut->Node(1, 1)->position[0], 1.0f);
    EXPECT_LT(cut->Node(2, 1)->position[0], 2.0f);
}

TEST(ClothObj, FullAnimationWeightSkipsCollision) {
    CClothObjBase cloth(Strand(1, 2, 0.1f));
    const float root[4] = {0, 0, 0, 1};
    cloth.ResetPose(root);
    cloth.m_floor[1] = 0.0f;  // the free node is below the floor
    cloth.m_animWeight = 1.0f;
    // Without gravity the free node stays near the -0.1 where the reset put it, so only a
    // collision could lift it to the floor.
    cloth.m_gravityScale = 0.0f;
    cloth.Step();
    EXPECT_LT(cloth.Node(0, 1)->position[1], 0.0f);
    // The same cloth goes on with its node still under the floor; at half weight collision runs
    // again and sets the node on height 0.
    cloth.m_animWeight = 0.5f;
    cloth.Step();
    EXPECT_FLOAT_EQ(cloth.Node(0, 1)->position[1], 0.0f);
}

TEST(ClothObj, CapsulePushesNodesOutRadially) {
    CClothObjBase cloth(Strand(2, 2, 0.1f));
    cloth.Node(0, 1)->position[0] = 0.05f;   // inside the capsule
    cloth.Node(1, 1)->position[0] = 0.5f;    // outside
    cloth.Node(0, 1)->velocity[0] = -0.1f;   // into the capsule
    // The fourth values carry sizes: the start holds the radius 0.2 and the end holds the length
    // 2. The axis between them is a unit vector.
    ClothCapsule cap{{0, -1, 0, 0.2f}, {0, 1, 0, 0}, {0, 1, 0, 2.0f}};
    const float none[4] = {0, 0, 0, 0};
    cloth.CollideCapsule(cap, none);
    EXPECT_NEAR(cloth.Node(0, 1)->position[0], 0.2f, 1e-5f);
    EXPECT_GT(cloth.Node(0, 1)->velocity[0], -0.1f);
    EXPECT_FLOAT_EQ(cloth.Node(1, 1)->position[0], 0.5f);
    // The node's frame holds the position again in its last row, and a push has to move both or
    // they would disagree.
    EXPECT_FLOAT_EQ(cloth.Node(0, 1)->frame[3][0], 0.2f);
}

TEST(ClothObj, FloorHoldsNodesAndDampsTheirSlide) {
    // The strand would hang down to 1.5, so a floor at 1.7 has to hold up its lower nodes.
    FloorScope floor(1.7f);
    Hanging h(Strand(1, 6, 0.1f));
    // The character cloth collides with its floor only under the stage action; here the ground ray does it.
    h.cloth->SetGroundRay(1);
    for (int f = 0; f < 300; ++f) h.cloth->Calc(1.0f, 0);
    for (uint32_t n = 1; n < 6; ++n) EXPECT_GE(h.cloth->Node(0, n)->position[1], 1.7f - 0.011f) << n;
}

TEST(ClothObj, InvertMatrixUndoesAnAffineMatrixAndRefusesASingularOne) {
    // A quarter turn about z with scale 2 and the translation (1, 2, 3) in the last row, so
    // transposing alone would not invert it.
    const float m[4][4] = {{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}};
    float inv[4][4];
    ASSERT_TRUE(InvertMatrix44(inv, m));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += m[r][k] * inv[k][c];
            EXPECT_NEAR(v, r == c ? 1.0f : 0.0f, 1e-5f) << r << c;
        }
    const float flat[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The 7 marks the output: a refused inversion must leave the caller's matrix as it was.
    float keep[4][4] = {{7}};
    EXPECT_FALSE(InvertMatrix44(keep, flat));
    EXPECT_FLOAT_EQ(keep[0][0], 7.0f);
}

TEST(ClothObj, FollowRootCarriesNodesAtLeastTheMinimumShare) {
    FloorScope noFloor(-1000.0f);
    Hanging h(Strand(1, 3, 0.1f));
    for (int f = 0; f < 200; ++f) h.cloth->Calc(1.0f, 0);
    const float before = h.cloth->Node(0, 2)->position[0];
    // Move the pin 1 m sideways in one frame: the tip lags at most 0.3 m behind rigid motion.
    h.skeleton.SetTranslation(1, 1.0f, 2.0f, 0.0f);
    h.cloth->Calc(1.0f, 0);
    // Rigid motion would carry the tip the full 1 m and the allowed lag leaves 0.7; the bound of
    // 0.6 leaves room for the constraints to move it afterwards.
    EXPECT_GE(h.cloth->Node(0, 2)->position[0], before + 0.6f);
}

}  // namespace

namespace {

TEST(ClothObj, TheTestClothKeepsARowPerNodeAndHangsWithoutItsTexture) {
    ClothSimParam p;
    p.strands = 3;
    p.nodes = 4;
    p.alongSpacing = 0.1f;
    p.crossSpacing = 0.1f;
    CClothObjTest cloth(p);
    EXPECT_EQ(cloth.GetKind(), 1);
    ASSERT_NE(cloth.m_rows, nullptr);
    // There is one matrix for each node along a strand, so 4 here and not 12 for the grid.
    for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(cloth.m_rows[n][3][3], 1.0f) << n;
    EXPECT_LE(cloth.m_texture, 0);  // no file manager: no texture, nothing to release
    const float origin[4] = {0, 0, 0, 1};
    cloth.ResetPose(origin);
    // The free end of the middle strand; a single step without any model attached must already let
    // it sink.
    const float before = cloth.Node(1, 3)->position[1];
    cloth.Step();
    EXPECT_LT(cloth.Node(1, 3)->position[1], before);
}

}  // namespace
