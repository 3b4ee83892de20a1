/*
 * Checks searchlight effects at two levels: the intensity and grid-cell arithmetic on bare values,
 * then whole lights that share one manager. The fixture tests install a local action manager in
 * the global pointer, create lights through the manager's static calls and run its draw pass
 * against a recording context, so draw counts and vertex floats can be compared. The remaining
 * tests follow ownership: the searchlight manager comes with the first light, goes with the last
 * one or with the action manager, and is absent after a failed creation.
 */
#include "src/effect/effect_searchlight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_searchlight_test {

TEST(SearchlightIntensity, FacingAxisAndDistanceFromTheAxisLine) {
    // A light of size 1 ten units ahead (m = 10): inner radius o + 0.01 m = 1.1, outer radius 1 + 0.25 m = 3.5.
    const SearchlightDrawParams& k = kSearchlightDrawParams;
    // o is the light's size; r and R are the radii between which the light fades as the camera
    // moves off its axis line.
    const float o = 1.0f, r = 1.1f, R = 3.5f;
    const float mid = (r + R) * 0.5f;
    struct Case {
        const char* what;
        float p[3], d[3];
        float want;
    };
    // The camera is at the origin looking down -z. For the halfway case mid is 2.3: the cosine is
    // 10 / sqrt(5.29 + 100) = 0.9745, (1 / 1.1)^2 is 0.8264 and the fade is 0.5, giving about
    // 0.403. The radii still use m = 10 although the light is 10.26 units away, so m is measured
    // along the axis.
    const Case cases[] = {
        {"behind the camera", {0, 0, 10}, {0, 0, 1}, 0.0f},
        {"axis towards the camera", {0, 0, -10}, {0, 0, 1}, 0.0f},
        {"camera on the axis line", {0, 0, -10}, {0, 0, -1}, (o / r) * (o / r)},
        {"camera at the outer radius", {R, 0, -10}, {0, 0, -1}, 0.0f},
        {"halfway between the radii", {mid, 0, -10}, {0, 0, -1},
         10.0f / std::sqrt(mid * mid + 100.0f) * (o / r) * (o / r) * 0.5f},
        {"at the light", {0, 0, -1e-5f}, {0, 0, -1}, 1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(ComputeSearchlightIntensity(c.p, c.d, 1.0f, k), c.want, 1e-5f) << c.what;
}

TEST(SearchlightCells, TheThirtyThirdLightUsesTheSecondRow) {
    EffectSearchlightElem light;
    light.position[3] = 1.0f;
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    struct Case {
        int32_t i;
        float x, y;
    };
    // Cells run along x first, 32 to a row. Index 32 wraps to (0, 1), and its coordinates are 1/64
    // and 1/32 + 1/64 = 0.046875, the centre of the cell rather than its corner.
    const Case cases[] = {{0, 0, 0}, {31, 31, 0}, {32, 0, 1}, {1023, 31, 31}};
    for (const Case& c : cases) {
        light.UpdateIntensity(identity, c.i);
        EXPECT_EQ(light.cellX, c.x) << c.i;
        EXPECT_EQ(light.cellY, c.y) << c.i;
        EXPECT_FLOAT_EQ(light.cellU, c.x / 32.0f + 1.0f / 64.0f) << c.i;
        EXPECT_FLOAT_EQ(light.cellV, c.y / 32.0f + 1.0f / 64.0f) << c.i;
    }
}

// Holds the lights a test makes and releases them in dependency order: lights, then managers, then
// graphics.
class SearchlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
    }
    void TearDown() override {
        // DestroyLight comes before delete because it does not free the light itself. It must also
        // accept a light whose manager has already gone.
        for (EffectSearchlightElem* l : made) {
            EffectSearchlightMngr::DestroyLight(l);
            delete l;
        }
        actions.DestroyAll();
        g_pActionManager = previous;
        graphics.reset();  // after the lights and their manager have given their textures back
    }
    // The graphics layer for a test, kept until the teardown has released what the test made.
    void UseGraphics() { graphics.emplace(); }
    std::optional<zelk_test::ScopedGraphics> graphics;
    // Makes a light of size 1 on the view axis. With z negative, axisZ -1 makes it shine at the
    // camera's side and 1 turns it dark. A null result is not recorded, so teardown skips it.
    EffectSearchlightElem* Make(float z, float axisZ) {
        SearchlightDesc d;
        d.size = 1.0f;
        d.axes[0][0] = d.axes[1][1] = 1.0f;
        d.axes[2][2] = axisZ;
        d.position[2] = z;
        EffectSearchlightElem* l = EffectSearchlightMngr::CreateLight(d);
        if (l != nullptr) made.push_back(l);
        return l;
    }
    static void Camera(vqd::render_context* ctx) {
        std::memset(&ctx->transform, 0, sizeof ctx->transform);
        for (int i = 0; i < 4; ++i) ctx->transform.view.m[i][i] = 1.0f;
        ctx->transform.projection.m[0][0] = ctx->transform.projection.m[1][1] = 1.0f;
        // Makes clip w equal to -z, so a light at z = -10 has w = 10.
        ctx->transform.projection.m[2][3] = -1.0f;
        ctx->transform.screen_size_2d.v[0] = 1280.0f;
        ctx->transform.screen_size_2d.v[1] = 720.0f;
    }
    CActionManager actions;
    CActionManager* previous = nullptr;
    std::vector<EffectSearchlightElem*> made;
};

TEST_F(SearchlightTest, ShiningLightsDrawAMaskCellAndAFlareOthersNothing) {
    UseGraphics();
    EffectSearchlightElem* facing = Make(-10.0f, -1.0f);
    ASSERT_NE(facing, nullptr);
    EffectSearchlightMngr* m = EffectSearchlightMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->noiseTexture, -1);
    Make(-10.0f, 1.0f);   // its axis points towards the camera
    Make(10.0f, -1.0f);   // behind the camera
    zelk_test::recording_context recording;
    Camera(recording.context());
    m->RunPass(kSearchlightDrawGroup);
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u) << "one mask line and one flare";
    EXPECT_EQ(draws[0].stride, 20u);
    EXPECT_EQ(draws[0].count, 2u);
    EXPECT_EQ(draws[1].stride, 44u);
    EXPECT_EQ(draws[1].count, 4u);
    EXPECT_GT(facing->intensity, 0.0f);
    // The flare sits at the screen centre; its half size is P00 x W / w x size + 128.
    float v[11];
    // One vertex is 11 floats, matching the 44-byte stride. The expected v[0] is 640 + 128 + 128 =
    // 896.
    std::memcpy(v, draws[1].vertices.data(), sizeof v);
    EXPECT_NEAR(v[0], 640.0f + (1280.0f / 10.0f + 128.0f), 1e-3f);
    EXPECT_NEAR(v[3], facing->intensity, 1e-6f);
    EXPECT_FLOAT_EQ(v[9], facing->cellU);
    // The oldest light is number 2 in the list, newest first.
    EXPECT_EQ(facing->cellX, 2.0f);

    // Nothing shines: nothing is drawn.
    recording.clear();
    // The other two lights were dark already, so moving this one behind the camera leaves none
    // shining. The pass has to recompute intensity from the current position.
    facing->position[2] = 10.0f;
    m->RunPass(kSearchlightDrawGroup);
    EXPECT_TRUE(recording.draws().empty());
}

TEST_F(SearchlightTest, LightsBeyondTheGridAreNotDrawn) {
    UseGraphics();
    for (int i = 0; i < kSearchlightMaxLights + 1; ++i) ASSERT_NE(Make(-10.0f, -1.0f), nullptr) << i;
    zelk_test::recording_context recording;
    Camera(recording.context());
    EffectSearchlightMngr::GetInstance()->RunPass(kSearchlightDrawGroup);
    // New lights join at the front of the list, so the first one made ends at index 1024, one past
    // the last cell of the 32 x 32 grid.
    EXPECT_EQ(made.front()->intensity, 0.0f) << "the 1,025th light has no cell";
    EXPECT_EQ(recording.draws().size(), size_t(2 * kSearchlightMaxLights));
}

TEST_F(SearchlightTest, TheLastLightTakesTheManagerAndTheNextMakesANewOne) {
    UseGraphics();
    EffectSearchlightElem* a = Make(-10.0f, 1.0f);
    ASSERT_NE(a, nullptr);
    EffectSearchlightMngr* first = EffectSearchlightMngr::GetInstance();
    ASSERT_NE(first, nullptr);
    // The test deletes this light itself; leaving it in the list would make teardown delete it
    // twice.
    made.clear();
    EffectSearchlightMngr::DestroyLight(a);
    delete a;
    EXPECT_EQ(EffectSearchlightMngr::GetInstance(), nullptr);
    ASSERT_NE(Make(-5.0f, 1.0f), nullptr);
    EXPECT_NE(EffectSearchlightMngr::GetInstance(), nullptr);
    EXPECT_NE(EffectSearchlightMngr::GetInstance()->noiseTexture, -1);
}

TEST_F(SearchlightTest, AManagerThatGoesFirstLeavesItsLightsUnlinked) {
    UseGraphics();
    EffectSearchlightElem* a = Make(-10.0f, -1.0f);
    ASSERT_NE(a, nullptr);
    actions.DestroyAll();  // the effect update manager releases the searchlight manager with the stage
    EXPECT_EQ(EffectSearchlightMngr::GetInstance(), nullptr);
    EXPECT_FALSE(a->link.is_linked());
}

TEST_F(SearchlightTest, WithoutATextureOrAnUpdateManagerNoLightIsMade) {
    // No graphics: the noise texture cannot be made.
    EXPECT_EQ(Make(-10.0f, 1.0f), nullptr);
    EXPECT_EQ(EffectSearchlightMngr::GetInstance(), nullptr);
    UseGraphics();
    g_pActionManager = nullptr;
    EXPECT_EQ(Make(-10.0f, 1.0f), nullptr) << "no manager, no list to join";
    EXPECT_EQ(EffectSearchlightMngr::GetInstance(), nullptr);
    g_pActionManager = &actions;
    EXPECT_TRUE(EffectSearchlightDbgMngr::Create());
    ASSERT_NE(EffectSearchlightDbgMngr::GetInstance(), nullptr);
    EXPECT_NE(EffectSearchlightDbgMngr::GetInstance()->light, nullptr);
    delete EffectSearchlightDbgMngr::GetInstance();
    EXPECT_EQ(EffectSearchlightMngr::GetInstance(), nullptr) << "its light was the only one";
}

}  // namespace effect_searchlight_test
}  // namespace
