#include "src/minigame/32BoatChase/mgbc_boat_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "src/wanderer/random15.h"

namespace {

// A bare boat: the base's own behaviour, no derived class.
class BareBoat : public CMgBcBoatBase {};

TEST(MgBcBoatBase, TurnRateDecaysByTruncationUntilItStops) {
    BareBoat boat;
    boat.m_turnRate = 910;
    std::vector<int32_t> rates;
    for (int i = 0; i < 200 && boat.m_turnRate != 0; ++i) {
        boat.Update(nullptr);
        rates.push_back(boat.m_turnRate);
    }
    ASSERT_GE(rates.size(), 4u);
    EXPECT_EQ(rates[0], 837);
    EXPECT_EQ(rates[1], 770);
    EXPECT_EQ(rates[2], 708);
    EXPECT_EQ(rates.back(), 0);
    EXPECT_EQ(rates[rates.size() - 2], 1);  // 1 × 0.92 truncates to 0
}

TEST(MgBcBoatBase, HeadingWrapsIntoItsHalfOpenRangeAndTheTurnRateIsClamped) {
    struct Case {
        int32_t heading, input, wantHeading, wantRate;
    };
    // An input of n with no rate gives trunc(n × 0.92); +2 and -2 give +1 and -1.
    constexpr Case kCases[] = {
        {32767, 2, 32768, 1},
        {-32767, -2, 32768, -1},
        {0, 5000, 910, 910},
        {0, -5000, -910, -910},
    };
    for (const Case& c : kCases) {
        BareBoat boat;
        boat.m_heading = c.heading;
        boat.m_turnInput = c.input;
        boat.Update(nullptr);
        EXPECT_EQ(boat.m_turnRate, c.wantRate) << c.heading << " " << c.input;
        // 32768 is lowered to -32768, which is then raised back: both ends meet at 32768.
        EXPECT_EQ(boat.m_heading, c.wantHeading) << c.heading << " " << c.input;
    }
}

TEST(MgBcBoatBase, BankFollowsTheTurnRateAndAZeroMaximumTurnGivesNoRoll) {
    BareBoat boat;
    boat.m_turnInput = 5000;
    boat.Update(nullptr);
    EXPECT_EQ(boat.m_bank, int32_t(30.0f * 182.04445f));
    BareBoat still;
    still.m_maxTurnRate = 0;
    still.m_turnInput = 100;
    still.Update(nullptr);
    EXPECT_EQ(still.m_bank, 0);
    EXPECT_EQ(still.m_turnRate, 0);
}

TEST(MgBcBoatBase, SpeedIsClampedAfterTheDragAndTheDriftKeepsHitPointsInRange) {
    BareBoat boat;
    boat.m_speed = 0.8f;
    boat.m_acceleration = 0.5f;
    boat.m_maxHp = 100;
    boat.m_hp = 1;
    boat.m_hpDrift = -5;
    boat.Update(nullptr);
    EXPECT_FLOAT_EQ(boat.m_speed, 0.8f);  // min(1.274, 0.8)
    EXPECT_EQ(boat.m_hp, 0);
    boat.m_hpDrift = 500;
    boat.Update(nullptr);
    EXPECT_EQ(boat.m_hp, 100);
    boat.m_acceleration = -5.0f;
    boat.Update(nullptr);
    EXPECT_FLOAT_EQ(boat.m_speed, -0.2f);
}

TEST(MgBcBoatBase, APushFadesOverItsFramesAndSlowsTheBoat) {
    BareBoat boat;
    const float push[4] = {15.0f, 0.0f, 0.0f, 0.0f};
    boat.AddImpulse(push, 15);
    for (int r = 15; r >= 1; --r) {
        boat.m_velocity[0] = 0.0f;
        boat.m_speed = 1.0f;
        const float x = boat.m_position[0];
        boat.Step();
        EXPECT_NEAR(boat.m_position[0] - x, float(r), 1e-4f) << r;  // r/15 of 15
        EXPECT_NEAR(boat.m_speed, 1.0f - 0.1f * float(r - 1) / 15.0f, 1e-6f) << r;
    }
    const float x = boat.m_position[0];
    boat.m_velocity[0] = 0.0f;
    boat.Step();
    EXPECT_FLOAT_EQ(boat.m_position[0], x);  // the slot is free again
}

TEST(MgBcBoatBase, ANinthPushIsDropped) {
    BareBoat boat;
    const float push[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 9; ++i) boat.AddImpulse(push, 10);
    boat.Step();
    EXPECT_NEAR(boat.m_velocity[0], 8.0f, 1e-5f);
}

TEST(MgBcBoatBase, WaveAmplitudeShrinksWithSpeedAndAZeroMaximumCountsAsAtRest) {
    struct Case {
        float speed, maximum, amplitude;
    };
    constexpr Case kCases[] = {{0.0f, 0.8f, 0.035f}, {0.8f, 0.8f, 0.014f}, {-0.8f, 0.8f, 0.014f}, {0.5f, 0.0f, 0.035f}};
    for (const Case& c : kCases) {
        BareBoat boat;
        boat.m_speed = c.speed;
        boat.m_maxSpeed = c.maximum;
        boat.m_wavePhases[0] = 0x4000;  // sin = 1 at the phase before the step
        boat.Step();
        EXPECT_NEAR(boat.m_waveHeights[0], c.amplitude, 1e-6f) << c.speed << " " << c.maximum;
        EXPECT_TRUE(std::isfinite(boat.m_hullMatrix[0]));
    }
}

TEST(MgBcBoatBase, TheHullMatrixCarriesTheBowAlongTheHeading) {
    BareBoat boat;
    const float at[4] = {10.0f, 0.0f, -3.0f, 0.0f};
    boat.SetPose(at, 0x4000);  // heading +x
    std::fill(std::begin(boat.m_waveRates), std::end(boat.m_waveRates), 0);
    boat.Step();
    EXPECT_FLOAT_EQ(boat.m_hullMatrix[12], 10.0f);
    EXPECT_FLOAT_EQ(boat.m_hullMatrix[14], -3.0f);
    // The model's bow is -z: its row 2 points against the travel direction.
    EXPECT_NEAR(boat.m_hullMatrix[8], -1.0f, 1e-3f);
    EXPECT_NEAR(boat.m_hullMatrix[10], 0.0f, 1e-3f);
}

TEST(MgBcBoatBase, EachBoatRidesItsOwnWavesOfThreeHalfToFourHalfDegreesAFrame) {
    // 3.5 and 4.5 degrees in 16-bit angle units.
    const int32_t slowest = int32_t(3.5f * 182.04445f), fastest = int32_t(4.5f * 182.04445f);
    for (uint32_t seed : {0u, 1234u, 0x7FFFu}) {
        g_Random15State = seed;
        BareBoat first;
        BareBoat second;
        g_Random15State = seed;
        BareBoat again;  // the shared generator from the same point gives the same waves
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(first.m_waveRates[i], slowest) << seed << " " << i;
            EXPECT_LE(first.m_waveRates[i], fastest) << seed << " " << i;
            EXPECT_EQ(again.m_waveRates[i], first.m_waveRates[i]) << seed << " " << i;
        }
        EXPECT_FALSE(std::equal(std::begin(first.m_waveRates), std::end(first.m_waveRates), std::begin(second.m_waveRates)))
            << "the next boat draws on from the generator: " << seed;
        // Every step moves each wave on by its own rate.
        first.Step();
        first.Step();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(first.m_wavePhases[i], 2 * first.m_waveRates[i]) << seed << " " << i;
    }
    BareBoat boat;
    EXPECT_EQ(boat.m_wakeIds[0], kBcWakeEffect0);
    EXPECT_EQ(boat.m_wakeIds[1], kBcWakeEffect1);
}

}  // namespace

#include "engine/base/angle.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/model/matrix_stack.h"
#include "src/action/action_manager.h"
#include "src/minigame/32BoatChase/mgbc_boat_man.h"
#include "src/minigame/32BoatChase/mgbc_boat_player.h"
#include "src/stage/stage_block_part_mesh.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/recording_context.h"

namespace {

// A hull of one opaque and one translucent part that counts its draws.
class PoseMesh : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return 2; }
    uint16_t PartMaterialAttribute(uint32_t p) const override { return p == 0 ? 0x11 : 0x22; }
    void DrawPartItems(uint32_t) override { ++draws; }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 1.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    int32_t draws = 0;
};

// A real hull model seen through the stage's part-mesh view, noting the world matrix each part's items were
// drawn with. Nodes: "root", "handle" at (0.5, 1, 0), "engine" at (0, 0.5, 2.5) resting turned a quarter
// turn about x, "deck" at (0, 0, 1); each carries one part of one section on its node. The handle and the
// engine are opaque (0x11), the deck translucent (0x22).
class MgBcHullNodes : public mesh_fixture::MeshGraphics {
protected:
    enum Part : uint32_t { kHandlePart, kEnginePart, kDeckPart, kParts };
    void SetUp() override {
        MeshGraphics::SetUp();
        mesh_fixture::ModelBuilder b;
        const char* names[kParts] = {"handle", "engine", "deck"};
        const float at[kParts][3] = {{0.5f, 1.0f, 0.0f}, {0.0f, 0.5f, 2.5f}, {0.0f, 0.0f, 1.0f}};
        b.spec.nodes[0].custom_rest = true;
        b.spec.nodes[0].rest[1][3] = 1.0f;
        for (float& k : b.spec.nodes[0].rest[2]) k = 1.0f;
        for (uint32_t p = 0; p < kParts; ++p) {
            const uint32_t section = b.Material("s_o_hull");
            b.Object(names[p], {uint16_t(section)});
            zelk_test::gmd_node& n = b.spec.nodes.back();
            b.spec.mesh_list[section].node = uint32_t(b.spec.nodes.size() - 1);
            n.flags = 3;  // each hangs on the root: pushed before, popped after
            n.custom_rest = true;
            for (int c = 0; c < 3; ++c) n.rest[0][c] = at[p][c];
            n.rest[1][3] = 1.0f;
            for (float& k : n.rest[2]) k = 1.0f;
        }
        const float h = std::sqrt(0.5f);
        b.spec.nodes[2].rest[1][0] = h, b.spec.nodes[2].rest[1][3] = h;  // the engine's rest turn
        b.spec.bones = uint32_t(b.spec.nodes.size());
        b.spec.bone_matrices.assign(b.spec.bones, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        mesh.reset(Make<CMesh>(b.spec));
        ASSERT_NE(mesh, nullptr);
        // The parts' pass bits as the engine computes them: one variant bit each (plain opaque, shadow-receiving
        // opaque, translucent).
        const uint16_t masks[kParts] = {0x01, 0x10, 0x02};
        for (uint32_t p = 0; p < kParts; ++p) mesh->objectMasks[p] = masks[p];
        hull = std::make_unique<Hull>(mesh.get());
    }
    void TearDown() override {
        hull.reset();
        mesh.reset();
        MeshGraphics::TearDown();
    }

    // The stage's view of the mesh, noting the world matrix of each part's last draw.
    class Hull : public IStagePartMesh, public IStagePartNodeMesh {
    public:
        explicit Hull(CMesh* mesh) : view(mesh) {}
        uint32_t AttributeWord() const override { return view.AttributeWord(); }
        uint32_t PartCount() const override { return view.PartCount(); }
        uint16_t PartMaterialAttribute(uint32_t p) const override { return view.PartMaterialAttribute(p); }
        void DrawPartItems(uint32_t p) override { Note(p, [&] { view.DrawPartItems(p); }); }
        void ApplyPartMaterial(uint32_t p) override { view.ApplyPartMaterial(p); }
        void ApplyPartTexture(uint32_t p) override { view.ApplyPartTexture(p); }
        void OnMaterialSet(uint32_t p) override { view.OnMaterialSet(p); }
        void GetBoundingBox(float c[4], float h[4]) const override { view.GetBoundingBox(c, h); }
        void DrawOpaqueQueueTranslucent() override { view.DrawOpaqueQueueTranslucent(); }
        void DrawLuminanceQueueTranslucent() override { view.DrawLuminanceQueueTranslucent(); }
        vqd::cgs_model* Model() const override { return view.Model(); }
        uint32_t NodeCount() const override { return view.NodeCount(); }
        int32_t FindNode(const char* name) const override { return view.FindNode(name); }
        uint16_t NodeFirstChild(uint32_t n) const override { return view.NodeFirstChild(n); }
        uint16_t NodeNextSibling(uint32_t n) const override { return view.NodeNextSibling(n); }
        uint16_t NodeObject(uint32_t n) const override { return view.NodeObject(n); }
        uint32_t ObjectCount() const override { return view.ObjectCount(); }
        uint16_t ObjectPart(uint32_t o) const override { return view.ObjectPart(o); }
        void ObjectHalfExtents(uint32_t o, float out[4]) const override { view.ObjectHalfExtents(o, out); }
        void CalcNodeMatrices(const float top[4][4], const StagePartNodePose* poses, uint32_t count,
                              float (*out)[4][4]) const override {
            view.CalcNodeMatrices(top, poses, count, out);
        }
        void DrawPartItemsWithNodes(uint32_t p, const float (*nodes)[4][4]) override {
            Note(p, [&] { view.DrawPartItemsWithNodes(p, nodes); });
        }
        std::vector<float> drawnWith[kParts];

    private:
        template <typename Draw>
        void Note(uint32_t p, Draw draw) {
            const uint32_t before = vqd::gs_thread_draw_record().draws;
            draw();
            const vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
            if (p < kParts && r.draws != before) drawnWith[p].assign(r.last_world, r.last_world + 16);
        }
        stage::CStageBlockPartMesh view;
    };

    // Where a node at `at`, resting turned by `rest`, lands on the hull matrix, then turned about its own
    // axis (1 y, 2 z) by `angle`: the matrix stack's own steps.
    static std::vector<float> Expected(const float* hullMatrix, const float* at, const float* rest, int axis,
                                       int32_t angle) {
        float storage[2][16];
        vqd::cmm_matrix_stack s;
        s.base = s.top = storage[0];
        s.depth = 1;
        s.capacity = 2;
        s.load(hullMatrix);
        s.translate(at[0], at[1], at[2]);
        s.rotate_quat(rest);
        if (axis == 2) s.rotate_z16(angle);
        if (axis == 1) s.rotate_y16(angle);
        return std::vector<float>(s.top, s.top + 16);
    }
    static void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
        ASSERT_EQ(got.size(), 16u) << what << " was not drawn";
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " element " << i;
    }

    std::unique_ptr<CMesh> mesh;
    std::unique_ptr<Hull> hull;
};

TEST_F(MgBcHullNodes, TheHullDrawsItsNodesOnTheHullMatrixWithTheHandleAndEngineTurnedByTheBank) {
    zelk_test::recording_context rc;  // the world setter records into a context
    const int32_t handleNode = hull->FindNode("handle"), engineNode = hull->FindNode("engine");
    ASSERT_GE(handleNode, 0);
    ASSERT_GE(engineNode, 0);
    const float identityRest[4] = {0, 0, 0, 1};
    const float h = std::sqrt(0.5f);
    const float engineRest[4] = {h, 0, 0, h};
    const float handleAt[3] = {0.5f, 1.0f, 0.0f}, engineAt[3] = {0.0f, 0.5f, 2.5f}, deckAt[3] = {0.0f, 0.0f, 1.0f};
    float restBefore[2][4];
    std::memcpy(restBefore[0], mesh->model->nodes[handleNode].vectors[1], sizeof restBefore[0]);
    std::memcpy(restBefore[1], mesh->model->nodes[engineNode].vectors[1], sizeof restBefore[1]);
    struct Case {
        int32_t bank;
        bool bound;  // the binding names both nodes
    };
    constexpr Case kCases[] = {{0x1000, true}, {-0x2800, true}, {0, true}, {0x1000, false}};
    for (const Case& k : kCases) {
        BareBoat boat;
        const float position[4] = {3.0f, 0.0f, -4.0f, 1.0f};
        boat.SetPose(position, 0x2000);
        boat.Step();
        const BcBoatModelBinding models{hull.get(), nullptr, k.bound ? handleNode : -1, k.bound ? engineNode : -1};
        boat.UpdateVisibility(&models, true);
        ASSERT_TRUE(boat.IsVisible());
        boat.m_bank = k.bank;
        const int32_t turn = k.bound ? k.bank : 0;
        for (std::vector<float>& d : hull->drawnWith) d.clear();
        boat.DrawOpaque(&models);
        SCOPED_TRACE(testing::Message() << "bank " << k.bank << (k.bound ? "" : " unbound"));
        ExpectNear(hull->drawnWith[kHandlePart], Expected(boat.m_hullMatrix, handleAt, identityRest, 2, turn), "handle");
        ExpectNear(hull->drawnWith[kEnginePart], Expected(boat.m_hullMatrix, engineAt, engineRest, 1, -turn), "engine");
        EXPECT_TRUE(hull->drawnWith[kDeckPart].empty()) << "the deck is not opaque";
        // The layer-1 caster and the brightness draws take the same pose.
        for (std::vector<float>& d : hull->drawnWith) d.clear();
        boat.m_flags |= kBcBoatNearCamera;
        boat.DrawShadowLayer1(&models);
        ExpectNear(hull->drawnWith[kHandlePart], Expected(boat.m_hullMatrix, handleAt, identityRest, 2, turn), "layer 1");
        for (std::vector<float>& d : hull->drawnWith) d.clear();
        boat.DrawShadowBrightness(&models);
        ExpectNear(hull->drawnWith[kEnginePart], Expected(boat.m_hullMatrix, engineAt, engineRest, 1, -turn),
                   "brightness");
        // The sorted pass poses nothing: the deck sits where it rests on the hull.
        for (std::vector<float>& d : hull->drawnWith) d.clear();
        boat.DrawSorted(&models);
        ExpectNear(hull->drawnWith[kDeckPart], Expected(boat.m_hullMatrix, deckAt, identityRest, 0, 0), "deck");
    }
    // A quarter-turn bank turns the handle's x axis onto the hull's y axis.
    BareBoat boat;
    const BcBoatModelBinding models{hull.get(), nullptr, handleNode, engineNode};
    boat.UpdateVisibility(&models, true);
    boat.m_bank = 0x4000;
    boat.DrawOpaque(&models);
    ExpectNear(hull->drawnWith[kHandlePart], {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.5f, 1, 0, 1}, "quarter turn");
    // The model's own rest rotations are never written.
    EXPECT_EQ(std::memcmp(restBefore[0], mesh->model->nodes[handleNode].vectors[1], sizeof restBefore[0]), 0);
    EXPECT_EQ(std::memcmp(restBefore[1], mesh->model->nodes[engineNode].vectors[1], sizeof restBefore[1]), 0);
}

// The boat manager finds the hull's nodes by name when it binds the stage's meshes, and its opaque pass
// draws the player's hull with them turned.
TEST_F(MgBcHullNodes, TheBoatManagerBindsTheHullNodesByNameAndItsPassDrawsThemTurned) {
    zelk_test::recording_context rc;
    CActionManager actions;
    g_pActionManager = &actions;
    static IStagePartMesh* s_hull = nullptr;
    s_hull = hull.get();
    const StageMeshLookup saved = SetStageMeshLookup([](CActionStage*, uint16_t id, stage::CStageArea*) {
        return id == kBcPlayerBoatMesh ? s_hull : nullptr;
    });
    ASSERT_NE(CreateAction(7, nullptr), nullptr);
    {
        CMgBcBoatMan man;
        man.CreatePlayerBoat();
        man.BindModels();
        CMgBcBoatPlayer* player = man.GetPlayer();
        ASSERT_NE(player, nullptr);
        man.UpdateVisibility(true, false);
        ASSERT_TRUE(player->IsVisible());
        player->m_bank = 0x4000;
        man.DrawOpaque();
        ExpectNear(hull->drawnWith[kHandlePart], {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.5f, 1, 0, 1}, "handle");
        const float h = std::sqrt(0.5f);
        const float engineAt[3] = {0.0f, 0.5f, 2.5f}, engineRest[4] = {h, 0, 0, h};
        ExpectNear(hull->drawnWith[kEnginePart], Expected(player->m_hullMatrix, engineAt, engineRest, 1, -0x4000),
                   "engine");
    }
    actions.DestroyAll();
    g_pActionManager = nullptr;
    SetStageMeshLookup(saved);
}

TEST(MgBcBoatDraw, AnInvisibleBoatDrawsNothingAndLayerZeroNeverDraws) {
    BareBoat boat;
    PoseMesh hull;
    BcBoatModelBinding models{&hull, nullptr};
    boat.UpdateVisibility(&models, false);
    EXPECT_FALSE(boat.IsVisible());
    boat.DrawOpaque(&models);
    boat.DrawSorted(&models);
    EXPECT_EQ(hull.draws, 0);
    boat.UpdateVisibility(&models, true);
    boat.DrawShadowLayer0(&models);
    boat.DrawShadowLayer1(&models);  // no camera: never near it
    EXPECT_EQ(hull.draws, 0);
}

}  // namespace

#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"
#include "src/ptc/ptc_instance.h"
#include "src/ptc/ptc_manager.h"
#include "tests/src/minigame/32BoatChase/bc_rider_motion.h"
#include "tests/support/ptc_test_bodies.h"

namespace {
namespace boat_base_presentation {

constexpr float kAngleToRadians = 6.2831853f / 65536.0f;

// The pitch angle the boat's pitch matrix turns by (in 16-bit units), checked as a turn about the stern line
// that lifts the bow.
float PitchUnits(const CMgBcBoatBase& boat) {
    const float* m = boat.m_pitchMatrix;
    // The stern line z = 2.4 of the hull stays where it is.
    EXPECT_NEAR(2.4f * m[9] + m[13], 0.0f, 1e-5f);
    EXPECT_NEAR(2.4f * m[10] + m[14], 2.4f, 1e-5f);
    const float bowY = -2.0f * m[9] + m[13];
    const float units = std::atan2(std::fabs(m[6]), m[5]) / kAngleToRadians;
    if (units > 0.5f) {
        EXPECT_GT(bowY, 0.0f) << "a swell lifts the bow (the -z end)";
    }
    return units;
}

TEST(MgBcBoatPitch, BeforeTheFirstPassTheSwellIsExactlyTheSpeedRatioInDegrees) {
    struct Case {
        float speed, maximum;
    };
    constexpr Case kCases[] = {{0.4f, 0.8f}, {-0.8f, 0.8f}, {0.0f, 0.8f}, {0.5f, 0.0f}};
    for (const Case& c : kCases) {
        BareBoat boat;
        boat.m_speed = c.speed;
        boat.m_maxSpeed = c.maximum;
        const float ratio = c.maximum != 0.0f ? std::fabs(c.speed) / c.maximum : 0.0f;
        const int32_t want = int32_t(ratio * kBcDegreesToAngle);
        // The phase sweeps through a quarter turn (the sine at its height) without yet passing half a turn.
        for (int i = 0; boat.m_pitchPhase + boat.m_pitchRate <= 0x8000; ++i) {
            boat.Step();
            EXPECT_NEAR(PitchUnits(boat), float(want), 0.3f) << c.speed << " frame " << i;
        }
        EXPECT_EQ(boat.m_pitchAmplitude, 0.0f);
        EXPECT_EQ(boat.m_pitchRate, kBcDefaultPitchRate);
    }
}

TEST(MgBcBoatPitch, PassingHalfATurnDrawsANewRateAndAmplitudeAndTheAmplitudeSwellsTheAngle) {
    struct Case {
        int32_t phaseAfter;  // the phase the step reaches
        bool redraw;
    };
    constexpr Case kCases[] = {{0x8000, false}, {0x8001, true}, {0x8000 + 1455, true}};
    for (uint32_t seed : {0u, 777u, 0x7FFEu}) {
        for (const Case& c : kCases) {
            g_Random15State = seed;
            BareBoat boat;  // its waves draw from the generator first
            boat.m_speed = 0.4f;
            boat.m_maxSpeed = 0.8f;
            boat.m_pitchPhase = c.phaseAfter - boat.m_pitchRate;
            const uint32_t before = g_Random15State;
            const float u = float(Random15()) * kBcRand15Scale;
            g_Random15State = before;
            boat.Step();
            if (!c.redraw) {
                EXPECT_EQ(boat.m_pitchPhase, 0x8000) << seed;
                EXPECT_EQ(boat.m_pitchRate, kBcDefaultPitchRate) << seed;
                EXPECT_EQ(boat.m_pitchAmplitude, 0.0f) << seed;
                EXPECT_EQ(g_Random15State, before) << "nothing drawn: " << seed;
                continue;
            }
            EXPECT_EQ(boat.m_pitchPhase, c.phaseAfter - 0x8000) << seed;
            EXPECT_EQ(boat.m_pitchRate, int32_t((u * 4.0f + 7.0f) * 0.5f * kBcDegreesToAngle)) << seed;
            EXPECT_GE(boat.m_pitchRate, int32_t(3.5f * kBcDegreesToAngle)) << seed;
            EXPECT_LE(boat.m_pitchRate, int32_t(5.5f * kBcDegreesToAngle)) << seed;
            EXPECT_FLOAT_EQ(boat.m_pitchAmplitude, u * 3.0f + 1.0f) << seed;
            // At a quarter turn the sine is 1: the swell is (amplitude + 1) × ratio degrees.
            boat.m_pitchPhase = 0x4000 - boat.m_pitchRate;
            boat.Step();
            EXPECT_NEAR(PitchUnits(boat), float(int32_t((u * 3.0f + 2.0f) * 0.5f * kBcDegreesToAngle)), 0.3f) << seed;
        }
    }
}

// Boats under an action manager with a particle manager holding the wake and hit bodies.
class MgBcBoatParticles : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {int32_t(kBcWakeEffect0), int32_t(kBcWakeEffect1), int32_t(kBcEnemyHitEffect)});
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = nullptr;
    }
    std::vector<const CPtcInstance*> Live(uint32_t id) const {
        std::vector<const CPtcInstance*> out;
        for (size_t i = 0; i < ptc->LiveCount(); ++i)
            if (const CPtcInstance* p = ptc->LiveAt(i); p != nullptr && p->m_effectId == id) out.push_back(p);
        return out;
    }
    static void ExpectAt(const float* m, const float (&want)[3], const char* what) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[12 + k], want[k], 1e-4f) << what << " " << k;
    }
    CActionManager actions;
    CActionPtcMan* ptc = nullptr;
};

TEST_F(MgBcBoatParticles, TheRaceStartsBothWakesAtTheirSternPointsAndEachStepCarriesThemWithTheSpeed) {
    BareBoat boat;
    const float at[4] = {10.0f, 0.5f, -3.0f, 0.0f};
    boat.SetPose(at, 0x4000);  // heading +x: the boat's right (+x of its frame) is world -z
    boat.m_speed = 0.4f;
    boat.StartRace();
    std::vector<const CPtcInstance*> first = Live(kBcWakeEffect0), second = Live(kBcWakeEffect1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // (±0.99, 0.47, -0.6) in the boat's frame.
    ExpectAt(first[0]->m_matrix, {10.0f - 0.6f, 0.97f, -3.0f - 0.99f}, "slot 0");
    ExpectAt(second[0]->m_matrix, {10.0f - 0.6f, 0.97f, -3.0f + 0.99f}, "slot 1");
    // Turned half a turn past the heading: the wake's own z runs against the travel.
    EXPECT_NEAR(first[0]->m_matrix[8], -1.0f, 1e-4f);
    EXPECT_NEAR(first[0]->GetFactor(), 0.5f, 1e-6f);
    EXPECT_NEAR(second[0]->GetFactor(), 0.5f, 1e-6f);

    // A faster boat turned to heading 0 and moved on: the next step carries both wakes, the strength capped at 1.
    boat.m_heading = 0;
    boat.m_speed = 1.2f;
    boat.m_bank = 0x1000;  // the wakes take no bank
    boat.Step();
    const float* p = boat.m_position;
    ExpectAt(first[0]->m_matrix, {p[0] + 0.99f, p[1] + 0.47f, p[2] - 0.6f}, "slot 0 after the step");
    ExpectAt(second[0]->m_matrix, {p[0] - 0.99f, p[1] + 0.47f, p[2] - 0.6f}, "slot 1 after the step");
    EXPECT_NEAR(first[0]->m_matrix[10], -1.0f, 1e-4f);
    EXPECT_NEAR(first[0]->m_matrix[5], 1.0f, 1e-4f) << "no roll";
    EXPECT_EQ(first[0]->GetFactor(), 1.0f);

    boat.StartRace();  // a restart replaces the wakes instead of adding to them
    EXPECT_EQ(Live(kBcWakeEffect0).size(), 1u);
    EXPECT_EQ(Live(kBcWakeEffect1).size(), 1u);
}

TEST_F(MgBcBoatParticles, ARammedBoatHoldsFourHitParticlesAtItsOffsetsAndAFifthSpawnsNone) {
    bc_rider_test::RiderMotions motions;
    CMgBcBoatEnemy enemy;
    const float at[4] = {2.0f, 0.0f, 5.0f, 0.0f};
    enemy.SetPose(at, 0x4000);
    constexpr float kOffsets[5][4] = {{0, 0, -2, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {-1, 0, 3, 0}, {0, 0, 1, 0}};
    for (const auto& offset : kOffsets) enemy.OnRammed(false, offset);
    std::vector<const CPtcInstance*> hits = Live(kBcEnemyHitEffect);
    ASSERT_EQ(hits.size(), size_t(kBcHitEffectSlots));
    // Offsets in the boat's frame at heading +x: x runs to world -z, z to world +x.
    for (int i = 0; i < kBcHitEffectSlots; ++i) {
        const float want[3] = {at[0] + kOffsets[i][2], kOffsets[i][1], at[2] - kOffsets[i][0]};
        bool found = false;
        for (const CPtcInstance* h : hits)
            found = found || (std::fabs(h->m_matrix[12] - want[0]) < 1e-4f && std::fabs(h->m_matrix[13] - want[1]) < 1e-4f &&
                              std::fabs(h->m_matrix[14] - want[2]) < 1e-4f);
        EXPECT_TRUE(found) << "offset " << i;
    }
}

// A boat of the family spawning its own hit particles: the world point it is given back.
class HitBoat : public CMgBcBoatBase {
public:
    using CMgBcBoatBase::SpawnHitEffect;
};

TEST_F(MgBcBoatParticles, TheSpawnGivesTheOffsetsWorldPointOrThePositionWhenNothingIsSpawned) {
    HitBoat boat;
    const float at[4] = {-4.0f, 1.0f, 6.0f, 0.0f};
    boat.SetPose(at, 0);
    const float offset[4] = {0.5f, 0.25f, 2.0f, 0.0f};
    for (int i = 0; i < kBcHitEffectSlots + 1; ++i) {
        float world[4] = {};
        boat.SpawnHitEffect(kBcEnemyHitEffect, offset, world);
        const bool spawned = i < kBcHitEffectSlots;
        const float want[3] = {spawned ? -3.5f : -4.0f, spawned ? 1.25f : 1.0f, spawned ? 8.0f : 6.0f};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(world[k], want[k], 1e-5f) << i << " " << k;
    }
    EXPECT_EQ(Live(kBcEnemyHitEffect).size(), size_t(kBcHitEffectSlots));
    actions.DestroyAll();  // no particle manager
    float world[4] = {};
    HitBoat alone;
    alone.SetPose(at, 0);
    alone.SpawnHitEffect(kBcEnemyHitEffect, offset, world);
    EXPECT_FLOAT_EQ(world[0], -4.0f);
    EXPECT_FLOAT_EQ(world[2], 6.0f);
}

}  // namespace boat_base_presentation
}  // namespace

