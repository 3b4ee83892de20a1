// The cube world's frame step: falling with drag toward the drift, the sea pushing back, springs and
// diagonals, the projection in front of and behind the camera, and corners that meet.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"

using namespace MGShooting;

namespace {

// Added to the vertical velocity once per step, before drag, so it is in units per frame squared;
// negative is down.
constexpr float kG = -0.0027222224f;

// Eight corners of the unit cube at `origin` with no edges: only the diagonals act on them.
MGShootingCube* MakeBareCube(MGShootingCubeWorld& w, float ox, float oy, float oz) {
    MGShootingCubeParts parts;
    // The bits of the index are the offsets: bit 0 is x, bit 1 is y, bit 2 is z, so corner 5 lies
    // at (1, 0, 1) from the origin. Corners i and 7 - i are therefore the two ends of a diagonal.
    for (int32_t i = 0; i < 8; ++i)
        parts.corners[i] = w.CreateVertex({ox + float(i & 1), oy + float((i >> 1) & 1), oz + float((i >> 2) & 1), 0.0f});
    MGShootingCube* c = w.CreateCube(parts);
    // The cube holds references of its own, so the corners outlive the creation references dropped
    // here.
    for (MGShootingCubeVertex* v : parts.corners) v->Release();
    return c;
}

bool Finite(const ShootingVec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

}  // namespace

TEST(ShootingCubePhysics, FreeFallIsDampedTowardTheDrift) {
    struct Case {
        float driftX;
    };
    for (const Case c : {Case{0.0f}, Case{0.1f}}) {
        auto w = std::make_unique<MGShootingCubeWorld>();
        // The environment is never handed to the world, yet Step picks up its drift, so it has to
        // be alive while the frames run.
        MGShootingEnvironment env;
        env.m_driftVelocity[0] = c.driftX;
        MGShootingCubeVertex* v = w->CreateVertex({0.0f, 50.0f, 0.0f, 0.0f});
        float vy = 0.0f, vx = 0.0f, y = 50.0f, x = 0.0f;
        for (int32_t frame = 0; frame < 3; ++frame) {
            w->Step();
            vy = (vy + kG) * 0.98f;
            // Drag shrinks the difference from the drift, not the velocity itself. With a drift of
            // 0.1 the first frame gives (0 - 0.1) * 0.98 + 0.1 = 0.002.
            vx = (vx - c.driftX) * 0.98f + c.driftX;
            // The position moves by the velocity just updated, so the vertex already falls in the
            // first frame.
            y += vy, x += vx;
            EXPECT_NEAR(v->velocity.y, vy, 1e-7f) << c.driftX << " " << frame;
            EXPECT_NEAR(v->velocity.x, vx, 1e-7f) << c.driftX << " " << frame;
            EXPECT_NEAR(v->position.y, y, 1e-5f);
            EXPECT_NEAR(v->position.x, x, 1e-6f);
        }
        EXPECT_FLOAT_EQ(v->impulse.y, 0.0f);
    }
}

TEST(ShootingCubePhysics, TheSeaPushesBackThroughTheVelocityAndBrakesSliding) {
    auto w = std::make_unique<MGShootingCubeWorld>();
    MGShootingEnvironment env;
    env.m_driftVelocity[2] = 0.05f;
    MGShootingCubeVertex* v = w->CreateVertex({0.0f, -1.0f, 0.0f, 0.0f});
    v->velocity = {0.3f, 0.0f, 0.05f, 0.0f};
    w->Step();
    const float vy = kG * 0.98f;
    const float py = -1.0f + vy;
    // Not moved back onto the surface: only the velocity answers.
    EXPECT_FLOAT_EQ(v->position.y, py);
    // The push grows with depth and comes after the move: vy is about -0.00267 and py about
    // -1.00267, so 0.0501 is added and the vertex turns upward at about 0.0475.
    EXPECT_NEAR(v->velocity.y, vy - py * 0.05f, 1e-7f);
    // Drag takes 0.3 to 0.294, then the water takes a further tenth: 0.2646.
    EXPECT_NEAR(v->velocity.x, 0.3f * 0.98f * 0.9f, 1e-7f);
    EXPECT_NEAR(v->velocity.z, 0.05f, 1e-7f);  // already moving with the drift: nothing to brake
    // One step has been taken already. The cap ends the loop for a vertex that never surfaces, and
    // the check below then fails.
    int32_t frames = 1;
    while (v->position.y < 0.0f && frames < 200) w->Step(), ++frames;
    EXPECT_LT(frames, 200);
    EXPECT_GT(v->velocity.y, 0.0f);
}

TEST(ShootingCubePhysics, SpringMovesEachEndByFourTenthsOfTheExcess) {
    struct Case {
        float length, rest, wantA;
    };
    // At length 2 the excess is 1, so the ends go from 2 to 1.6 and from 0 to 0.4. At 0.5 the
    // excess is -0.5 and they move outward, to 0.7 and -0.2. A fifth of the excess is left each
    // time.
    constexpr Case kCases[] = {{2.0f, 1.0f, 1.6f}, {1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.7f}};
    for (const Case& c : kCases) {
        auto w = std::make_unique<MGShootingCubeWorld>();
        MGShootingCubeVertex* a = w->CreateVertex({c.length, 20.0f, 0.0f, 0.0f});
        MGShootingCubeVertex* b = w->CreateVertex({0.0f, 20.0f, 0.0f, 0.0f});
        w->CreateEdge(0, c.rest, a, b);
        a->velocity = {0.2f, 0.0f, 0.0f, 0.0f};
        w->Step();
        // Damping leaves both ends their mean velocity along the edge (0.1, which drag takes to 0.098).
        EXPECT_NEAR(a->position.x, c.wantA + 0.098f, 1e-5f) << c.length;
        EXPECT_NEAR(b->position.x, c.length - c.wantA + 0.098f, 1e-5f) << c.length;
        // The spring's correction moves the positions only; none of it shows up in the velocity.
        EXPECT_NEAR(a->velocity.x, 0.098f, 1e-6f);
        EXPECT_NEAR(b->velocity.x, 0.098f, 1e-6f);
    }
}

TEST(ShootingCubePhysics, CompressedDiagonalPushesEightTimesHarderThanAStretchedOne) {
    struct Case {
        float scale, factor;
    };
    constexpr Case kCases[] = {{0.9f, 0.2f}, {1.1f, 0.025f}, {1.0f, 0.0f}};
    for (const Case& c : kCases) {
        auto w = std::make_unique<MGShootingCubeWorld>();
        MGShootingCube* cube = MakeBareCube(*w, 0.0f, 20.0f, 0.0f);
        for (int32_t i = 0; i < 8; ++i) {
            MGShootingCubeVertex* v = cube->corners[i];
            // The cube is made at unit size and scaled about corner 0 afterwards, so its diagonals
            // are off their rest length by the scale alone.
            v->position.x *= c.scale, v->position.z *= c.scale;
            v->position.y = 20.0f + (v->position.y - 20.0f) * c.scale;
        }
        w->Step();
        // Corner 0 sits on the diagonal to corner 7 only; the relative deviation is (1 - scale) / scale.
        const float want = -(1.0f - c.scale) * c.factor * 0.98f;
        // The x part of the diagonal is scale long, which cancels the divisor of the relative
        // deviation and leaves 1 - scale. At 0.9 corner 0 goes to -0.1 * 0.2 * 0.98 = -0.0196; at
        // 1.1 it is drawn inward by 0.00245.
        EXPECT_NEAR(cube->corners[0]->position.x, want, 1e-6f) << c.scale;
        EXPECT_NEAR(cube->corners[7]->position.x, c.scale - want, 1e-6f) << c.scale;
    }
}

TEST(ShootingCubePhysics, ProjectionDividesOnlyInFrontOfTheCamera) {
    struct Case {
        float z;
        bool divided;
    };
    constexpr Case kCases[] = {{-4.0f, true}, {1.0f, false}, {0.0f, false}};
    for (const Case& c : kCases) {
        auto w = std::make_unique<MGShootingCubeWorld>();
        MGShootingViewFrustum f;
        // The first four rows are the view matrix for row vectors, with the translation in row 3.
        for (int32_t i = 0; i < 4; ++i) f.m_rows[i][i] = 1.0f;
        f.m_rows[3][1] = -30.0f;  // the camera 30 up: view y = world y - 30
        MGShootingCubeVertex* v = w->CreateVertex({2.0f, 30.0f, c.z, 0.0f});
        // A recognisable old value: the step must save it as the previous projection before
        // writing the new one.
        v->projected = {9.0f, 9.0f, 9.0f, 9.0f};
        w->Step();
        // Read back after the step, because gravity has already moved the vertex a little below
        // 30.
        const float y = v->position.y - 30.0f;
        EXPECT_FLOAT_EQ(v->previousProjected.x, 9.0f);
        EXPECT_FLOAT_EQ(v->view.y, y);
        if (c.divided) {
            // The divisor is z with its sign, so 2 at depth -4 lands at -0.5.
            EXPECT_FLOAT_EQ(v->projected.x, 2.0f / c.z);
            EXPECT_FLOAT_EQ(v->projected.y, y / c.z);
            EXPECT_FLOAT_EQ(v->projected.w, 1.0f);
        } else {
            EXPECT_FLOAT_EQ(v->projected.x, 2.0f) << c.z;
            EXPECT_FLOAT_EQ(v->projected.y, y);
            EXPECT_FLOAT_EQ(v->projected.w, v->view.w);
        }
        // The depth is kept undivided in either case, so its sign still tells in front from
        // behind, which the shot test depends on.
        EXPECT_FLOAT_EQ(v->projected.z, c.z);
    }
}

TEST(ShootingCubePhysics, CornersThatMeetStayFiniteAndAreDrivenApart) {
    auto w = std::make_unique<MGShootingCubeWorld>();
    MGShootingCube* cube = MakeBareCube(*w, 0.0f, 20.0f, 0.0f);
    // A rest length of 0 makes the edge measure its ends, here 1 apart, so it has to be created
    // before the corners are moved together.
    MGShootingCubeEdge* e = w->CreateEdge(0, 0.0f, cube->corners[0], cube->corners[1]);
    for (MGShootingCubeVertex* v : cube->corners) v->position = {0.5f, 20.5f, 0.5f, 0.0f};
    w->Step();
    for (MGShootingCubeVertex* v : cube->corners) {
        EXPECT_TRUE(Finite(v->position));
        EXPECT_TRUE(Finite(v->velocity));
    }
    EXPECT_TRUE(Finite(cube->centre));
    // The edge remembers which way its ends lay at rest.
    EXPECT_LT(cube->corners[0]->position.x, cube->corners[1]->position.x);
    // The length is 0 against a rest of 1, so each end moves 0.4 outward.
    EXPECT_NEAR(cube->corners[1]->position.x - cube->corners[0]->position.x, 0.8f, 1e-5f);
    // The cube was built without edges and holds no reference to this one; the creation reference
    // is the test's to drop.
    e->Release();
}

#include "src/minigame/26Shooting/shooting_cube_form_grid.h"

TEST(ShootingCubePhysics, ADroppedBlockFloatsOnTheSeaWithoutComingApart) {
    auto w = std::make_unique<MGShootingCubeWorld>();
    // Declared after the world so that it is destroyed first, while the world its cubes belong to
    // still exists.
    auto grid = std::make_unique<MGShootingCubeFormGrid>();
    MGShootingCubeFormDesc desc;
    desc.width = 3, desc.height = 2, desc.depth = 2;
    ASSERT_EQ(grid->BuildBlock(desc), 1);
    MGShootingCube* out[MGShootingCubeWorld::kCubes] = {};
    ASSERT_EQ(grid->CreateCubes(out), 12);
    // The list head is not a vertex itself; the walk starts at its successor. Lifting every vertex
    // by the same amount leaves the edges at their lengths.
    for (MGShootingCubeVertex* v = w->m_liveVertices.nextOwner; v != nullptr; v = v->link.nextOwner) v->position.y += 5.0f;
    float restSpan = 0.0f;
    for (MGShootingCubeEdge* e = w->m_liveEdges.nextOwner; e != nullptr; e = e->liveLink.nextOwner)
        restSpan = std::fmax(restSpan, e->restLength);
    for (int32_t frame = 0; frame < 900; ++frame) w->Step();
    for (MGShootingCubeVertex* v = w->m_liveVertices.nextOwner; v != nullptr; v = v->link.nextOwner) {
        ASSERT_TRUE(Finite(v->position) && Finite(v->velocity));
        EXPECT_GT(v->position.y, -1.0f);
        EXPECT_LT(v->position.y, 4.0f);
        EXPECT_LT(std::fabs(v->velocity.y), 0.2f);  // it bobs on the water, it does not blow up
    }
    // The springs hold the lattice together: no edge ends up far from its rest length.
    for (MGShootingCubeEdge* e = w->m_liveEdges.nextOwner; e != nullptr; e = e->liveLink.nextOwner) {
        const ShootingVec4& a = e->ends[0]->position;
        const ShootingVec4& b = e->ends[1]->position;
        const float len = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        EXPECT_NEAR(len, e->restLength, 0.5f * e->restLength);
    }
    // With no live edges the loop above would check nothing and pass; the span would then still be
    // 0 and fail here.
    EXPECT_GT(restSpan, 0.0f);
}
