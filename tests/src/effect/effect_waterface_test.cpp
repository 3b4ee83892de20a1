#include "src/effect/effect_waterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/hact/hact_manager.h"
#include "src/stage/water_map.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_startup_data.h"
#include "src/scene/water.h"
#include "src/stage/effect_update.h"
#include "src/wanderer/random15.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_waterface_test {

// A generator whose twelve bones the test places: a standing body with its feet at y = feet and the rest
// high above the water, on stage ground of a water material.
class ScriptedGen : public EffectWaterfacePtcGen {
public:
    ScriptedGen() {
        boneMask = 4095;
        segmentMask = SplashSegmentMask(boneMask);
        for (int i = 0; i < kSplashBones; ++i) Place(i, 0.0f, 2.0f, 0.0f);
    }
    void Place(int bone, float x, float y, float z) {
        target[bone][0] = x, target[bone][1] = y, target[bone][2] = z, target[bone][3] = 1.0f;
    }
    void SampleBones() override {
        for (int i = 0; i < kSplashBones; ++i) {
            std::memcpy(position[i], target[i], sizeof target[i]);
            side[i] = answer.plane[0] * target[i][0] + answer.plane[1] * target[i][1] +
                                  answer.plane[2] * target[i][2] + answer.plane[3] <=
                              0.0f
                          ? 2
                          : 1;
        }
    }
    void GetReference(float out[4]) override {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        SetGroundMaterial(material);
    }
    bool IsEnabled() override { return enabled; }
    float target[kSplashBones][4] = {};
    int32_t material = 16;
    bool enabled = true;
};

class Splashes : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        WaterState::SetWaterLevel(0.0f);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = previous;
        WaterState::Reset();
    }
    CActionManager actions;
    CActionManager* previous = nullptr;
};

TEST_F(Splashes, AStillLegInTheWaterMakesNoSplashAndResetsItsLine) {
    ScriptedGen g;
    ASSERT_TRUE(g.Setup());
    EffectWaterfacePtcMngr* m = EffectWaterfacePtcMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    // The right lower leg and foot stand in knee-deep water, the knee above it.
    g.Place(0, 0.0f, 0.3f, 0.0f);
    g.Place(1, 0.0f, -0.2f, 0.0f);
    g.Update();  // primes
    EXPECT_EQ(g.primed, 1);
    for (int frame = 0; frame < 3; ++frame) {
        g.waterLine[0] = 0.1f;
        g.Update();
        EXPECT_EQ(m->recentTotal, 0u);
        EXPECT_EQ(g.waterLine[0], -1.0f) << "the crossing is below the slowest entry";
    }
}

TEST_F(Splashes, ALegEnteringFastSplashesWithTheStrongestEntry) {
    ScriptedGen g;
    ASSERT_TRUE(g.Setup());
    EffectWaterfacePtcMngr* m = EffectWaterfacePtcMngr::GetInstance();
    g.Place(0, 0.0f, 1.0f, 0.0f);
    g.Place(1, 0.0f, 0.5f, 0.0f);
    g.Update();
    // Between two frames the foot drops through the surface while moving sideways.
    g.Place(1, 2.0f, -0.5f, 0.0f);
    g.Update();
    EXPECT_GT(m->recentTotal, 0u);
    EXPECT_GE(g.waterLine[0], 0.0f);
    EXPECT_LT(g.waterLine[0], 0.4f) << "what is left after the last spacing";
    // Speed table of kind 0 (material 16), limbs: table 2, whose entry from 0.4 on has the cue.
    SplashCrossing c[2] = {{{0, 0, 0, 1}, 0.0f}, {{1, 0, 0, 1}, 1.0f}};
    const SplashTable* limbs = SplashTableOf(0, 0);
    ASSERT_NE(limbs, nullptr);
    EXPECT_EQ(EffectWaterfacePtcGen::FindSplashEntry(*limbs, c)->particle, 14301720u);
    c[1].point[0] = 0.3f;
    EXPECT_EQ(EffectWaterfacePtcGen::FindSplashEntry(*limbs, c)->particle, 14301710u);
    c[1].point[0] = 0.01f;
    EXPECT_EQ(EffectWaterfacePtcGen::FindSplashEntry(*limbs, c), nullptr);
    c[1].time = 0.0f;  // no time between the points: the strongest entry
    EXPECT_EQ(EffectWaterfacePtcGen::FindSplashEntry(*limbs, c)->particle, 14301720u);
}

TEST_F(Splashes, KindsAndTheQuickExitOfAWholeBodyOnOneSide) {
    struct Case {
        int32_t material, kind;
        const SplashTable* limbs;
    };
    const Case cases[] = {{16, 0, SplashTableOf(0, 0)}, {25, 1, SplashTableOf(1, 0)}, {27, 2, SplashTableOf(2, 0)},
                          {3, 3, nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(SplashKindOfMaterial(c.material), c.kind) << c.material;
        EXPECT_EQ(SplashTableOf(c.kind, 0), c.limbs);
    }
    EXPECT_EQ(SplashTableOf(1, 1)->entries[0].particle, 14302020u);
    EXPECT_EQ(SplashTableOf(0, 1)->entries[0].particle, 14301710u);

    ScriptedGen g;
    ASSERT_TRUE(g.Setup());
    EffectWaterfacePtcMngr* m = EffectWaterfacePtcMngr::GetInstance();
    g.Update();  // every bone above the water
    for (int i = 0; i < kSplashBones; ++i) g.Place(i, 0.0f, -3.0f, 0.0f);
    g.Update();  // every bone below it in the next frame
    EXPECT_EQ(m->recentTotal, 0u) << "each frame on one side by itself";
    // Ground outside the water materials gives no splash with the stage's face.
    ScriptedGen dry;
    dry.material = 3;
    ASSERT_TRUE(dry.Setup());
    dry.Place(0, 0.0f, 1.0f, 0.0f);
    dry.Place(1, 0.0f, 0.5f, 0.0f);
    dry.Update();
    dry.Place(1, 2.0f, -0.5f, 0.0f);
    dry.waterLine[0] = 0.25f;
    dry.Update();
    EXPECT_EQ(m->recentTotal, 0u);
    EXPECT_EQ(dry.waterLine[0], 0.25f) << "the water line stays";
}

TEST_F(Splashes, AJumpAcrossTheWaterIsCappedPerFrame) {
    ScriptedGen g;
    ASSERT_TRUE(g.Setup());
    const SplashEntry& entry = SplashTableOf(0, 0)->entries[2];
    const SplashCrossing far[2] = {{{0, 0, 0, 1}, 0.0f}, {{1000, 0, 0, 1}, 1.0f}};
    g.waterLine[0] = -1.0f;
    EXPECT_EQ(g.EmitSplashes(0, entry, far), kSplashesPerSegmentFrame);
    EXPECT_LE(g.waterLine[0], entry.spacing * float(kSplashesPerSegmentFrame));
    EXPECT_EQ(EffectWaterfacePtcMngr::GetInstance()->recentTotal, uint32_t(kSplashesPerSegmentFrame));
    // The throttle shortens the next crossing: 1 + 64 / 48.
    const SplashCrossing shortOne[2] = {{{0, 0, 0, 1}, 0.0f}, {{0.7f, 0, 0, 1}, 1.0f}};
    g.waterLine[0] = 0.0f;
    EXPECT_EQ(g.EmitSplashes(0, entry, shortOne), 0);
    EXPECT_NEAR(g.waterLine[0], 0.7f / (1.0f + 64.0f / 48.0f), 1e-5f);
}

TEST_F(Splashes, TheThrottleForgetsSplashesAfterThirtyFrames) {
    ScriptedGen g;
    ASSERT_TRUE(g.Setup());
    EffectWaterfacePtcMngr* m = EffectWaterfacePtcMngr::GetInstance();
    m->Setup();
    m->AddSplashes(10);
    EXPECT_EQ(m->recentTotal, 10u);
    for (int frame = 0; frame < kSplashRingFrames - 1; ++frame) m->AdvanceRing();
    EXPECT_EQ(m->recentTotal, 10u);
    m->AdvanceRing();
    EXPECT_EQ(m->recentTotal, 0u);
    // A disabled generator is unprimed: it samples afresh when shown again.
    g.Update();
    EXPECT_EQ(g.primed, 1);
    g.enabled = false;
    g.Update();
    EXPECT_EQ(g.primed, 0);
}

TEST_F(Splashes, TheStageFaceAnswersTheWaterLevelUntilASeaFaceIsLinked) {
    WaterState::SetWaterLevel(2.5f);
    WaterfaceAnswer a;
    const float p[4] = {0, 0, 0, 1};
    EffectWaterfacePtcMngr::Waterface* stage = GetFirstWaterface();
    ASSERT_NE(stage, nullptr);
    stage->Query(&a, p);
    EXPECT_EQ(a.plane[3], -2.5f);
    EXPECT_EQ(a.status, kWaterfaceNoStatus);
    struct Fixed : EffectWaterfacePtcMngr::Waterface {
        void Query(WaterfaceAnswer* out, const float*) override { out->status = 7; }
    };
    {
        Fixed face;
        LinkWaterface(&face);
        EXPECT_EQ(GetFirstWaterface(), &face);
    }
    EXPECT_EQ(GetFirstWaterface(), stage) << "a face leaves the list with itself";
    // An answer the sea left behind (on the sea, tilted, lifted) is not kept by the stage face.
    a.status = kWaterfaceOnSea;
    a.plane[0] = 0.5f;
    a.lift[1] = 0.1f;
    stage->Query(&a, p);
    EXPECT_EQ(a.status, kWaterfaceNoStatus);
    EXPECT_EQ(a.plane[0], 0.0f);
    EXPECT_EQ(a.plane[1], 1.0f);
    EXPECT_EQ(a.lift[1], 0.0f);
    EXPECT_EQ(a.plane[3], -2.5f);
}

}  // namespace effect_waterface_test
}  // namespace

namespace {
namespace effect_water_surface_test {

// A camera at height h looking level along -z, with near distance 1 and half extents 1 x 1 there.
struct Camera {
    float view[4][4];
    float projection[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, -1}, {0, 0, -1.0f, 0}};
    explicit Camera(float h) {
        const float v[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -h, 0, 1}};
        std::memcpy(view, v, sizeof v);
    }
};

TEST(WaterSurface, UnderwaterBandOfTheNearRectangle) {
    const float plane[4] = {0, 1, 0, 0};
    float band[4][3];
    // Above the water with the whole rectangle above it: nothing.
    EXPECT_EQ(EffectWaterface::ComputeUnderwaterBand(Camera(5.0f).view, Camera(5.0f).projection, plane, band), 0);
    // Fully under water: the whole rectangle.
    ASSERT_EQ(EffectWaterface::ComputeUnderwaterBand(Camera(-5.0f).view, Camera(-5.0f).projection, plane, band), 4);
    EXPECT_FLOAT_EQ(band[0][1], -6.0f);
    EXPECT_FLOAT_EQ(band[2][1], -4.0f);
    // Just above the water with the lower edge below it: from the water line down to one unit below it,
    // along the vertical edges.
    Camera c(0.5f);
    ASSERT_EQ(EffectWaterface::ComputeUnderwaterBand(c.view, c.projection, plane, band), 4);
    EXPECT_FLOAT_EQ(band[0][1], 0.0f);
    EXPECT_FLOAT_EQ(band[1][1], -1.0f);
    EXPECT_FLOAT_EQ(band[2][1], -1.0f);
    EXPECT_FLOAT_EQ(band[3][1], 0.0f);
    EXPECT_FLOAT_EQ(band[0][0], -1.0f);
    EXPECT_FLOAT_EQ(band[3][0], 1.0f);
    EXPECT_FLOAT_EQ(band[0][2], -1.0f) << "on the near plane";
}

TEST(WaterSurface, KeepAliveReleasesTheWaterMapAndTheFlowDrifts) {
    CActionManager actions;
    CActionManager* previous = g_pActionManager;
    g_pActionManager = &actions;
    const uint32_t savedRandom = g_Random15State;
    EffectWaterface* w = CreateWaterfaceEffect();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CreateWaterfaceEffect(), w) << "one at a time";
    const float speed = std::sqrt(w->drift[0] * w->drift[0] + w->drift[2] * w->drift[2]);
    EXPECT_GE(speed, 0.0016666667f * 0.999f);
    EXPECT_LE(speed, 2.0f * 0.0016666667f * 1.001f);
    EXPECT_EQ(w->drift[1], 0.0f);
    EXPECT_GE(w->flowOffset[0], 0.0f);
    EXPECT_LE(w->flowOffset[0], 1.0f);
    w->keepAlive = 3;
    const float x0 = w->flowOffset[0];
    EXPECT_EQ(w->IsActive(), 1);
    EXPECT_EQ(w->keepAlive, 2);
    EXPECT_FLOAT_EQ(w->flowOffset[0], x0 - actions.GetScaledDeltaTime(0) * w->drift[0]);
    w->IsActive();
    w->IsActive();
    EXPECT_EQ(w->keepAlive, 0);
    // Without water under the camera (no collision world) nothing is drawn.
    w->RunPass(kWaterfaceDrawGroup);
    EXPECT_EQ(w->draws, 0u);
    DestroyWaterfaceEffect();
    EXPECT_EQ(GetWaterfaceEffect(), nullptr);
    actions.DestroyAll();
    g_pActionManager = previous;
    g_Random15State = savedRandom;
}

TEST(WaterSurface, TheWaterMapScrollsWithTheStageFlowAndTheDrift) {
    CActionManager actions;
    CActionManager* previous = g_pActionManager;
    g_pActionManager = &actions;
    const uint32_t savedRandom = g_Random15State;
    EffectWaterface* w = CreateWaterfaceEffect();
    ASSERT_NE(w, nullptr);
    const float step = actions.GetScaledDeltaTime(0);
    struct Case {
        float xPerSecond, zPerSecond;
    } cases[] = {{0.0f, 0.0f}, {60.0f, -30.0f}};
    for (const Case& c : cases) {
        WaterState::SetWaveScroll(c.xPerSecond, c.zPerSecond);  // as the stage sets its water up
        const float x0 = w->flowOffset[0], z0 = w->flowOffset[2];
        w->IsActive();
        EXPECT_FLOAT_EQ(w->flowOffset[0], x0 - step * (c.xPerSecond / 60.0f + w->drift[0])) << c.xPerSecond;
        EXPECT_FLOAT_EQ(w->flowOffset[2], z0 - step * (c.zPerSecond / 60.0f + w->drift[2])) << c.zPerSecond;
        EXPECT_EQ(w->flowOffset[1], 0.0f);
    }
    DestroyWaterfaceEffect();
    WaterState::Reset();
    actions.DestroyAll();
    g_pActionManager = previous;
    g_Random15State = savedRandom;
}

TEST(WaterSurface, AMaskDrawnInItsPassIsAppliedOnceAtTheEnd) {
    CActionManager* previous = g_pActionManager;
    g_pActionManager = nullptr;  // the effect exists without an update manager
    EffectWaterface* w = CreateWaterfaceEffect();
    ASSERT_NE(w, nullptr);
    zelk_test::recording_context recording;
    w->BeginWaterMaskPass(1);
    w->MaskStep(0);
    EXPECT_TRUE(recording.draws().empty()) << "no particle drew into the mask";
    w->maskDrawn = 1;
    w->MaskStep(1);
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 4u);
    float u0;
    std::memcpy(&u0, draws[0].vertices.data() + 16, 4);
    EXPECT_LT(u0, 0.0f) << "half a texel outside";
    EXPECT_EQ(w->maskDrawn, 0);
    EXPECT_EQ(w->maskSteps[0], 1u);
    EXPECT_EQ(w->maskSteps[1], 1u);
    DestroyWaterfaceEffect();
    g_pActionManager = previous;
}

// The composite reads the start-up shading record of its mask: a value changed there reaches the registers.
TEST(WaterSurface, TheMaskCompositeTakesTheStartupShadingRecordOfItsMask) {
    CActionManager* previous = g_pActionManager;
    g_pActionManager = nullptr;
    EffectWaterface* w = CreateWaterfaceEffect();
    ASSERT_NE(w, nullptr);
    float (*shading)[4][4] = WaterSurfaceShading();
    float saved[2][4][4];
    std::memcpy(saved, shading, sizeof saved);
    for (int32_t which = 0; which < 2; ++which) {
        shading[which][3][1] = 5.0f + float(which);
        zelk_test::recording_context recording;
        w->BeginWaterMaskPass(0);
        w->maskDrawn = 1;
        w->MaskStep(which);
        const auto* r = &recording.context()->ps_registers[effect_draw::kEffectConstantRegister];
        EXPECT_FLOAT_EQ(r[0].v[0], 0.1f) << which;
        EXPECT_FLOAT_EQ(r[1].v[2], 0.1f) << which;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r[2].v[k], saved[which][1][k]) << which << " " << k;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r[3].v[k], saved[which][2][k]) << which << " " << k;
        EXPECT_EQ(r[4].v[0], saved[which][3][0]) << which;
        EXPECT_EQ(r[4].v[1], 5.0f + float(which)) << which;
        EXPECT_EQ(r[4].v[3], 0.0f) << which;
    }
    EXPECT_FLOAT_EQ(saved[1][2][0], 0.4f) << "mask B's third row";
    std::memcpy(shading, saved, sizeof saved);
    DestroyWaterfaceEffect();
    g_pActionManager = previous;
}

// A stage whose water (level 0) lies over a floor of water material 16 at x and z within 100 of the origin,
// a running graphics layer, an action manager and the effect; the camera is a real perspective (90 degrees, near 1, far 1000, square)
// at an eye looking level along -z.
class WaterSurfacePass : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        savedRandom = g_Random15State;
        ct::reset_world(0);
        const ct::aabox floor{ct::vec4{0, -3, 0, 142.0f}, ct::vec4{100, 0.5f, 100, 0}};
        water = ct::add_aabox(floor, 16u << 8, 8);
        WaterState::SetWaterLevel(0.0f);
        w = CreateWaterfaceEffect();
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        DestroyWaterfaceEffect();
        ct::remove_primitive(water);
        WaterState::Reset();
        actions.DestroyAll();
        g_pActionManager = previous;
        g_Random15State = savedRandom;
    }
    static void LookFrom(float x, float y, float z) {
        const float eye[3] = {x, y, z}, at[3] = {x, y, z - 1.0f}, up[3] = {0, 1, 0};
        vqd::gs_set_view_look_at(eye, at, up);
        vqd::gs_set_perspective_radians(3.14159265f / 2, 1.0f, 1000.0f, 1.0f);
    }
    // The frame's pass with a water map whose texture is ready.
    void Pass() {
        w->RunPass(kWaterfaceDrawGroup);
        if (w->waterMap != nullptr && w->waterMap->GetMapId() < 0) {
            w->waterMap->Render();
            recording.clear();
            w->RunPass(kWaterfaceDrawGroup);
        }
    }
    static float At(const zelk_test::recorded_draw& d, int vertex, int axis) {
        float v;
        std::memcpy(&v, d.vertices.data() + d.stride * uint32_t(vertex) + 4 * uint32_t(axis), 4);
        return v;
    }
    zelk_test::ScopedGraphics graphics;  // the water map's textures
    CActionManager actions;
    CActionManager* previous = nullptr;
    uint32_t savedRandom = 0;
    uint32_t water = 0;
    EffectWaterface* w = nullptr;
    zelk_test::recording_context recording;
};

// The view distance of the near plane under the flipped depth range: f n / (f - n).
constexpr float kNear = 1000.0f / 999.0f;

TEST_F(WaterSurfacePass, TheBandAndTheSurfaceFromBelowFollowTheEyesHeight) {
    struct Case {
        float eyeY;
        size_t quads;           // the band, then the surface from below
        float corner0Y, corner2Y;  // heights of the band's first and third corners
    };
    const Case cases[] = {
        {5.0f, 0, 0, 0},                        // the near rectangle is above the water
        {0.5f, 1, 0.0f, -1.0f},                 // the lower edge is under: the water line to a unit below
        {-5.0f, 2, -5.0f - kNear, -5.0f + kNear},  // under water: the whole rectangle, and the surface
    };
    for (const Case& c : cases) {
        LookFrom(3.0f, c.eyeY, 4.0f);
        recording.clear();
        Pass();
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        ASSERT_EQ(draws.size(), c.quads) << c.eyeY;
        EXPECT_EQ(w->waterMap != nullptr, c.quads != 0) << "the map is made where water is seen";
        if (c.quads == 0) continue;
        EXPECT_EQ(w->keepAlive, kWaterfaceKeepAlive);
        EXPECT_EQ(w->waterKind, WaterSurfaceColours(16));
        const zelk_test::recorded_draw& band = draws[0];
        ASSERT_EQ(band.count, 4u);
        EXPECT_NEAR(At(band, 0, 1), c.corner0Y, 1e-4f) << c.eyeY;
        EXPECT_NEAR(At(band, 2, 1), c.corner2Y, 1e-4f) << c.eyeY;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(std::fabs(At(band, k, 0) - 3.0f), kNear, 1e-4f) << c.eyeY << " " << k;
            EXPECT_NEAR(At(band, k, 2), 4.0f - kNear, 1e-4f) << "on the near plane";
        }
        if (c.quads < 2) continue;
        const zelk_test::recorded_draw& surface = draws[1];
        ASSERT_EQ(surface.count, 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(At(surface, k, 1), 0.0f) << k;
            EXPECT_EQ(std::fabs(At(surface, k, 0) - 3.0f), 512.0f) << k;
            EXPECT_EQ(std::fabs(At(surface, k, 2) - 4.0f), 512.0f) << k;
        }
    }
}

// 120 frames without water under the camera release the map; the next water makes a new one.
TEST_F(WaterSurfacePass, TheWaterMapLastsOneHundredAndTwentyFramesPastTheLastWater) {
    LookFrom(0.0f, -5.0f, 0.0f);
    Pass();
    ASSERT_NE(w->waterMap, nullptr);
    LookFrom(0.0f, -5.0f, 300.0f);  // under the surface but over no water floor
    for (int frame = 1; frame < kWaterfaceKeepAlive; ++frame) {
        w->IsActive();
        w->RunPass(kWaterfaceDrawGroup);
    }
    EXPECT_NE(w->waterMap, nullptr) << "119 frames on";
    w->IsActive();
    EXPECT_EQ(w->waterMap, nullptr);
    LookFrom(0.0f, -5.0f, 0.0f);
    recording.clear();
    Pass();
    EXPECT_NE(w->waterMap, nullptr);
    EXPECT_EQ(recording.draws().size(), 2u);
}

// Over no water the eye finds none; during a heat action the camera manager's camera in use is tried too.
TEST_F(WaterSurfacePass, DuringAHeatActionTheCameraInUseIsTriedForWater) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(cameras->GetCurrentCamera(0), nullptr);
    auto* heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    struct Case {
        int32_t state;
        float cameraX;
        size_t quads;
    };
    const Case cases[] = {
        {eHActIdle, 0.0f, 0},    // no heat action: the eye alone, over no water
        {eHActPlay, 0.0f, 2},    // the camera in use stands over the water
        {eHActPlay, 400.0f, 0},  // and over none
    };
    for (const Case& c : cases) {
        heat->m_state = c.state;
        const float cameraEye[4] = {c.cameraX, 2.0f, 0.0f, 0.0f};
        cameras->GetCurrentCamera(0)->SetEye(cameraEye);
        LookFrom(300.0f, -5.0f, 0.0f);
        recording.clear();
        Pass();
        EXPECT_EQ(recording.draws().size(), c.quads) << c.state << " " << c.cameraX;
        EXPECT_EQ(w->waterKind != nullptr, c.quads != 0) << c.state << " " << c.cameraX;
    }
    heat->m_state = eHActIdle;
}

}  // namespace effect_water_surface_test
}  // namespace
