#include "src/effect/effect_glass_water.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/constant_groups.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/entity_glass_water.h"
#include "src/entity/entity.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/render_target/render_target.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"
#include "tests/support/glass_water_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "engine/gs/render_context.h"
#include "tests/src/reactive_object/robj_test_model.h"

namespace {
namespace effect_glass_water_test {

GlassWaterParam Param(const zelk_test::glass_water_record& r, bool bigEndian = false) {
    const std::vector<uint8_t> bytes = zelk_test::glass_water_param_bytes(r, bigEndian);
    GlassWaterParam p;
    EXPECT_TRUE(ReadGlassWaterParam(&p, bytes.data(), bytes.size(), bigEndian));
    return p;
}

TEST(GlassWaterParams, PresetsAndTheDefaultRecord) {
    struct Case {
        int32_t kind;
        float colour[3];
        float index;
        float second3;  // second colour alpha (word 33)
        float word36;
    };
    const Case cases[] = {
        {4, {0.9f, 0.8f, 0.65f}, 1.15f, 0.5f, 1.0f},  {0, {0.9f, 0.9f, 0.85f}, 1.07f, 1.0f, 1.0f},
        {8, {1.0f, 0.89f, 0.3f}, 1.03f, 1.0f, 1.0f},  {12, {0.9f, 0.8f, 0.7f}, 1.3f, 1.0f, 1.0f},
        // No row: the default record.
        {11, {0.9f, 0.8f, 0.7f}, 1.3f, 1.0f, 1.0f},   {13, {0.9f, 0.8f, 0.7f}, 1.3f, 1.0f, 1.0f},
        {-1, {0.9f, 0.8f, 0.7f}, 1.3f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        GlassWaterParam p;
        GetGlassWaterParam(&p, c.kind);
        EXPECT_EQ(p.Version(), 3) << c.kind;
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(p.F(1 + k), c.colour[k]) << c.kind;
        EXPECT_FLOAT_EQ(p.F(10), c.index) << c.kind;
        EXPECT_FLOAT_EQ(p.F(33), c.second3) << c.kind;
        EXPECT_FLOAT_EQ(p.F(36), c.word36) << c.kind;
        EXPECT_EQ(p.I(35), 0) << c.kind;
        EXPECT_EQ(p.I(22), 1) << c.kind;
        EXPECT_EQ(p.I(23), 1) << c.kind;
        EXPECT_FLOAT_EQ(p.F(5), 0.4f) << c.kind;
        EXPECT_FLOAT_EQ(p.F(6), -0.02f) << c.kind;
        EXPECT_FLOAT_EQ(p.F(25), -1.0f) << c.kind;
    }
    GlassWaterParam preset;
    GetGlassWaterParam(&preset, 4);
    EXPECT_FLOAT_EQ(preset.F(20), 12.0f) << "rows keep 12; the default record has 10";
    EXPECT_FLOAT_EQ(DefaultGlassWaterParam().F(20), 10.0f);
}

TEST(GlassWaterParams, OlderVersionsTakeTheWordsTheyLackFromTheDefault) {
    zelk_test::glass_water_record r;
    for (int i = 30; i <= 36; ++i) r.words[i] = 7.0f;  // marks what a version keeps
    struct Case {
        int32_t version;
        bool keeps30to33, keeps34, keeps35and36;
    };
    const Case cases[] = {{0, false, false, false}, {1, true, false, false}, {2, true, true, false},
                          {3, true, true, true},    {9, true, true, true}};
    const GlassWaterParam& d = DefaultGlassWaterParam();
    for (const Case& c : cases) {
        r.version = c.version;
        const GlassWaterParam p = Param(r);
        EXPECT_EQ(p.Version(), 3) << c.version;
        EXPECT_EQ(p.F(31), c.keeps30to33 ? 7.0f : d.F(31)) << c.version;
        EXPECT_EQ(p.I(34), c.keeps34 ? 7 : d.I(34)) << c.version;
        EXPECT_EQ(p.I(35), c.keeps35and36 ? 7 : d.I(35)) << c.version;
        EXPECT_EQ(p.F(36), c.keeps35and36 ? 7.0f : d.F(36)) << c.version;
    }
}

TEST(GlassWaterParams, BothByteOrdersReadAlikeAndShortRecordsAreRefused) {
    zelk_test::glass_water_record r;
    r.words[10] = 1.25f;
    r.words[22] = 2;
    const GlassWaterParam little = Param(r, false), big = Param(r, true);
    EXPECT_EQ(std::memcmp(&little, &big, sizeof little), 0);
    EXPECT_FLOAT_EQ(big.F(10), 1.25f);
    EXPECT_EQ(big.I(22), 2);
    const std::vector<uint8_t> bytes = zelk_test::glass_water_param_bytes(r, false);
    GlassWaterParam untouched;
    EXPECT_FALSE(ReadGlassWaterParam(&untouched, bytes.data(), bytes.size() - 1, false));
    EXPECT_FALSE(ReadGlassWaterParam(&untouched, nullptr, 200, false));
}

// A glass whose box stands on the floor: y from 0 to 1, 0.06 wide and deep. Water maps need the graphics
// layer.
class GlassWaterTest : public ::testing::Test {
protected:
    zelk_test::ScopedGraphics graphics;
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        model = vqd::cgs_model{};
        model.bounds[0][1] = 0.5f;
        model.bounds[1][0] = 0.03f;
        model.bounds[1][1] = 0.5f;
        model.bounds[1][2] = 0.03f;
        saved = g_Random15State;
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = previous;
        while (WaterMapRender* m = WaterMapRender::First()) delete m;
        g_Random15State = saved;
    }
    GlassWaterCreateArgs Args(float level, int32_t ring = 0) {
        GlassWaterCreateArgs a;
        a.SetDefaults();
        a.model = &model;
        a.param.SetF(5, level);
        a.param.SetI(23, ring);
        return a;
    }

    CActionManager actions;
    CActionManager* previous = nullptr;
    vqd::cgs_model model;
    uint32_t saved = 0;
};

TEST_F(GlassWaterTest, RestingLiquidKeepsItsBottomUnderTheAnchorAndItsSurfaceLevel) {
    struct Case {
        float level;
        float anchorY;  // the box centre, or the level height when that is higher
    };
    for (const Case& c : {Case{0.4f, 0.5f}, Case{0.8f, 0.8f}}) {
        EffectGlassWaterElem* l = CreateGlassWater(Args(c.level));
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(FindGlassWater(&model), l);
        float A[4];
        l->Anchor(A);
        EXPECT_FLOAT_EQ(A[1], c.anchorY) << c.level;
        l->slosh = 1.0f;
        for (int step = 0; step < 5; ++step) l->Simulate(1.0f);
        EXPECT_NEAR(l->bottom[0], 0.0f, 1e-6f);
        EXPECT_NEAR(l->bottom[1], 0.0f, 1e-5f) << "held on the box bottom under the anchor";
        EXPECT_NEAR(l->surfacePlane[1], -1.0f, 1e-6f) << "horizontal";
        EXPECT_NEAR(l->surfacePlane[3], c.level, 1e-5f) << "at (1 - L) yMin + L yMax";
        EXPECT_NEAR(l->slosh, std::pow(0.98f, 5.0f), 1e-5f);
        delete l;
    }
    EXPECT_EQ(FindGlassWater(&model), nullptr);
}

TEST_F(GlassWaterTest, TiltedGlassMovesTheBottomTowardsTheLowerSide) {
    EffectGlassWaterElem* l = CreateGlassWater(Args(0.4f));
    ASSERT_NE(l, nullptr);
    // Tilt about z by 0.3 rad: the glass's +x side goes down.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const float tilt[4][4] = {{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::memcpy(l->model, tilt, sizeof tilt);
    std::memcpy(l->previousModel, tilt, sizeof tilt);
    for (int step = 0; step < 60; ++step) l->Simulate(1.0f);
    EXPECT_GT(l->bottom[0], 0.0f);
    float A[4];
    l->Anchor(A);
    float n[3] = {l->bottom[0] - A[0], l->bottom[1] - A[1], l->bottom[2] - A[2]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(l->surfacePlane[k], n[k] / len, 1e-4f) << k;
    delete l;
}

TEST_F(GlassWaterTest, RingOfRadius003WithToleranceOneHas13Segments) {
    EffectGlassWaterElem* l = CreateGlassWater(Args(0.4f, 1));
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l->ringRadius, 0.03f * 0.98f, 1e-6f);
    EXPECT_EQ(RingSegmentCount(0.03f, 0.001f), 13);
    ASSERT_NE(l->ring, nullptr);
    EXPECT_EQ(l->ring->id.segments, uint32_t(RingSegmentCount(l->ringRadius, 0.001f)));
    // The ring lies on the top face: its third row is the up axis, its origin the top centre less 1 mm.
    EXPECT_NEAR(l->ringMatrix[2][1], 1.0f, 1e-6f);
    EXPECT_NEAR(l->ringMatrix[3][1], 1.0f - 0.001f, 1e-6f);
    delete l;
    // Zero radius or tolerance: no segments (and no division by zero).
    for (float r : {0.0f, -1.0f}) EXPECT_EQ(RingSegmentCount(r, 0.001f), 0);
    EXPECT_EQ(RingSegmentCount(0.03f, 0.0f), 0);
    EXPECT_LE(RingSegmentCount(1000.0f, 1e-6f), 4096);
    uint8_t vertex[28];
    std::memset(vertex, 0xAA, sizeof vertex);
    const float p[3] = {1.0f, 2.0f, 3.0f};
    ProjectionRingPNResource().WriteVertex(vertex, p);
    float back[3];
    std::memcpy(back, vertex, 12);
    EXPECT_EQ(back[2], 3.0f);
    EXPECT_EQ(vertex[12], 0x7F);
    EXPECT_EQ(vertex[13], 0xFE);
    EXPECT_EQ(vertex[14], 0x7F);
    EXPECT_EQ(vertex[16], 0xAA) << "the tangent is not written";
}

// Liquids of one segment count share one listed surface ring; it goes with the last of them.
TEST_F(GlassWaterTest, GlassesOfOneRingSizeShareOneListedRingThatTheLastOneFrees) {
    EffectGlassWaterElem* a = CreateGlassWater(Args(0.4f, 1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->ring, nullptr);
    const ProjectionRingResource::Id id{a->ring->id.segments, ProjectionRingPNResource::kFormat};
    EXPECT_EQ(ProjectionRingResource::Find(id), a->ring) << "the ring is listed under its segments and format";
    EXPECT_EQ(a->ring->references, 1u);
    ASSERT_NE(a->ring->vertices, nullptr);
    EXPECT_EQ(a->ring->vertices->count, id.segments + 2);
    EXPECT_EQ(a->ring->vertices->stride, ProjectionRingPNResource::kVertexBytes);
    EXPECT_EQ(a->ring->vertices->index_buffer, a->ring->indices);
    EXPECT_EQ(a->ring->indices->count, id.segments + 2);

    vqd::cgs_model other = model;  // the same glass elsewhere: the same ring
    EffectGlassWaterElem* b = CreateGlassWater([&] {
        GlassWaterCreateArgs args = Args(0.6f, 1);
        args.model = &other;
        return args;
    }());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ring, a->ring);
    EXPECT_EQ(a->ring->references, 2u);

    vqd::cgs_model wide = model;  // a glass ten times as wide needs more segments: a ring of its own
    wide.bounds[1][0] = wide.bounds[1][2] = 0.3f;
    EffectGlassWaterElem* c = CreateGlassWater([&] {
        GlassWaterCreateArgs args = Args(0.4f, 1);
        args.model = &wide;
        return args;
    }());
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->ring, nullptr);
    EXPECT_NE(c->ring, a->ring);
    EXPECT_GT(c->ring->id.segments, id.segments);

    ProjectionRingResource* shared = a->ring;
    delete a;
    EXPECT_EQ(ProjectionRingResource::Find(id), shared) << "still used by the second glass";
    EXPECT_EQ(shared->references, 1u);
    EXPECT_EQ(b->ring, shared);
    delete b;
    EXPECT_EQ(ProjectionRingResource::Find(id), nullptr) << "the last release frees it";
    const ProjectionRingResource::Id wideId{c->ring->id.segments, ProjectionRingPNResource::kFormat};
    EXPECT_EQ(ProjectionRingResource::Find(wideId), c->ring);
    delete c;
    EXPECT_EQ(ProjectionRingResource::Find(wideId), nullptr);
}

TEST_F(GlassWaterTest, ManagerGoingClearsTheHoldersLiquidsSoNoneIsFreedTwice) {
    Entity object;
    ASSERT_TRUE(AttachEntityGlassWater(&object, 4));
    EntityGlassWater* module = FindEntityGlassWater(&object);
    ASSERT_NE(module, nullptr);
    EffectGlassWaterHolder* holder = module->holder;
    ASSERT_NE(holder, nullptr);
    // The holder's liquid, as its update makes it once the object has a model.
    holder->liquid = CreateGlassWater(Args(0.4f));
    ASSERT_NE(holder->liquid, nullptr);
    holder->liquid->ownerSlot = &holder->liquid;
    EffectGlassWaterMngr* m = EffectGlassWaterMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    m->Release();
    EXPECT_EQ(EffectGlassWaterMngr::GetInstance(), nullptr);
    EXPECT_EQ(holder->liquid, nullptr);
    EXPECT_FALSE(holder->link.is_linked());
    RemoveEntityGlassWater(&object);  // deletes the holder: nothing left to free twice
    EXPECT_EQ(FindEntityGlassWater(&object), nullptr);
}

TEST_F(GlassWaterTest, TheHolderUpdateFollowsTheHeldObjectsModelAndVisibility) {
    robj_test::TestModel glass({"root"});
    reactive_object object;
    object.SetPositionRaw(EntityVec4{1.0f, 2.0f, 3.0f, 1.0f});
    ASSERT_TRUE(AttachEntityGlassWater(&object, 4));
    EffectGlassWaterHolder* holder = FindEntityGlassWater(&object)->holder;
    ASSERT_NE(holder, nullptr);
    EffectGlassWaterMngr* m = EffectGlassWaterMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    holder->SetLevel(0.6f);  // stored while there is no liquid, and kept as the level to restore
    m->RunPass(0);
    EXPECT_EQ(holder->liquid, nullptr) << "no model yet";

    object.CreateRenderFromModel(&glass.model);
    m->RunPass(0);
    EffectGlassWaterElem* liquid = holder->liquid;
    ASSERT_NE(liquid, nullptr);
    EXPECT_EQ(FindGlassWater(&glass.model), liquid);
    EXPECT_FLOAT_EQ(liquid->GetLevel(), 0.6f) << "made from the stored parameters";
    EXPECT_FLOAT_EQ(liquid->param.F(29), 1.0f) << "a held glass spills";
    EXPECT_EQ(liquid->enabled, 1u);
    EXPECT_FLOAT_EQ(liquid->model[3][0], 1.0f);
    EXPECT_FLOAT_EQ(liquid->model[3][1], 2.0f);
    EXPECT_FLOAT_EQ(liquid->model[3][2], 3.0f) << "follows the object's world matrix";
    m->RunPass(0);
    EXPECT_EQ(holder->liquid, liquid) << "made once";

    // Shown or hidden (entity flag bit 24), with and without the keep-level flag: a hidden glass that keeps
    // its level is refilled to the holder's level on every update; otherwise the level stays as spilled.
    struct Case {
        bool hidden;
        int32_t keep;
        uint32_t enabled;
        float level;
    };
    const uint32_t flags = object.GetFlags();
    for (const Case& c : {Case{true, 0, 0u, 0.1f}, Case{false, 1, 1u, 0.1f}, Case{true, 1, 0u, 0.6f}}) {
        object.SetFlags(c.hidden ? flags | (1u << 24) : flags & ~(1u << 24));
        SetEntityGlassWaterHold(&object, c.keep);
        for (int update = 0; update < 2; ++update) {
            liquid->SetLevel(0.1f);  // as a spill leaves it
            m->RunPass(0);
            EXPECT_EQ(liquid->enabled, c.enabled) << c.hidden << c.keep;
            EXPECT_FLOAT_EQ(liquid->GetLevel(), c.level) << c.hidden << c.keep << " update " << update;
        }
    }
    object.SetFlags(flags);

    // The model goes: so does the liquid; it comes back with the model.
    object.DestroyGeometries();
    m->RunPass(0);
    EXPECT_EQ(holder->liquid, nullptr);
    EXPECT_EQ(FindGlassWater(&glass.model), nullptr);
    object.CreateRenderFromModel(&glass.model);
    m->RunPass(0);
    EXPECT_NE(holder->liquid, nullptr);
    RemoveEntityGlassWater(&object);
    EXPECT_EQ(FindGlassWater(&glass.model), nullptr) << "the holder takes its liquid with it";
    object.ReleaseAttachments();
}

TEST_F(GlassWaterTest, ATiltedGlassSpillsOnlyWhileItsSurfaceStandsAboveTheRimAndNeverBelowEmpty) {
    // The glass (1 tall, 0.06 wide) tips over about z to the angle given during the first 60 frames of the
    // manager's simulation, then stays so; 600 frames in all.
    struct Case {
        float angle;
        float level;
        int32_t ring;
        float spill;
        const char* want;  // "kept", "falls" (then settles with the surface at the rim) or "empty"
    };
    const Case cases[] = {
        {0.0f, 0.9f, 1, 1.0f, "kept"},    // upright: the surface stays under the rim
        {1.2f, 0.5f, 1, 1.0f, "kept"},    // half full, well tilted: still under the rim
        {1.4f, 0.2f, 1, 1.0f, "kept"},    // low enough to stay in lying nearly flat
        {1.4f, 0.9f, 1, 1.0f, "falls"},
        {1.4f, 0.9f, 1, 0.0f, "kept"},    // no spill rate
        {1.4f, 0.9f, 0, 1.0f, "kept"},    // no rim ring
        {1.4f, 0.9f, 1, 1e6f, "empty"},   // a huge rate empties it, and no further
    };
    for (const Case& c : cases) {
        GlassWaterCreateArgs a = Args(c.level, c.ring);
        a.param.SetF(29, c.spill);
        EffectGlassWaterElem* l = CreateGlassWater(a);
        ASSERT_NE(l, nullptr);
        EffectGlassWaterMngr* m = EffectGlassWaterMngr::GetInstance();
        ASSERT_NE(m, nullptr);
        float settling = 0.0f;
        for (int step = 0; step < 600; ++step) {
            const float angle = c.angle * std::fmin(1.0f, float(step) / 60.0f);
            const float co = std::cos(angle), si = std::sin(angle);
            const float tilt[4][4] = {{co, -si, 0, 0}, {si, co, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
            std::memcpy(l->model, tilt, sizeof tilt);
            m->IsActive();
            ASSERT_GE(l->GetLevel(), 0.0f) << c.angle << " " << c.level << " step " << step;
            if (step == 539) settling = l->GetLevel();
        }
        const std::string want = c.want;
        const float level = l->GetLevel();
        if (want == "kept") {
            EXPECT_EQ(level, c.level) << c.angle << " " << c.level << " " << c.ring << " " << c.spill;
        }
        if (want == "falls") {
            EXPECT_LT(level, c.level - 0.05f) << c.angle << " " << c.level;
            EXPECT_GT(level, 0.5f) << "only what stood above the rim ran out";
            EXPECT_NEAR(level, settling, 1e-4f) << "the spill stops once the surface is down at the rim";
        }
        if (want == "empty") {
            EXPECT_EQ(level, 0.0f);
        }
        delete l;
    }
}

TEST_F(GlassWaterTest, ATimeStepOfZeroLeavesEveryLiquidAsItWas) {
    EffectGlassWaterElem* a = CreateGlassWater(Args(0.4f));
    EffectGlassWaterElem* b = CreateGlassWater(Args(0.9f, 1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EffectGlassWaterMngr* m = EffectGlassWaterMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    // The glasses were just moved and tilted: any step would move the liquids.
    for (EffectGlassWaterElem* l : {a, b}) {
        l->model[3][0] = 0.5f;
        l->model[0][1] = 0.3f;
        l->slosh = 1.0f;
        l->param.SetF(29, 1.0f);
    }
    struct Snapshot {
        float bottom[4], bottomVelocity[4], surfacePoint[4], surfaceVelocity[4], centre[4], plane[4];
        float previous[4][4];
        float slosh, level;
        explicit Snapshot(const EffectGlassWaterElem& l) {
            std::memcpy(bottom, l.bottom, sizeof bottom);
            std::memcpy(bottomVelocity, l.bottomVelocity, sizeof bottomVelocity);
            std::memcpy(surfacePoint, l.surfacePoint, sizeof surfacePoint);
            std::memcpy(surfaceVelocity, l.surfaceVelocity, sizeof surfaceVelocity);
            std::memcpy(centre, l.centre, sizeof centre);
            std::memcpy(plane, l.surfacePlane, sizeof plane);
            std::memcpy(previous, l.previousModel, sizeof previous);
            slosh = l.slosh;
            level = l.GetLevel();
        }
    };
    const Snapshot beforeA(*a), beforeB(*b);
    actions.m_groupScale[0] = 0.0f;
    actions.m_gameSpeed = 3;  // a multiple of nothing is still nothing
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(m->IsActive(), 1);
    EXPECT_EQ(std::memcmp(&beforeA, &static_cast<const Snapshot&>(Snapshot(*a)), sizeof beforeA), 0);
    EXPECT_EQ(std::memcmp(&beforeB, &static_cast<const Snapshot&>(Snapshot(*b)), sizeof beforeB), 0);
    // With time running again the same liquids do move.
    actions.m_groupScale[0] = 1.0f;
    actions.m_gameSpeed = 1;
    m->IsActive();
    const Snapshot afterA(*a);
    EXPECT_NE(std::memcmp(&beforeA, &afterA, sizeof beforeA), 0);
    delete a;
    delete b;
}

TEST_F(GlassWaterTest, ModuleOperationsReachTheHolder) {
    Entity object, other;
    // Without a module nothing happens and no random value is drawn.
    g_Random15State = 5;
    SetEntityGlassWaterRandomColor(&object);
    SetEntityGlassWaterParam(&object, 0.9f);
    EXPECT_EQ(g_Random15State, 5u);
    EXPECT_EQ(GetEntityGlassWaterParam(&object), 0.0f);
    ASSERT_TRUE(AttachEntityGlassWaterDefault(&object));
    SetEntityGlassWaterParam(&object, 0.6f);
    EXPECT_FLOAT_EQ(GetEntityGlassWaterParam(&object), 0.6f);
    SetEntityGlassWaterRandomColor(&object);
    EXPECT_NE(g_Random15State, 5u);
    const GlassWaterParam& p = FindEntityGlassWater(&object)->holder->stored;
    EXPECT_GE(p.F(1), 0.8f);
    EXPECT_LE(p.F(2), p.F(1));
    EXPECT_LE(p.F(3), p.F(2));
    EXPECT_FLOAT_EQ(p.F(29), 1.0f) << "held glasses spill";
    SetEntityGlassWaterHold(&object, 1);
    EXPECT_EQ(FindEntityGlassWater(&object)->holder->keepLevel, 1);
    // A second attach replaces the holder.
    ASSERT_TRUE(AttachEntityGlassWater(&object, 2));
    EXPECT_FLOAT_EQ(GetEntityGlassWaterParam(&object), 0.4f);
    uint8_t key[16];
    MakeUpperNameKey16("acqeb7008", key);
    EXPECT_TRUE(IsGlassWaterModel(key));
    MakeUpperNameKey16("ACQEB7009", key);
    EXPECT_FALSE(IsGlassWaterModel(key));
    RemoveEntityGlassWater(&object);
    RemoveEntityGlassWater(&other);
}

TEST_F(GlassWaterTest, OverriderSetsTheCubicLevelAndExactlyTheEndLevelAtTheEnd) {
    EffectGlassWaterElem* l = CreateGlassWater(Args(0.4f));
    ASSERT_NE(l, nullptr);
    std::vector<uint8_t> kind = zelk_test::glass_water_overrider_kind(99.0f, 0.2f, 0.7f, 0.01f, -0.02f);
    EffectCmnData element;
    element.start = 10.0f;
    element.end = 40.0f;
    element.kind = kind.data();
    element.kindSize = uint32_t(kind.size());
    EffectEventParams params;
    params.element = &element;
    params.ownerModel = &model;
    EffectGlassWaterOverriderEventPlayer player;
    ASSERT_TRUE(player.Begin(params));
    struct Case {
        float time;
        float level;
    };
    for (const Case& c : {Case{10.0f, 0.2f}, Case{40.0f, 0.7f}, Case{55.0f, 0.7f}}) {
        params.time = c.time;
        player.Update(params);
        EXPECT_FLOAT_EQ(l->GetLevel(), c.level) << c.time;
    }
    // In between: the cubic Hermite value, whose slope at the start is m0.
    const float near = player.LevelAt(10.001f, 10.0f, 40.0f);
    EXPECT_NEAR((near - 0.2f) / 0.001f, 0.01f, 1e-3f);
    // A record too short to hold the five floats reads nothing.
    kind.resize(20);
    element.kindSize = uint32_t(kind.size());
    float values[5];
    EXPECT_FALSE(ReadGlassWaterOverrider(values, kind.data(), kind.size()));
    delete l;
}

TEST_F(GlassWaterTest, EventPlayerDropsItsMapOnceAndCopiesAtMostTheLiquidsNodes) {
    WaterMapRender* map = CreateWaterMapRenderDefault();
    ASSERT_NE(map, nullptr);
    const int32_t before = map->RefCount();
    zelk_test::glass_water_record r;
    r.words[23] = 0;
    std::vector<uint8_t> kind = zelk_test::glass_water_event_kind(r);
    EffectCmnData element;
    element.kind = kind.data();
    element.kindSize = uint32_t(kind.size());
    float poses[3][16] = {};
    for (auto& m : poses) m[0] = m[5] = m[10] = m[15] = 1.0f;
    poses[0][13] = 2.0f;
    EffectEventParams params;
    params.element = &element;
    params.ownerModel = &model;
    {
        auto* player = new EffectGlassWaterEventPlayer;
        EXPECT_FALSE(player->Begin(params)) << "no node matrix: no liquid";
        params.ownerPose = &poses[0][0];
        params.ownerNodeCount = 1;
        ASSERT_TRUE(player->Begin(params));
        ASSERT_NE(player->liquid, nullptr);
        EXPECT_EQ(player->liquid->nodeCount, 1u);
        EXPECT_FLOAT_EQ(player->liquid->model[3][1], 2.0f);
        // The event now has three nodes; the liquid's array holds one.
        poses[0][13] = 3.0f;
        params.ownerNodeCount = 3;
        player->Update(params);
        EXPECT_FLOAT_EQ(player->liquid->nodes[0][3][1], 3.0f);
        player->End();
        EXPECT_EQ(player->liquid, nullptr);
        EXPECT_EQ(map->RefCount(), before);
        delete player;
    }
    EXPECT_EQ(map->RefCount(), before) << "the player's own reference goes once";
    // A short record begins nothing.
    kind.resize(100);
    element.kindSize = uint32_t(kind.size());
    EffectGlassWaterEventPlayer shortRecord;
    EXPECT_FALSE(shortRecord.Begin(params));
    map->Release();
}

TEST_F(GlassWaterTest, HundredByFiftyPixelsUseTheFirstWorkTargetLargeEnough) {
    ResetGlassWaterTargetSizes();
    const int32_t order[9] = {22, 17, 21, 16, 20, 15, 19, 14, 11};
    const int32_t g = PickGlassWaterTarget(100, 50);
    int32_t expected = 4;
    for (int32_t id : order)
        if (CRenderTarget::GetWidth(id) >= 100.0f && CRenderTarget::GetHeight(id) >= 50.0f) {
            expected = id;
            break;
        }
    EXPECT_EQ(g, expected);
    EXPECT_EQ(PickGlassWaterTarget(1 << 20, 1 << 20), 4) << "nothing large enough: the 3-D work target";
    // The back pass of a liquid covering 100 x 50 pixels stores the used corner of that target.
    EffectGlassWaterElem* l = CreateGlassWater(Args(0.4f));
    ASSERT_NE(l, nullptr);
    const int32_t current = CRenderTarget::GetCurrent();
    const float W = CRenderTarget::GetCurrentWidth(), H = CRenderTarget::GetCurrentHeight();
    ASSERT_GE(W, 100.0f);
    GlassWaterDrawContext dc;
    dc.rect.x0 = 0.0f;
    dc.rect.y0 = 0.0f;
    dc.rect.x1 = 100.0f / W;
    dc.rect.y1 = 50.0f / H;
    l->DrawBackPass(dc);
    CRenderTarget::Select(current);
    EXPECT_EQ(dc.work, g);
    if (g != 4) {
        EXPECT_FLOAT_EQ(dc.used[2], 100.0f / CRenderTarget::GetWidth(g));
        EXPECT_FLOAT_EQ(dc.used[3], 50.0f / CRenderTarget::GetHeight(g));
    }
    ResetGlassWaterTargetSizes();
    delete l;
}

TEST_F(GlassWaterTest, CompositeConstantsMapTheRectangleOntoTheUsedCornerAndCarryTheIndex) {
    EffectGlassWaterElem* l = CreateGlassWater(Args(0.4f));
    ASSERT_NE(l, nullptr);
    zelk_test::recording_context rec;
    GlassWaterDrawContext dc;
    dc.rect.x0 = 0.25f;
    dc.rect.y0 = 0.25f;
    dc.rect.x1 = 0.5f;
    dc.rect.y1 = 0.75f;
    dc.used[2] = 0.5f;
    dc.used[3] = 0.25f;
    l->SetCompositeConstants(dc);
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    ASSERT_NE(ctx, nullptr);
    const float* map = ctx->vs_registers[228].v;
    EXPECT_FLOAT_EQ(map[0], 1.0f);     // u / (2 (x1 - x0))
    EXPECT_FLOAT_EQ(map[1], -0.25f);   // -t / (2 (y1 - y0))
    EXPECT_FLOAT_EQ(map[2], 0.5f);     // -(2 x0 - 1) sx
    EXPECT_FLOAT_EQ(map[3], 0.125f);   // -(1 - 2 y0) sy
    // NDC x = 2 x0 - 1 lands on u = 0, and 2 x1 - 1 on u = 0.5.
    EXPECT_FLOAT_EQ(map[0] * (2.0f * 0.5f - 1.0f) + map[2], 0.5f);
    const float* refraction = ctx->vs_registers[229].v;
    EXPECT_FLOAT_EQ(refraction[0], 0.3f);
    EXPECT_FLOAT_EQ(refraction[1], 1.0f / 1.3f - 1.0f);
    EXPECT_FLOAT_EQ(refraction[2], std::sqrt(1.0f - 1.0f / (1.3f * 1.3f)));
    EXPECT_FLOAT_EQ(refraction[3], 12.0f) << "no slosh: word 17";
    EXPECT_EQ(std::memcmp(ctx->ps_registers[215].v, refraction, 16), 0);
    EXPECT_FLOAT_EQ(ctx->ps_registers[214].v[0], 0.9f);
    EXPECT_FLOAT_EQ(ctx->ps_registers[216].v[3], 1.0f) << "word 36";
    // An index below 1 has no critical angle: q = 1.
    l->param.SetF(10, 0.8f);
    l->SetCompositeConstants(dc);
    EXPECT_FLOAT_EQ(ctx->vs_registers[229].v[2], 1.0f);
    delete l;
}

// The surface ring is shaded from the backend's built-in texture (handle 1), not the default texture (handle 0)
// and not the glass's own first texture, which the meshes take in the same slot.
TEST_F(GlassWaterTest, TheCompositeRingBindsTheBuiltInTextureInSlotTwo) {
    EffectGlassWaterElem* l = CreateGlassWater(Args(0.4f, 1));
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->ring, nullptr);
    l->firstTexture = 6;  // the glass's texture: id 5
    zelk_test::recording_context rec;
    GlassWaterDrawContext dc;
    dc.rect.x1 = dc.rect.y1 = 0.5f;
    dc.used[2] = dc.used[3] = 0.5f;
    l->DrawCompositePass(dc);
    EXPECT_EQ(rec.context()->ps_textures[2], 1u) << "the ring, drawn last, leaves its texture bound";
    delete l;
}

// A glass of two nodes (the second 0.2 above the root) with a rigid mesh on the second node and then a
// skinned mesh whose palette names both nodes (drawn last, so its palette stays in the registers), drawn by the manager's pass: each node is posed through the model
// matrix, and the palette reaches the registers in the layout the shaders read (translation in the fourth
// column of each row).
TEST_F(GlassWaterTest, ThePassPosesEveryNodeAndUploadsThePaletteAsComputed) {
    robj_test::TestModel glass({"root", "cap"});
    glass.Place(1, 0.0f, 0.2f, 0.0f);
    glass.model.bounds[0][1] = 0.1f;
    glass.model.bounds[1][0] = glass.model.bounds[1][1] = glass.model.bounds[1][2] = 0.1f;
    vqd::cgs_vertex_buffer buffers[2] = {};
    buffers[0].format = kGlassWaterSkinnedFormat;
    buffers[1].format = 0x418E0FC03ull;
    vqd::cgs_vertex_buffer* table[2] = {&buffers[0], &buffers[1]};
    uint8_t remap[3] = {2, 0, 1};  // a count, then the palette's nodes
    vqd::cgs_model_mesh meshes[2] = {};
    meshes[0].vertex_buffer = 1;
    meshes[0].node = 1;
    meshes[0].index_count = 6;
    meshes[1].vertex_buffer = 0;
    meshes[1].index_count = 6;
    meshes[1].bone_remap = remap;
    glass.model.vertex_buffers = table;
    glass.model.vertex_buffer_count = 2;
    glass.model.meshes = meshes;
    glass.model.mesh_count = 2;
    glass.model.bone_remap = remap;
    glass.model.bone_remap_count = 3;
    glass.model.bone_remap_width = 1;

    GlassWaterCreateArgs a;
    a.SetDefaults();
    a.model = &glass.model;
    a.param.SetI(23, 0);  // no ring: the last world matrix set is the rigid mesh's
    a.world[3][2] = -5.0f;
    EffectGlassWaterElem* l = CreateGlassWater(a);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->waterMap, nullptr);
    l->waterMap->Render();
    ASSERT_NE(l->waterMap->Rendered(), 0);
    EffectGlassWaterMngr* m = EffectGlassWaterMngr::GetInstance();
    ASSERT_NE(m, nullptr);

    zelk_test::recording_context rec;
    vqd::render_context* ctx = rec.context();
    std::memset(&ctx->transform, 0, sizeof ctx->transform);
    for (int i = 0; i < 4; ++i) ctx->transform.view.m[i][i] = 1.0f;
    ctx->transform.projection.m[0][0] = ctx->transform.projection.m[1][1] = 1.0f;
    ctx->transform.projection.m[2][2] = -1.0f;
    ctx->transform.projection.m[2][3] = -1.0f;
    ctx->transform.projection.m[3][2] = -0.1f;
    vqd::gs_model_draw_record& record = vqd::gs_thread_draw_record();
    record = vqd::gs_model_draw_record{};
    m->RunPass(7);

    EXPECT_EQ(record.draws, 4u) << "both meshes in the back pass and the composite pass";
    EXPECT_EQ(record.palette_uploads, 2u);
    ASSERT_EQ(record.last_palette_count, 2u);
    // Palette entries 0 and 1 are the root at (0, 0, -5) and node 1 at (0, 0.2, -5): three rows each whose
    // fourth column is the translation.
    const float (*root)[4] = reinterpret_cast<const float(*)[4]>(&ctx->vs_registers[vqd::kPaletteFirstRegister]);
    EXPECT_FLOAT_EQ(root[1][3], 0.0f);
    EXPECT_FLOAT_EQ(root[2][3], -5.0f);
    const float (*rows)[4] = root + 3;
    EXPECT_FLOAT_EQ(rows[0][0], 1.0f);
    EXPECT_FLOAT_EQ(rows[0][3], 0.0f);
    EXPECT_FLOAT_EQ(rows[1][3], 0.2f);
    EXPECT_FLOAT_EQ(rows[2][3], -5.0f);
    // The rigid mesh takes node 1's matrix, not the model matrix.
    EXPECT_FLOAT_EQ(record.last_world[13], 0.2f);
    EXPECT_FLOAT_EQ(record.last_world[14], -5.0f);
    delete l;
}

}  // namespace effect_glass_water_test
}  // namespace
