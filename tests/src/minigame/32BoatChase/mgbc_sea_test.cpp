#include "src/minigame/32BoatChase/mgbc_sea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/half_float.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/material_state.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/render_target/render_target.h"
#include "src/shader_set/shader_set.h"
#include "src/minigame/32BoatChase/mgbc_boat_base.h"
#include "src/mission/mission_flags.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {

// A sea with trail rings on the plane y = 0, rings dropped by distance (no event mission), the shared
// generator at a known state.
class TrailSea : public ::testing::Test {
protected:
    void SetUp() override {
        savedAttributes_ = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        savedRandom_ = g_Random15State;
        g_Random15State = 0;
    }
    void TearDown() override {
        MissionAttributeStandIn = savedAttributes_;
        g_Random15State = savedRandom_;
    }
    // Moves a fresh emitter (accumulator 0, last point the origin) along x through the points; the rings
    // the sea holds after each move.
    std::vector<uint32_t> RingsAlong(const std::vector<float>& xs) {
        BcSeaTrail trail;
        std::vector<uint32_t> counts;
        for (float x : xs) {
            const float p[4] = {x, 0.0f, 0.0f, 1.0f};
            MGBCSea::EmitTrail(&trail, p);
            counts.push_back(sea.RingCount());
        }
        sea.RemoveRingsOf(trail.id);
        return counts;
    }
    MGBCSea sea;
    uint32_t savedAttributes_ = 0;
    uint32_t savedRandom_ = 0;
};

TEST_F(TrailSea, ARingIsDroppedEverySixTenthsOfAUnitOfTravel) {
    struct Case {
        std::vector<float> xs;
        std::vector<uint32_t> want;
    };
    const Case kCases[] = {
        {{0.6f}, {1}},
        {{0.5999f}, {0}},
        {{0.3f, 0.6f}, {0, 1}},  // two steps of exactly 0.3 from an empty accumulator
        {{0.3f, 0.6f, 0.9f, 1.2f}, {0, 1, 1, 2}},
        {{5.0f}, {1}},  // a long step drops one ring, not several
    };
    for (const Case& c : kCases) EXPECT_EQ(RingsAlong(c.xs), c.want) << c.xs.size() << " " << c.xs.back();
}

TEST_F(TrailSea, AnEventMissionDropsARingOnEveryMove) {
    MissionAttributeStandIn = 1u << 29;
    EXPECT_EQ(RingsAlong({0.0f, 0.01f, 0.02f}), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(TrailSea, PointsArePutOnTheSeaPlaneAndTheRingStartsAtTheStepLength) {
    sea.m_plane[3] = -2.0f;  // the plane y = 2
    BcSeaTrail trail;
    const float start[4] = {0.0f, 7.0f, 0.0f, 1.0f};
    MGBCSea::InitTrail(&trail, start);
    EXPECT_FLOAT_EQ(trail.lastPoint[1], 2.0f);
    EXPECT_EQ(sea.RingCount(), 0u) << "putting an emitter drops nothing";
    const float to[4] = {0.0f, -3.0f, 1.0f, 1.0f};
    MGBCSea::EmitTrail(&trail, to);
    ASSERT_EQ(sea.RingCount(), 1u);
    const BcTrailRing* ring = sea.FirstRing();
    EXPECT_EQ(ring->owner, trail.id);
    EXPECT_FLOAT_EQ(ring->position[1], 2.0f);
    EXPECT_FLOAT_EQ(ring->position[2], 1.0f);
    EXPECT_FLOAT_EQ(ring->size, 1.0f);
    EXPECT_FLOAT_EQ(ring->alpha, 1.0f);
    EXPECT_FLOAT_EQ(ring->angle, 0.0f);
    EXPECT_GT(ring->life, 0.0f);
    EXPECT_LE(ring->life, kBcRingMaxLife);
}

TEST(TrailWithoutSea, TheEmitterStillAdvancesButNothingIsProjectedOrDropped) {
    ASSERT_EQ(MGBCSea::Get(), nullptr);
    const uint32_t saved = MissionAttributeStandIn;
    MissionAttributeStandIn = 0;
    BcSeaTrail trail;
    trail.accumulator = 0.9f;
    const float p[4] = {0.0f, 5.0f, 0.1f, 1.0f};
    MGBCSea::EmitTrail(&trail, p);
    EXPECT_FLOAT_EQ(trail.lastPoint[1], 5.0f) << "not projected";
    EXPECT_FLOAT_EQ(trail.lastPoint[2], 0.1f);
    EXPECT_FLOAT_EQ(trail.accumulator, 0.0f) << "the ring's distance is spent all the same";
    MGBCSea::RemoveTrailRings(&trail);  // nothing to remove
    MissionAttributeStandIn = saved;
}

TEST_F(TrailSea, ARingBornWithLifeZeroIsFreedAtItsFirstUpdate) {
    BcSeaTrail trail;
    g_Random15State = 32381;  // the next draw is 0: the ring's life
    const float p[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    MGBCSea::EmitTrail(&trail, p);
    ASSERT_EQ(sea.RingCount(), 1u);
    EXPECT_FLOAT_EQ(sea.FirstRing()->life, 0.0f);
    sea.UpdateRings(1.0f);
    EXPECT_EQ(sea.RingCount(), 0u);
}

TEST_F(TrailSea, RingsGrowTurnAndFadeWithTheirLifeThroughTheSeasUpdate) {
    BcTrailSpawn spawn;
    spawn.owner = 7;
    spawn.life = 4.0f;
    spawn.step = 0.5f;
    spawn.displacement[2] = 0.5f;
    ASSERT_NE(sea.NewRing(spawn), nullptr);
    sea.Update();  // no action manager: a step of one frame
    const BcTrailRing* ring = sea.FirstRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(ring->life, 3.0f);
    EXPECT_FLOAT_EQ(ring->alpha, 0.75f);
    EXPECT_FLOAT_EQ(ring->size, 0.5f + kBcRingGrowth);
    EXPECT_FLOAT_EQ(ring->angle, kBcRingTurn);
    for (int i = 0; i < 2; ++i) sea.Update();
    EXPECT_FLOAT_EQ(sea.FirstRing()->alpha, 0.25f);
    sea.Update();
    EXPECT_EQ(sea.RingCount(), 0u);
}

TEST_F(TrailSea, RemovingOneOwnersRingsKeepsTheOthersInTheirOrder) {
    for (uint32_t owner : {1u, 2u, 1u, 3u, 1u}) {
        BcTrailSpawn spawn;
        spawn.owner = owner;
        spawn.life = float(10 * owner);
        ASSERT_NE(sea.NewRing(spawn), nullptr);
    }
    sea.RemoveRingsOf(1);
    std::vector<uint32_t> owners;
    for (const BcTrailRing* r = sea.FirstRing(); r != nullptr; r = r->next) owners.push_back(r->owner);
    EXPECT_EQ(owners, (std::vector<uint32_t>{3, 2})) << "the newest first";
    sea.RemoveRingsOf(9);
    EXPECT_EQ(sea.RingCount(), 2u);
    sea.ClearRings();
    EXPECT_EQ(sea.FirstRing(), nullptr);
}

TEST_F(TrailSea, TheCornersStretchAlongTheMoveAndShrinkWithItsLength) {
    struct Case {
        float dx, dz;
    };
    constexpr Case kCases[] = {{0.0f, 0.1f}, {0.3f, 0.0f}, {-0.2f, -0.2f}};
    for (const Case& c : kCases) {
        g_Random15State = 0;
        BcTrailSpawn spawn;
        spawn.displacement[0] = c.dx;
        spawn.displacement[2] = c.dz;
        BcTrailRing ring;
        MGBCSea::InitRing(&ring, spawn);
        // The shape is symmetric about its centre: opposite corners are negatives of each other.
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(ring.corners[2 * k], -ring.corners[2 * (k + 2)], 1e-6f) << c.dx << " " << c.dz;
            EXPECT_NEAR(ring.corners[2 * k + 1], -ring.corners[2 * (k + 2) + 1], 1e-6f) << c.dx << " " << c.dz;
        }
        // f = 127 / 32767 x 3.9 + 0.1 across the move, l = (f / 15) / (|d| + 1/15) along it.
        const float f = 127.0f / 32767.0f * 3.9f + 0.1f;
        const float len = std::sqrt(c.dx * c.dx + c.dz * c.dz);
        const float l = f * kBcRingGrowth / (len + kBcRingGrowth);
        const float x = ring.corners[2] - ring.corners[0], z = ring.corners[3] - ring.corners[1];
        const float y = ring.corners[6] - ring.corners[0], w = ring.corners[7] - ring.corners[1];
        // The two half-edges are (f across, l along) turned together, so their squares add up to f^2 + l^2.
        EXPECT_NEAR((x * x + z * z + y * y + w * w) / 4.0f, f * f + l * l, 1e-6f) << c.dx << " " << c.dz;
    }
}

TEST_F(TrailSea, TheCornersOfAMoveAlongZAndOfOneAlongX) {
    // f across the move from the generator's next value (127), l along it shrinking with the move's length.
    const float f = 127.0f / 32767.0f * 3.9f + 0.1f;
    const auto along = [f](float len) { return f * kBcRingGrowth / (len + kBcRingGrowth); };
    struct Case {
        float dx, dz;
        float corners[8];
    };
    const float lz = along(0.1f), lx = along(0.3f);
    const Case kCases[] = {
        // theta 0: the quad corners scaled by (f, l).
        {0.0f, 0.1f, {-f, -lz, f, -lz, f, lz, -f, lz}},
        // theta a quarter turn: x and z trade places, l across and f along.
        {0.3f, 0.0f, {-lx, -f, lx, -f, lx, f, -lx, f}},
    };
    for (const Case& c : kCases) {
        g_Random15State = 0;
        BcTrailSpawn spawn;
        spawn.displacement[0] = c.dx;
        spawn.displacement[2] = c.dz;
        BcTrailRing ring;
        MGBCSea::InitRing(&ring, spawn);
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(ring.corners[k], c.corners[k], 1e-4f) << c.dx << " " << c.dz << " " << k;
    }
}

// A water map standing in for the procedural one: its texture, rendered or not yet.
class StandInWaterMap : public WaterMapRender {
public:
    StandInWaterMap(int32_t texture, bool rendered) {
        m_mapTexture = texture;
        m_rendered = rendered ? 1 : 0;
    }
};

// The rings as the quad recorder sees them.
class TrailSeaDraw : public TrailSea {
protected:
    // The sea's water map, whose texture the rings are drawn with once it has been rendered.
    void UseWaterMap(int32_t texture, bool rendered = true) {
        if (sea.m_waterMap != nullptr) sea.m_waterMap->Release();
        sea.m_waterMap = new StandInWaterMap(texture, rendered);
    }
    void AddRings(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            BcTrailSpawn spawn;
            spawn.owner = 1;
            spawn.life = 100.0f;
            spawn.step = 0.25f;
            spawn.position[0] = float(i);
            ASSERT_NE(sea.NewRing(spawn), nullptr);
        }
    }
    std::vector<uint32_t> Batches() {
        std::vector<uint32_t> counts;
        for (const zelk_test::recorded_draw& d : context->draws()) {
            EXPECT_EQ(d.stride, kBcRingVertexBytes);
            counts.push_back(d.count);
        }
        return counts;
    }
    std::unique_ptr<zelk_test::recording_context> context = std::make_unique<zelk_test::recording_context>();
};

TEST_F(TrailSeaDraw, RingsAreDrawnInBatchesOf219WithTheRemainderLast) {
    struct Case {
        uint32_t rings;
        std::vector<uint32_t> batches;
    };
    const Case kCases[] = {{1, {4}}, {219, {876}}, {220, {876, 4}}, {439, {876, 876, 4}}};
    UseWaterMap(5);
    for (const Case& c : kCases) {
        sea.ClearRings();
        AddRings(c.rings);
        context->clear();
        sea.DrawRings();
        EXPECT_EQ(Batches(), c.batches) << c.rings;
    }
    EXPECT_EQ(vqd::gs_texture_unit(0), 5);
}

TEST_F(TrailSeaDraw, NothingIsDrawnWithoutARingTextureOrWithoutRings) {
    UseWaterMap(5);
    sea.DrawRings();
    EXPECT_TRUE(context->draws().empty());
    AddRings(3);
    UseWaterMap(5, false);  // the map has not been rendered yet
    sea.DrawRings();
    EXPECT_TRUE(context->draws().empty());
    if (sea.m_waterMap != nullptr) sea.m_waterMap->Release();
    sea.m_waterMap = nullptr;
    sea.DrawRings();
    EXPECT_TRUE(context->draws().empty());
}

TEST_F(TrailSeaDraw, EachRingIsAQuadAroundItsCentreWithAlphaShadeCornersAndSigns) {
    UseWaterMap(2);
    AddRings(1);
    const BcTrailRing* ring = sea.FirstRing();
    sea.UpdateRings(15.0f);  // angle pi / 2: full shade; alpha 85 / 100
    sea.DrawRings();
    const std::vector<zelk_test::recorded_draw> draws = context->draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4 * sizeof(BcRingVertex));
    BcRingVertex v[4];
    std::memcpy(v, draws[0].vertices.data(), sizeof v);
    const float size = ring->size;
    constexpr float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k].position[0], kSigns[k][0] * size) << k;
        EXPECT_FLOAT_EQ(v[k].position[1], 0.0f) << k;
        EXPECT_FLOAT_EQ(v[k].position[2], kSigns[k][1] * size) << k;
        EXPECT_EQ(v[k].colour & 0xFFu, uint32_t(uint8_t(ring->alpha * 255.0f))) << k;
        EXPECT_EQ((v[k].colour >> 8) & 0xFFu, 255u) << k;  // (sin + 1) / 2 at a quarter turn
        EXPECT_EQ(v[k].colour >> 16, 0u) << k;
        EXPECT_EQ(v[k].corner[0], vqd::float_to_half(ring->corners[2 * k])) << k;
        EXPECT_EQ(v[k].corner[1], vqd::float_to_half(ring->corners[2 * k + 1])) << k;
        EXPECT_EQ(v[k].uv[0], vqd::float_to_half(kSigns[k][0])) << k;
        EXPECT_EQ(v[k].uv[1], vqd::float_to_half(kSigns[k][1])) << k;
    }
}

// A bare boat on the sea: its step moves its two trails with the hull, and the race's end takes their rings.
class SeaBoat : public CMgBcBoatBase {};

TEST_F(TrailSea, ABoatsStepLeavesTwoTrailsAndItsRaceEndTakesTheirRings) {
    SeaBoat boat;
    const float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    boat.SetPose(at, 0);
    boat.Step();
    const uint32_t before = sea.RingCount();
    for (int i = 0; i < 4; ++i) {
        boat.m_position[2] += 1.0f;
        boat.Step();
    }
    EXPECT_GE(sea.RingCount(), before + 8);
    const uint32_t owners[2] = {boat.m_seaTrails[0].id, boat.m_seaTrails[1].id};
    for (const BcTrailRing* r = sea.FirstRing(); r != nullptr; r = r->next)
        EXPECT_TRUE(r->owner == owners[0] || r->owner == owners[1]);
    boat.OnRaceEnd(true);
    EXPECT_EQ(sea.RingCount(), 0u);
}

// The sea as the stages make it, with its own water map, the procedural-map action that renders the map,
// the render targets and a shader set that knows the wake shader.
class GameSea : public ::testing::Test {
protected:
    static constexpr uint16_t kRippleVs = 301, kRipplePs = 302;
    void SetUp() override {
        savedAttributes_ = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        savedManager_ = g_pActionManager;
        g_pActionManager = &actions_;
        savedTargets_ = g_pRenderTarget;
        g_pRenderTarget = &targets_;
        savedShaders_ = g_pShaderSet;
        g_pShaderSet = &shaders_;
        const int32_t slot = effect_draw::FindEffectSlot("fx_sea_rend_hripple");
        ASSERT_GE(slot, 0);
        shaders_.m_effects[slot] = uint64_t(kRippleVs) | uint64_t(kRipplePs) << 16;
    }
    void TearDown() override {
        actions_.DestroyAll();
        g_pShaderSet = savedShaders_;
        g_pRenderTarget = savedTargets_;
        g_pActionManager = savedManager_;
        MissionAttributeStandIn = savedAttributes_;
    }
    // The ring quads among the draws recorded.
    static std::vector<uint32_t> RingDraws(const zelk_test::recording_context& r) {
        std::vector<uint32_t> counts;
        for (const zelk_test::recorded_draw& d : r.draws())
            if (d.stride == kBcRingVertexBytes) counts.push_back(d.count);
        return counts;
    }
    zelk_test::ScopedGraphics graphics_;
    CActionManager actions_;
    CRenderTarget targets_;
    CShaderSet shaders_;
    CActionManager* savedManager_ = nullptr;
    CRenderTarget* savedTargets_ = nullptr;
    CShaderSet* savedShaders_ = nullptr;
    uint32_t savedAttributes_ = 0;
};

TEST_F(GameSea, AMovingBoatsWakesDrawOnTheSeasWaterMapWithTheWakeShader) {
    zelk_test::recording_context recording;
    SeaCreateDesc desc;
    desc.kind = 1;
    EffectSea* made = EffectSea::GetOrCreate(desc);
    ASSERT_NE(made, nullptr);
    MGBCSea* sea = MGBCSea::Get();
    ASSERT_EQ(sea, made);
    SeaBoat boat;
    const float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    boat.SetPose(at, 0);
    boat.Step();
    for (int i = 0; i < 4; ++i) {
        boat.m_position[2] += 1.0f;
        boat.Step();
    }
    const uint32_t rings = sea->RingCount();
    ASSERT_GE(rings, 8u);

    // Before its water map has been rendered the sea has no ring texture: nothing of the wakes is drawn.
    EXPECT_EQ(sea->GetRingTexture(), -1);
    recording.clear();
    sea->Draw();
    EXPECT_TRUE(RingDraws(recording).empty());

    // The procedural-map action renders the map in its pass; from then on the wakes draw with it.
    auto* maps = dynamic_cast<CActEffectProcedualMap*>(GetActionById(kProcedualMapActionId));
    ASSERT_NE(maps, nullptr);
    maps->Update();
    maps->Draw();
    const int32_t waterMap = GetSeaWaterMapId();
    ASSERT_GE(waterMap, 0);
    EXPECT_EQ(sea->GetRingTexture(), waterMap);
    const int32_t target = CRenderTarget::GetCurrent();
    recording.clear();
    sea->Draw();
    EXPECT_EQ(RingDraws(recording), std::vector<uint32_t>{rings * 4});

    // The wakes' draw state: the water map in unit 0, the current target as the two input targets, the
    // render state's low nibble 1, the effect shading type, sampler mode 2 keeping the map's address bits,
    // and the wake shader.
    const vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(vqd::gs_texture_unit(0), waterMap);
    EXPECT_EQ(c->state_words[0], uint16_t(uint32_t(target) & 0xFFFFu));
    EXPECT_EQ(c->state_words[1], uint16_t(uint32_t(target) >> 16));
    EXPECT_EQ(vqd::gs_render_state().depth_control & 0x0F, 1);
    EXPECT_EQ(c->draw_params[2], 7u);
    EXPECT_EQ(c->ps_sampler_words[0] & 0x7, 2);
    EXPECT_EQ(c->ps_sampler_words[0] & ~0x7, vqd::gs_texture_sampler_word(waterMap) & ~0x7);
    EXPECT_EQ(c->vs_index, kRippleVs);
    EXPECT_EQ(c->ps_index, kRipplePs);

    boat.OnRaceEnd(true);
    made->Release();
}

}  // namespace
