#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_ground_dust.h"
#include "src/effect/effect_startup_data.h"
#include "src/effect/effect_waterface.h"
#include "src/fighter/name_key.h"
#include "src/scene/water.h"
#include "tests/support/ground_dust_skeleton_writer.h"
#include "tests/support/kctd_writer.h"

namespace {
namespace effect_waterface_model_test {

constexpr int kThigh = 0, kFoot = 1, kHips = 4;

// Splashes of a drawn model whose bone matrices the test poses; the stage water is at height 0.
class ModelSplashes : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        WaterState::SetWaterLevel(0.0f);
    }
    void TearDown() override {
        if (floorSet != ct::kInvalidHandle) ct::remove(floorSet);
        actions.DestroyAll();
        g_pActionManager = previous;
        WaterState::Reset();
    }
    // Every bone at the origin, 2 above the water.
    void Pose(const zelk_test::ground_dust_skeleton& s) {
        poses.assign(s.bones, {});
        for (uint32_t b = 0; b < s.bones; ++b) Place(b, 0.0f, 2.0f);
    }
    void Place(uint32_t bone, float x, float y) { poses[bone] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1}; }
    const float (*Poses() const)[16] { return reinterpret_cast<const float(*)[16]>(poses[0].data()); }
    // A floor at height -1 over [-10, 10]² of the given ground material.
    void LayFloor(uint32_t material) {
        zelk_test::KctdSet set = zelk_test::kctd_single_leaf(
            {{-10, -1, -10}, {-10, -1, 10}, {10, -1, -10}, {10, -1, 10}}, {{0, 1, 2}, {2, 1, 3}}, {});
        for (auto& t : set.triangles) t.attribute = material << 8;
        floorBlock = zelk_test::write_kctd(set);
        floorSet = ct::register_set(floorBlock.data(), uint32_t(floorBlock.size()));
        ASSERT_NE(floorSet, ct::kInvalidHandle);
    }
    // One frame: the owner hands over the pose, then the manager updates its generators.
    void Frame(EffectWaterfacePtcGenHumanDraw* g, bool enable = true) {
        UpdateWaterfacePtcGenHumanDraw(g, enable, Poses());
        EffectWaterfacePtcMngr::GetInstance()->IsActive();
    }

    CActionManager actions;
    CActionManager* previous = nullptr;
    std::vector<std::array<float, 16>> poses;
    std::vector<uint8_t> floorBlock;
    uint32_t floorSet = ct::kInvalidHandle;
};

TEST_F(ModelSplashes, CreationMapsTheBonesToTheMatricesAndMarksAbsentOnes) {
    struct Case {
        uint32_t bones;
        bool standard;
        int32_t missing;
        uint32_t boneMask;
    } const cases[] = {
        {52, true, -1, 4095},          // the standard skeleton: the shared table
        {12, false, -1, 4095},         // every bone, at places of its own
        {12, false, kFoot, 4095 & ~(1u << kFoot)},
        {52, true, kHips, 4095 & ~(1u << kHips)},
    };
    for (const Case& c : cases) {
        zelk_test::ground_dust_skeleton s(c.bones, c.standard, c.missing);
        Pose(s);
        EffectWaterfacePtcGenHumanDraw* g = CreateWaterfacePtcGenHumanDraw(s.model(), Poses());
        ASSERT_NE(g, nullptr) << c.bones << " " << c.missing;
        EXPECT_EQ(g->boneMask, c.boneMask);
        EXPECT_EQ(g->bones == kGroundDustStandardBones, c.standard && c.missing < 0);
        EXPECT_EQ(g->matrixCount, c.bones);
        EXPECT_FALSE(g->IsEnabled()) << "nothing splashes before the owner enables it";
        for (int i = 0; i < kSplashBones; ++i)
            EXPECT_EQ(g->matrixIndex[i], i == c.missing ? -1 : int32_t(s.index[i])) << i;
        EXPECT_FALSE(EffectWaterfacePtcMngr::GetInstance()->generators.empty());
        delete g;
    }
    EXPECT_TRUE(EffectWaterfacePtcMngr::GetInstance()->generators.empty()) << "deleting unlinks";
    zelk_test::ground_dust_skeleton s(52, true);
    Pose(s);
    EXPECT_EQ(CreateWaterfacePtcGenHumanDraw(nullptr, Poses()), nullptr);
    EXPECT_EQ(CreateWaterfacePtcGenHumanDraw(s.model(), nullptr), nullptr);
    zelk_test::ground_dust_skeleton unnamed(4, true);  // only the thigh: no segment has both its bones
    poses.assign(4, {});
    EXPECT_EQ(CreateWaterfacePtcGenHumanDraw(unnamed.model(), Poses()), nullptr);
}

// The generator looks its bones up by the start-up keys: a key changed there moves the bone it finds.
TEST_F(ModelSplashes, TheBonesAreFoundByTheStartupKeys) {
    uint8_t (*keys)[32] = WaterSurfaceParticleBoneKeys();
    uint8_t saved[32];
    std::memcpy(saved, keys[kFoot], sizeof saved);
    MakeNameKey(keys[kFoot], "kubi_n");  // the foot's slot now names the neck
    zelk_test::ground_dust_skeleton s(12, false);
    Pose(s);
    EffectWaterfacePtcGenHumanDraw* g = CreateWaterfacePtcGenHumanDraw(s.model(), Poses());
    std::memcpy(keys[kFoot], saved, sizeof saved);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->matrixIndex[kFoot], int32_t(s.index[5]));
    EXPECT_EQ(g->matrixIndex[5], int32_t(s.index[5]));
    delete g;
}

// The water under a point answers the start-up colour pair of the water ground kinds.
TEST_F(ModelSplashes, TheWaterUnderAPointAnswersTheStartupColours) {
    const struct Case {
        uint32_t material;
        bool water;
    } cases[] = {{16, true}, {27, true}, {3, false}};
    for (const Case& c : cases) {
        LayFloor(c.material);
        const float point[3] = {0.0f, 0.0f, 0.0f};
        const float (*colours)[4] = FindWaterKind(point, 0.0f);
        EXPECT_EQ(colours, c.water ? WaterSurfaceColours(int32_t(c.material)) : nullptr) << c.material;
        ct::remove(floorSet);
        floorSet = ct::kInvalidHandle;
    }
}

// The foot drops through the surface between two frames; whether it splashes depends on the ground under
// the hips: water ground splashes, ground that is no water material, or none within 100 below, does not.
TEST_F(ModelSplashes, AFootEnteringTheWaterSplashesOverWaterGround) {
    struct Case {
        int32_t material;  // -1: no floor
        bool splashes;
    } const cases[] = {{16, true}, {25, true}, {27, true}, {3, false}, {-1, false}};
    for (const Case& c : cases) {
        if (c.material >= 0) LayFloor(uint32_t(c.material));
        zelk_test::ground_dust_skeleton s(52, true);
        Pose(s);
        EffectWaterfacePtcGenHumanDraw* g = CreateWaterfacePtcGenHumanDraw(s.model(), Poses());
        ASSERT_NE(g, nullptr);
        EffectWaterfacePtcMngr* m = EffectWaterfacePtcMngr::GetInstance();
        for (int f = 0; f < 31; ++f) m->IsActive();  // forget earlier cases' splashes
        Place(s.index[kThigh], 0.0f, 1.0f);
        Place(s.index[kFoot], 0.0f, 0.5f);
        Place(s.index[kHips], 3.0f, 0.9f);
        Frame(g);  // primes
        EXPECT_EQ(g->primed, 1);
        float reference[4];
        g->GetReference(reference);
        EXPECT_FLOAT_EQ(reference[0], 3.0f) << "the hips' translation";
        EXPECT_FLOAT_EQ(reference[1], 0.9f);
        EXPECT_EQ(g->groundMaterial, c.material < 0 ? 0 : c.material);
        Place(s.index[kFoot], 2.0f, -0.5f);
        Frame(g);
        EXPECT_EQ(m->recentTotal > 0, c.splashes) << c.material;
        EXPECT_EQ(g->side[kFoot], 2);
        EXPECT_EQ(g->position[kFoot][0], 2.0f);
        delete g;
        if (floorSet != ct::kInvalidHandle) ct::remove(floorSet);
        floorSet = ct::kInvalidHandle;
    }
}

TEST_F(ModelSplashes, ADisabledModelDoesNotSplashAndStartsAfreshWhenEnabledAgain) {
    LayFloor(16);
    zelk_test::ground_dust_skeleton s(52, true);
    Pose(s);
    EffectWaterfacePtcGenHumanDraw* g = CreateWaterfacePtcGenHumanDraw(s.model(), Poses());
    ASSERT_NE(g, nullptr);
    EffectWaterfacePtcMngr* m = EffectWaterfacePtcMngr::GetInstance();
    for (int f = 0; f < 31; ++f) m->IsActive();
    Place(s.index[kFoot], 0.0f, 0.5f);
    Frame(g);
    Place(s.index[kFoot], 2.0f, -0.5f);
    Frame(g, false);
    EXPECT_EQ(g->primed, 0);
    EXPECT_EQ(m->recentTotal, 0u);
    // Enabled again under water: this frame only samples, so the stale frame above the water is not used.
    Frame(g);
    EXPECT_EQ(g->primed, 1);
    EXPECT_EQ(m->recentTotal, 0u);
    delete g;
}

// A bone the model lacks has no matrix: it is never sampled, even though the bone table holds 0 for it.
TEST_F(ModelSplashes, ABoneTheModelLacksIsNotSampled) {
    LayFloor(16);
    zelk_test::ground_dust_skeleton s(12, false, kFoot);
    Pose(s);
    Place(0, 0.0f, -3.0f);  // matrix 0, which an unmapped bone would read
    EffectWaterfacePtcGenHumanDraw* g = CreateWaterfacePtcGenHumanDraw(s.model(), Poses());
    ASSERT_NE(g, nullptr);
    Frame(g);
    Frame(g);
    EXPECT_EQ(g->side[kFoot], 0);
    EXPECT_EQ(g->position[kFoot][1], 0.0f);
    EXPECT_EQ(g->side[kThigh], 2) << "bone 0 itself lies at matrix 0";
    delete g;
}

}  // namespace effect_waterface_model_test
}  // namespace
