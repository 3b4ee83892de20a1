// The encounter's stare test sees a gang member through the current camera: its key bone projected to screen
// pixels of the viewport, and the viewport's own size, so that the centre is the centre of any screen.
#include <gtest/gtest.h>

#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/human.h"
#include "src/wanderer/encounter_hooks.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

class EncounterScreenTest : public render_test::RenderBackend {
protected:
    void Look(int32_t width, int32_t height) {
        const int32_t rect[4] = {0, 0, width, height};
        vqd::gs_set_viewport(rect);
        vqd::gs_set_perspective_radians(1.0f, 1.0f, 1000.0f, 0.0f);
        const float eye[3] = {0, 1, 10}, target[3] = {0, 1, 0}, up[3] = {0, 1, 0};
        vqd::gs_set_view_look_at(eye, target, up);
    }
};

TEST_F(EncounterScreenTest, TheKeyBoneProjectsIntoTheViewportOfAnySize) {
    struct Case {
        int32_t width, height;
        float z;
        float wantX, wantY;
        bool inFront;
    };
    const Case cases[] = {
        {2880, 1620, 0.0f, 1440.0f, 810.0f, true},
        {1920, 1080, 0.0f, 960.0f, 540.0f, true},
        {1920, 1080, 20.0f, 960.0f, 540.0f, false},  // behind the eye
    };
    Human human;
    for (const Case& c : cases) {
        Look(c.width, c.height);
        human.SetPositionRaw(EntityVec4{0, 1, c.z, 1});
        float x = -1, y = -1, depth = 0;
        ASSERT_TRUE(EncounterProjectKeyBone(&human, &x, &y, &depth)) << c.width;
        EXPECT_NEAR(x, c.wantX, 0.05f) << c.width << " " << c.z;
        EXPECT_NEAR(y, c.wantY, 0.05f) << c.width << " " << c.z;
        EXPECT_EQ(depth <= 0.0f, c.inFront) << c.width << " " << c.z;
        float w = 0, h = 0;
        EncounterViewportSize(&w, &h);
        EXPECT_FLOAT_EQ(w, float(c.width));
        EXPECT_FLOAT_EQ(h, float(c.height));
    }
    EXPECT_FALSE(EncounterProjectKeyBone(nullptr, nullptr, nullptr, nullptr));
}

// Without a render context (headless) nothing projects and the viewport is the design screen.
TEST_F(EncounterScreenTest, WithoutARenderContextNothingProjects) {
    vqd::render_context* saved = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(nullptr);
    Human human;
    float x = 0, y = 0, depth = 0, w = 0, h = 0;
    const bool projected = EncounterProjectKeyBone(&human, &x, &y, &depth);
    EncounterViewportSize(&w, &h);
    vqd::gs_set_current_render_context(saved);
    EXPECT_FALSE(projected);
    EXPECT_EQ(w, 2880.0f);
    EXPECT_EQ(h, 1620.0f);
}

}  // namespace
