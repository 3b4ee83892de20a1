// The framing fit the battle framing and rolling cameras share: the eye slides along its line of sight until
// the points fill the picture inside the screen margins, checked through the camera's own view and projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "src/minigame/05Billiard/billiard_camera.h"
#include "tests/src/camera/camera_fixture.h"

namespace {

class FramingFit : public camtest::CameraTest {
protected:
    bool Project(const float eye[4], const float look[4], float fov, const float p[4], float* sx, float* sy) {
        return camtest::ProjectToScreen(eye, look, fov, p, sx, sy);
    }
};

TEST_F(FramingFit, EveryPointEndsInsideTheMarginsAndOneTouchesThem) {
    struct Case {
        const char* what;
        std::vector<std::vector<float>> points;
        float margins[4];
        float fov;
        bool forward;  // the eye moves toward the look point
    };
    const Case cases[] = {
        {"a point far down the line: the eye closes in past the look point", {{1, 0, -40}}, {50, 120, 50, 40},
         0.65449846f, true},
        {"a point far off to the side: the eye backs off", {{30, 0, -5}}, {50, 120, 50, 40}, 0.65449846f, false},
        {"a wide group near the eye", {{-6, 0, 5}, {6, 0, 5}, {0, 2, 6}}, {50, 120, 50, 40}, 0.65449846f, false},
        {"a tall pair", {{0, 5, -20}, {0, -5, -20}}, {120, 120, 120, 120}, 0.87266463f, true},
        {"a pair behind the eye", {{2, 0, 14}, {-2, 0, 14}}, {120, 120, 120, 120}, 0.87266463f, false},
    };
    const float eye[4] = {0, 0, 10, 0}, look[4] = {0, 0, 0, 0};
    for (const Case& c : cases) {
        std::vector<std::array<float, 4>> pts;
        for (const auto& p : c.points) pts.push_back({p[0], p[1], p[2], 0.0f});
        float fitted[4];
        const float moved = FitCameraEyeToPoints(reinterpret_cast<const float(*)[4]>(pts.data()),
                                                 static_cast<uint32_t>(pts.size()), eye, look, c.fov, c.margins,
                                                 fitted);
        EXPECT_EQ(moved > 0.0f, c.forward) << c.what << " " << moved;
        // The eye stays on its line of sight.
        EXPECT_NEAR(fitted[0], 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(fitted[1], 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(fitted[2], 10.0f - moved, 1e-3f) << c.what;
        // The view keeps its direction, even where the eye has passed the look point.
        float ahead[4] = {0, 0, 0, 0};
        for (int i = 0; i < 3; ++i) ahead[i] = fitted[i] + look[i] - eye[i];
        float slack = 1e9f;
        for (const auto& p : pts) {
            float sx = 0, sy = 0;
            ASSERT_TRUE(Project(fitted, ahead, c.fov, p.data(), &sx, &sy)) << c.what;
            EXPECT_GE(sx, c.margins[0] - 0.5f) << c.what;
            EXPECT_GE(sy, c.margins[1] - 0.5f) << c.what;
            EXPECT_LE(sx, 1280.0f - c.margins[2] + 0.5f) << c.what;
            EXPECT_LE(sy, 720.0f - c.margins[3] + 0.5f) << c.what;
            slack = std::min({slack, sx - c.margins[0], sy - c.margins[1], 1280.0f - c.margins[2] - sx,
                              720.0f - c.margins[3] - sy});
        }
        EXPECT_NEAR(slack, 0.0f, 0.5f) << c.what;  // as tight as the margins allow
    }
}

TEST_F(FramingFit, WithoutPointsTheEyeStays) {
    const float eye[4] = {1, 2, 3, 0}, look[4] = {0, 0, 0, 0}, margins[4] = {50, 50, 50, 50};
    float fitted[4];
    EXPECT_EQ(FitCameraEyeToPoints(nullptr, 0, eye, look, 0.8f, margins, fitted), kBilliardFitNoPoints);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fitted[i], eye[i]);
}

TEST_F(FramingFit, PushPointOutKeepsTheMinimumDistance) {
    struct Case {
        float point[4];
        float want[3];
    } cases[] = {
        {{1, 0, 0, 0}, {3, 0, 0}},   // too near: pushed straight out
        {{0, 0, 5, 0}, {0, 0, 5}},   // far enough: untouched
        {{0, 0, 0, 0}, {0, 3, 0}},   // on the centre: up
    };
    const float centre[4] = {0, 0, 0, 0};
    for (Case& c : cases) {
        PushPointOut(c.point, centre, 3.0f);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.point[i], c.want[i], 1e-5f) << i;
    }
}

}  // namespace
