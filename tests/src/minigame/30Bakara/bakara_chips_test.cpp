// The chips laid on the baccarat bet spots: the breakdown into stacks, the pool's records and the chips drawn
// through the stage-part draw steps.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/minigame/30Bakara/chip_pool.h"
#include "src/mission/mt_random.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/recording_context.h"

namespace {

using namespace mng_bakara;

// A chip mesh of one part that records where each of its draws was placed.
class ChipTestMesh final : public IStagePartMesh {
public:
    // The id is matched by ChipLookUp, so it must be one of the ids the code under test asks for.
    explicit ChipTestMesh(uint16_t meshId) : id(meshId) {}
    uint32_t AttributeWord() const override { return 0x11; }
    uint32_t PartCount() const override { return 1; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0x11; }
    // Each call stores a copy of the world matrix current at that moment, so draws holds one entry
    // per chip, in drawing order. The context is dereferenced unchecked, so tests that draw create
    // a recording_context first.
    void DrawPartItems(uint32_t) override {
        const vqd::render_context* c = vqd::gs_current_render_context();
        draws.push_back(c->transform.world);
    }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = half[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    uint16_t id;
    std::vector<vqd::matrix4> draws;
};

// Non-owning pointers into the fixture's meshes. The list is global because ChipLookUp is a plain
// function with no access to the fixture.
std::vector<ChipTestMesh*> g_chipMeshes;

// Searches by id alone and ignores the stage and the area. An id not in the list gives nullptr,
// which is how a test simulates a missing mesh.
IStagePartMesh* ChipLookUp(CActionStage*, uint16_t id, stage::CStageArea*) {
    for (ChipTestMesh* m : g_chipMeshes)
        if (m->id == id) return m;
    return nullptr;
}

// Stands in for the stage's mesh lookup and the global random generator during each test. Both
// globals are restored in TearDown, before the members they point to are destroyed.
class BakaraChips : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint16_t id : kChipMeshIds) meshes.emplace_back(id);
        // Addresses are taken only after every mesh has been added, because a growing vector may
        // move its elements and leave earlier pointers dangling.
        for (ChipTestMesh& m : meshes) g_chipMeshes.push_back(&m);
        previous = SetStageMeshLookup(&ChipLookUp);
        savedRandom = g_pMtRandom;
        g_pMtRandom = &random;
    }
    void TearDown() override {
        g_pMtRandom = savedRandom;
        SetStageMeshLookup(previous);
        g_chipMeshes.clear();
    }
    // The index is the denomination index, as meshes follows the order of kChipMeshIds: 3 is the
    // 100 chip, 4 the 500 and 5 the 1,000.
    ChipTestMesh& Mesh(int32_t denomination) { return meshes[size_t(denomination)]; }

    std::vector<ChipTestMesh> meshes;
    StageMeshLookup previous = nullptr;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
};

using Stacks = std::vector<std::pair<int32_t, int32_t>>;  // denomination index, chips

// Reads just the first stackCount slots, so anything in a later slot has to be checked separately.
Stacks StacksOf(const CChipStack& s) {
    Stacks out;
    for (int32_t k = 0; k < s.stackCount; ++k) out.push_back({s.stacks[k].denomination, s.stacks[k].count});
    return out;
}

TEST_F(BakaraChips, AmountsBreakDownLargestChipsFirstAtMostTenAStackAndThreeStacks) {
    // For example, 9,900 becomes nine 1,000s, one 500 and four 100s, while 23,000 needs three
    // stacks of the same chip, holding 10, 10 and 3.
    const struct {
        int32_t amount;
        Stacks stacks;
    } cases[] = {
        {10000, {{5, 10}}},
        {1100, {{5, 1}, {3, 1}}},
        {9900, {{5, 9}, {4, 1}, {3, 4}}},
        {100, {{3, 1}}},
        {0, {}},
        // Beyond what a bet can be: only the layout's three places are laid, never a fourth.
        {137, {{3, 1}, {2, 1}, {1, 2}}},
        {23000, {{5, 10}, {5, 10}, {5, 3}}},
    };
    const float base[4] = {0.5f, 0.1f, -0.2f, 1.0f};
    for (const auto& c : cases) {
        CChipStack s;
        s.Build(base, c.amount, 0.0f, 0);
        EXPECT_EQ(StacksOf(s), c.stacks) << c.amount;
        // StacksOf would not show a fourth slot that had been filled but not counted, so its
        // denomination is tested directly.
        EXPECT_EQ(s.stacks[3].denomination, kChipNoDenomination) << c.amount;
    }
}

// The stacks stand at the front row's places 1-3 around the spot, the whole layout turned by the angle.
TEST_F(BakaraChips, StacksStandAtTheFrontRowPlacesTurnedWithTheLayout) {
    const float base[4] = {1.0f, 0.5f, 2.0f, 1.0f};
    // Unturned, place 1 lies at (-0.05, -0.025) from the base in x and z. A 90 degree turn maps
    // (x, z) to (z, -x), giving (-0.025, 0.05) and so the position (0.975, 2.05).
    const struct {
        float angle;
        float x[3], z[3];
    } cases[] = {
        {0.0f, {0.95f, 1.0f, 1.05f}, {1.975f, 1.975f, 1.975f}},
        {90.0f, {0.975f, 0.975f, 0.975f}, {2.05f, 2.0f, 1.95f}},
    };
    for (const auto& c : cases) {
        CChipStack s;
        s.Build(base, 1600, c.angle, 0);  // 1,000, 500, 100
        ASSERT_EQ(s.stackCount, 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(s.stacks[k].position[0], c.x[k], 1e-5f) << c.angle << " " << k;
            EXPECT_FLOAT_EQ(s.stacks[k].position[1], 0.5f);
            EXPECT_NEAR(s.stacks[k].position[2], c.z[k], 1e-5f) << c.angle << " " << k;
        }
    }
}

TEST_F(BakaraChips, WithoutJitterEveryChipLiesStraightAboveTheLastOneUnturned) {
    CChipPool pool;
    ASSERT_EQ(pool.Setup(), 1);
    ChipStackRecord* r = pool.Acquire();
    ASSERT_NE(r, nullptr);
    const float base[4] = {0.0f, 0.2f, 0.0f, 1.0f};
    r->Build(base, 1300, 0.0f, 0);  // one 1,000 and three 100s
    vqd::render_context* ctx = nullptr;
    zelk_test::recording_context rec;
    ctx = rec.context();
    ASSERT_NE(ctx, nullptr);
    pool.DrawAll();
    ASSERT_EQ(Mesh(5).draws.size(), 1u);
    ASSERT_EQ(Mesh(3).draws.size(), 3u);
    for (size_t j = 0; j < 3; ++j) {
        // Row 3 of the matrix holds the translation. The 100s are the second stack, so they stand
        // at the middle place, with x 0 and z -0.025, and each chip lies 0.004 higher: 0.2, 0.204,
        // 0.208.
        const vqd::matrix4& m = Mesh(3).draws[j];
        EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
        EXPECT_NEAR(m.m[0][2], 0.0f, 1e-7f);
        EXPECT_FLOAT_EQ(m.m[3][0], 0.0f);
        EXPECT_NEAR(m.m[3][1], 0.2f + 0.004f * float(j), 1e-6f) << j;
        EXPECT_FLOAT_EQ(m.m[3][2], -0.025f);
    }
    for (int32_t d : {0, 1, 2, 4}) EXPECT_TRUE(Mesh(d).draws.empty()) << d;
}

// With jitter each chip is shifted at most 0.002 against the one below, x to the left on even chips and z
// back on odd ones, and turned by a whole number of degrees below 360.
TEST_F(BakaraChips, JitteredChipsShiftLittleAndAlternately) {
    CChipStack s;
    const float base[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // 10,000 makes a single full stack of ten 1,000s, so all ten offsets and turns checked below
    // belong to laid chips.
    s.Build(base, 10000, 0.0f, 1);
    ASSERT_EQ(s.stackCount, 1);
    bool anyTurned = false;
    for (int32_t j = 0; j < 10; ++j) {
        const ChipStackSlot& slot = s.stacks[0];
        EXPECT_LE(std::fabs(slot.offsetX[j]), 0.002f);
        EXPECT_LE(std::fabs(slot.offsetZ[j]), 0.002f);
        // Even chips need x at or below 0 and z at or above 0; odd chips need the reverse. A shift
        // of exactly 0 passes either way.
        EXPECT_LE(j % 2 == 0 ? slot.offsetX[j] : slot.offsetZ[j], 0.0f) << j;
        EXPECT_GE(j % 2 == 0 ? slot.offsetZ[j] : slot.offsetX[j], 0.0f) << j;
        EXPECT_EQ(slot.turn[j], std::floor(slot.turn[j]));
        EXPECT_LT(slot.turn[j], 360.0f);
        // Turns that were all 0 would pass the checks above, so at least one chip must really be
        // turned.
        anyTurned = anyTurned || slot.turn[j] != 0.0f;
    }
    EXPECT_TRUE(anyTurned);
}

TEST_F(BakaraChips, TheFiftyFirstRecordIsNoneAndAnEmptyRecordDrawsNothing) {
    CChipPool pool;
    ASSERT_EQ(pool.Setup(), 1);
    EXPECT_EQ(pool.Setup(), 1) << "set up once";
    std::vector<ChipStackRecord*> got;
    for (int i = 0; i < 50; ++i) got.push_back(pool.Acquire());
    for (int i = 0; i < 50; ++i) {
        ASSERT_NE(got[size_t(i)], nullptr) << i;
        if (i > 0) { EXPECT_NE(got[size_t(i)], got[size_t(i - 1)]); }
    }
    EXPECT_EQ(pool.Acquire(), nullptr);
    zelk_test::recording_context rec;
    // All fifty records are taken but none has been built, so there are no stacks to draw.
    pool.DrawAll();
    for (ChipTestMesh& m : meshes) EXPECT_TRUE(m.draws.empty());
}

TEST_F(BakaraChips, AMissingChipMeshStopsTheRecordsDrawingAndClearEmptiesIt) {
    // Only the lookup entry goes. The mesh object stays in meshes, so the indices passed to Mesh
    // do not shift.
    g_chipMeshes.erase(g_chipMeshes.begin() + 4);  // no 500 chip
    CChipPool pool;
    ASSERT_EQ(pool.Setup(), 1);
    ChipStackRecord* r = pool.Acquire();
    const float base[4] = {};
    // 1,600 is laid as 1,000, 500 and 100, which puts the missing mesh in the middle stack.
    r->Build(base, 1600, 0.0f, 0);
    zelk_test::recording_context rec;
    pool.DrawAll();
    EXPECT_EQ(Mesh(5).draws.size(), 1u);
    EXPECT_TRUE(Mesh(3).draws.empty()) << "the stack after the missing mesh is not drawn";
    r->Clear();
    EXPECT_EQ(r->stackCount, 0);
    EXPECT_EQ(r->Amount(), 0);
    pool.DrawAll();
    // Recorded draws accumulate across DrawAll calls, so a count still at 1 shows that the cleared
    // record added nothing.
    EXPECT_EQ(Mesh(5).draws.size(), 1u);
    pool.Release();
    EXPECT_EQ(g_bakaraChipMeshes[5], nullptr);
}

}  // namespace
