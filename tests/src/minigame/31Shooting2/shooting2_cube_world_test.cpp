// The second gallery's soft cube world: exposed faces entering and leaving the face list, what detaching
// leaves, group labels after a split, plane queries and shade setters, the frame step with the heavier
// gravity and the ground bounce, and the sphere sweeps and push-out of the shots and the gun.
#include "src/minigame/31Shooting2/shooting2_cube_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "tests/support/shooting2_cube_block.h"

using namespace MGShooting;
using shooting2_fixture::BuildCubeRow;

namespace {

// Counts the exposed faces only, since a face between linked cubes is out of the list.
int32_t FacesInList(const MGShooting2CubeWorld& w) {
    int32_t n = 0;
    for (const MGShooting2CubeFace* f = w.m_faces.nextOwner; f != nullptr; f = f->link.nextOwner) ++n;
    return n;
}

// Matrices here keep the translation in elements 12 to 14, as the shift matrix further down shows.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Shooting2CubeWorld, LinkedNeighboursHideTheirTouchingFaces) {
    auto w = std::make_unique<MGShooting2CubeWorld>();
    auto row = BuildCubeRow(*w, 2);
    // Two cubes have twelve faces, and the touching pair is hidden.
    EXPECT_EQ(FacesInList(*w), 10);
    EXPECT_FALSE(row[0]->faces[kCubePlusX].link.Linked());
    EXPECT_FALSE(row[1]->faces[kCubeMinusX].link.Linked());
    EXPECT_TRUE(row[0]->faces[kCubeMinusX].link.Linked());
    // The faces keep the corners of their side: the +x face of the left cube is the shared square.
    for (const MGShooting2CubeVertex* v : row[0]->faces[kCubePlusX].corners) EXPECT_FLOAT_EQ(v->position.x, 1.0f);
    // Cutting the link has to put both touching faces back in the list, one for each cube.
    row[0]->Unlink();
    EXPECT_EQ(FacesInList(*w), 12);
    // A cube whose flag is 0 keeps its faces out of the list, also when its links are cut.
    row[0]->LinkNeighbour(kCubePlusX, row[1]);
    // Clearing the flag governs later exposure, while SetExposed(0) takes out the faces already
    // listed. After Unlink only the left cube gets its touching face back, which leaves its six.
    row[1]->facesExposed = 0;
    for (MGShooting2CubeFace& f : row[1]->faces) f.SetExposed(0);
    row[1]->Unlink();
    EXPECT_EQ(FacesInList(*w), 6);
    for (const MGShooting2CubeFace& f : row[1]->faces) EXPECT_FALSE(f.link.Linked());
    row[0]->Release();
    EXPECT_EQ(FacesInList(*w), 0);
}

TEST(Shooting2CubeWorld, DetachGivesPrivateCornersAndExposesTheCutFaces) {
    auto w = std::make_unique<MGShooting2CubeWorld>();
    // Corner 7 is the far corner on all three axes, so for the left cube it is created at (4, 2,
    // 6).
    auto row = BuildCubeRow(*w, 2, {3.0f, 1.0f, 5.0f, 1.0f});
    MGShooting2Cube* left = row[0];
    MGShooting2Cube* right = row[1];
    // Creation shade is (0, 0, x, z) of the creation position.
    EXPECT_FLOAT_EQ(left->corners[7]->shade.z, 4.0f);
    EXPECT_FLOAT_EQ(left->corners[7]->shade.w, 6.0f);
    // An arbitrary mark on the shared vertex: the private copy made by Detach must carry it over,
    // as it must the shade.
    left->corners[7]->tangentCounts[0] = 3;
    ASSERT_EQ(left->Detach(), 1);
    EXPECT_EQ(FacesInList(*w), 12);
    for (int32_t i = 0; i < 8; ++i) {
        // Four is the count of a corner that no other cube shares; a higher one would mean that a
        // reference to the old lattice was left behind.
        EXPECT_EQ(left->corners[i]->references, 4) << i;
        EXPECT_EQ(right->corners[i]->references, 4) << i;
    }
    for (int32_t e = 0; e < 12; ++e) {
        EXPECT_EQ(left->edges[e]->references, 1) << e;
        EXPECT_EQ(left->edges[e]->ends[0], left->corners[kShootingCubeEdges[e].a]);
    }
    EXPECT_EQ(left->corners[7]->tangentCounts[0], 3);
    EXPECT_FLOAT_EQ(left->corners[7]->shade.z, 4.0f);
    // The faces hold corner pointers of their own, so Detach must redirect them too, or they would
    // go on following the neighbour's vertices.
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(left->faces[f].corners[k], left->corners[kShooting2FaceCorners[f][k]]);
    // The joined pair used 12 vertices and 20 edges; apart they need 16 and 24.
    EXPECT_EQ(w->FreeVertexCount(), MGShooting2CubeWorld::kVertices - 16);
    EXPECT_EQ(w->FreeEdgeCount(), MGShooting2CubeWorld::kEdges - 24);
}

// Detach needs a full cube's supply, eight vertices and twelve edges, free beforehand, although
// the net use grows by only four of each. One short in either pool refuses it.
TEST(Shooting2CubeWorld, DetachRefusesWhenThePoolsCannotSupplyACube) {
    const struct { int32_t vertexFree, edgeFree, result; } cases[] = {{7, 100, 0}, {100, 11, 0}, {8, 12, 1}};
    for (const auto& c : cases) {
        auto w = std::make_unique<MGShooting2CubeWorld>();
        auto row = BuildCubeRow(*w, 2);
        // Serves as both ends of the filler edges. It is made before the pools are drained, so it
        // is already part of the count and the edges take no further vertices.
        MGShooting2CubeVertex* spare = w->CreateVertex({});
        while (w->FreeVertexCount() > c.vertexFree) w->CreateVertex({});
        while (w->FreeEdgeCount() > c.edgeFree) w->CreateEdge(0, 1.0f, spare, spare);
        MGShooting2CubeVertex* before = row[0]->corners[1];
        EXPECT_EQ(row[0]->Detach(), c.result) << c.vertexFree << " " << c.edgeFree;
        if (c.result == 0) {
            // A refusal must change nothing: same corners, same link, same hidden face and no
            // vertex taken from the pool.
            EXPECT_EQ(row[0]->corners[1], before);
            EXPECT_EQ(row[0]->neighbours[kCubePlusX], row[1]);
            EXPECT_FALSE(row[0]->faces[kCubePlusX].link.Linked()) << "still joined: the shared face stays hidden";
            EXPECT_EQ(w->FreeVertexCount(), c.vertexFree);
        } else {
            EXPECT_NE(row[0]->corners[1], before);
        }
    }
}

// Taking the middle cube out of a row of three, by detaching or by destroying it, leaves two ends
// that no longer reach each other and must not keep a common label.
TEST(Shooting2CubeWorld, SplittingAGroupLabelsThePiecesAnew) {
    enum { kDetach, kRelease };
    for (int32_t how : {kDetach, kRelease}) {
        auto w = std::make_unique<MGShooting2CubeWorld>();
        auto row = BuildCubeRow(*w, 3);
        EXPECT_EQ(row[2]->CountGroupCubes(), 3);
        const uint32_t whole = row[0]->groupId;
        // Vertices carry the group label as well, so relabelling has to reach them and not just
        // the cubes.
        EXPECT_EQ(row[2]->corners[7]->groupId, whole);
        if (how == kDetach) {
            EXPECT_EQ(row[1]->Detach(), 1);
        } else {
            row[1]->Release();
        }
        EXPECT_EQ(row[0]->CountGroupCubes(), 1) << how;
        EXPECT_EQ(row[2]->CountGroupCubes(), 1) << how;
        // New labels count upward, so a piece can't be mistaken for the group it came from.
        EXPECT_GT(row[0]->groupId, whole);
        EXPECT_NE(row[0]->groupId, row[2]->groupId);
    }
}

// The queries return the lowest and highest signed plane distance over the whole group, whichever
// cube is asked. For the plane (-1, 0, 0, 0.5) and x from 0 to 2 that is -2 + 0.5 = -1.5 up to
// 0.5.
TEST(Shooting2CubeWorld, PlaneQueriesAndShadeSettersCoverTheGroup) {
    auto w = std::make_unique<MGShooting2CubeWorld>();
    auto row = BuildCubeRow(*w, 2, {0.0f, 1.0f, 0.0f, 1.0f});  // x 0..2, y 1..2, z 0..1
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    const struct {
        float plane[4];
        const float* m;
        float lo, hi;
    } cases[] = {
        {{1, 0, 0, 0}, nullptr, 0.0f, 2.0f},
        {{0, 1, 0, -1}, nullptr, 0.0f, 1.0f},
        {{-1, 0, 0, 0.5f}, nullptr, -1.5f, 0.5f},
        {{1, 0, 0, 0}, shift, 10.0f, 12.0f},
    };
    for (const auto& c : cases) {
        float lo, hi;
        if (c.m == nullptr) {
            row[0]->GetRange(c.plane, &lo, &hi);
            // Asked of the other cube on purpose. The block has not moved, so its rest shape gives
            // the same numbers as its current one.
            EXPECT_FLOAT_EQ(row[1]->GetMin(c.plane), c.lo);
            EXPECT_FLOAT_EQ(row[1]->GetRestMax(c.plane), c.hi);
        } else {
            EXPECT_FLOAT_EQ(row[0]->GetMinTransformed(c.plane, c.m), c.lo);
            row[0]->GetRestRangeTransformed(c.plane, c.m, &lo, &hi);
        }
        EXPECT_FLOAT_EQ(lo, c.lo) << c.plane[0] << c.plane[1] << c.plane[3];
        EXPECT_FLOAT_EQ(hi, c.hi);
    }
    // The plane's offset cancels out of an extent: 102 - 100 = 2.
    const float offset[4] = {1, 0, 0, 100};
    EXPECT_FLOAT_EQ(row[0]->GetRestExtent(offset), 2.0f);
    row[0]->SetShadeDistance({0.0f, 1.0f, 0.0f, 0.0f});
    // Corner 7 of the right cube is at (2, 2, 1), so its distance from (0, 1, 0) is the root of 4
    // + 1 + 1.
    EXPECT_FLOAT_EQ(row[1]->corners[7]->shade.y, std::sqrt(6.0f));
    row[0]->SetShadePlanar(shift);
    // The planar setter writes the transformed x and y, here 2 + 10 and 2, where creation had
    // written x and z.
    EXPECT_FLOAT_EQ(row[1]->corners[7]->shade.z, 12.0f);
    EXPECT_FLOAT_EQ(row[1]->corners[7]->shade.w, 2.0f);
}

TEST(Shooting2CubePhysics, FreeFallIsHeavierAndDampedTowardTheDrift) {
    for (const float driftX : {0.0f, 0.1f}) {
        auto w = std::make_unique<MGShooting2CubeWorld>();
        // The environment is not passed to Step; being alive is enough for its drift to be picked
        // up.
        MGShooting2Environment env;
        env.m_driftVelocity[0] = driftX;
        MGShooting2CubeVertex* v = w->CreateVertex({0.0f, 50.0f, 0.0f, 0.0f});
        float vy = 0.0f, vx = 0.0f, y = 50.0f;
        for (int32_t frame = 0; frame < 3; ++frame) {
            w->Step();
            // The order matters: gravity is added first and then damped with the rest, and the
            // position moves by the new velocity. The first frame gives -0.003266667 x 0.98 =
            // -0.0032013.
            vy = (vy - 0.003266667f) * 0.98f;
            // Damping acts on the difference from the drift, so a vertex at rest in a drift of 0.1
            // gains 0.002 in the first frame.
            vx = (vx - driftX) * 0.98f + driftX;
            y += vy;
            EXPECT_NEAR(v->velocity.y, vy, 1e-7f) << driftX << " " << frame;
            EXPECT_NEAR(v->velocity.x, vx, 1e-7f);
            EXPECT_NEAR(v->position.y, y, 1e-5f);
        }
    }
}

// Reports a ground point for any position, even one high above it, so Integrate itself has to
// decide whether the vertex has gone below.
bool FlatGround(const void* ground, MGShooting2GroundHit* hit, const float* point) {
    (void)ground;
    hit->point[0] = point[0], hit->point[1] = 0.0f, hit->point[2] = point[2];
    hit->normal[0] = 0.0f, hit->normal[1] = 1.0f, hit->normal[2] = 0.0f;
    return true;
}

// From 0.01 the damped speed of -0.4932 would carry the vertex to about -0.483, so it is set on
// the ground and bounces. From 2.0 it ends at about 1.507 and keeps falling.
TEST(Shooting2CubePhysics, TheGroundPutsAVertexBackAndBouncesIt) {
    const struct {
        float y, vy;
        bool bounces;
    } cases[] = {{0.01f, -0.5f, true}, {2.0f, -0.5f, false}};
    for (const auto& c : cases) {
        MGShooting2CubeVertex v;
        v.position = {0.0f, c.y, 0.0f, 0.0f};
        v.velocity = {0.1f, c.vy, 0.0f, 0.0f};
        MGShooting2CubeWorld::Integrate(v, {}, FlatGround, nullptr);
        const float vx = 0.1f * 0.98f, vy = (c.vy - 0.003266667f) * 0.98f;
        if (c.bounces) {
            EXPECT_FLOAT_EQ(v.position.y, 0.0f);
            EXPECT_NEAR(v.velocity.y, -vy, 1e-6f) << "normal part reflected";
            EXPECT_NEAR(v.velocity.x, vx * 0.8f, 1e-7f) << "tangential part keeps 80 %";
        } else {
            EXPECT_NEAR(v.position.y, c.y + vy, 1e-6f);
            EXPECT_NEAR(v.velocity.y, vy, 1e-7f);
            EXPECT_NEAR(v.velocity.x, vx, 1e-7f);
        }
    }
}

// One bad component discards the x part too: the speed is 0.5 x 0.98 = 0.49, with nothing of the
// impulse of 1. The impulse is still cleared, so the NaN can't return in the next step.
TEST(Shooting2CubePhysics, ANonFiniteImpulseIsDroppedWhole) {
    MGShooting2CubeVertex v;
    v.velocity = {0.5f, 0.0f, 0.0f, 0.0f};
    v.impulse = {1.0f, NAN, 0.0f, 0.0f};
    MGShooting2CubeWorld::Integrate(v, {}, nullptr, nullptr);
    EXPECT_FLOAT_EQ(v.velocity.x, 0.5f * 0.98f);
    EXPECT_TRUE(std::isfinite(v.position.y));
    EXPECT_EQ(v.impulse.y, 0.0f);
}

TEST(Shooting2CubePhysics, TangentsAverageTheXAndZEdges) {
    auto w = std::make_unique<MGShooting2CubeWorld>();
    auto row = BuildCubeRow(*w, 2);
    w->UpdateTangents();
    const MGShooting2CubeVertex* shared = row[0]->corners[1];
    // The shared corner has an x edge from each cube but only one z edge, because the cubes share
    // the edges of their common square.
    EXPECT_EQ(shared->tangentCounts[0], 2);
    EXPECT_FLOAT_EQ(shared->tangent.x, 1.0f);
    EXPECT_EQ(shared->tangentCounts[1], 1);
    EXPECT_FLOAT_EQ(shared->bitangent.z, 1.0f);
    MGShooting2CubeVertex* lone = w->CreateVertex({});
    w->UpdateTangents();
    // A vertex without edges has nothing to average and falls back to the x axis for both
    // directions, which avoids a division by a zero count.
    EXPECT_FLOAT_EQ(lone->tangent.x, 1.0f);
    EXPECT_FLOAT_EQ(lone->bitangent.x, 1.0f);
}

// Two lone cubes on the line y = 1.5, z = 0.5: one at x 0..1, one at x 5..6 made after it (so its faces
// come first in the face list).
struct TwoCubes {
    // Members are initialised in the order they are declared, so the world has to stay ahead of
    // the cubes built in it.
    std::unique_ptr<MGShooting2CubeWorld> w = std::make_unique<MGShooting2CubeWorld>();
    MGShooting2Cube* nearCube = BuildCubeRow(*w, 1, {0.0f, 1.0f, 0.0f, 1.0f})[0];
    MGShooting2Cube* farCube = BuildCubeRow(*w, 1, {5.0f, 1.0f, 0.0f, 1.0f})[0];
    TwoCubes() {
        nearCube->Place(kIdentity);
        farCube->Place(kIdentity);
    }
};

TEST(Shooting2CubeSweep, TheNearerFaceWinsThoughItComesLaterInTheList) {
    TwoCubes t;
    // Establishes the premise: the far cube's faces are met first, so a sweep that stopped at its
    // first hit would return the wrong face.
    ASSERT_EQ(t.w->m_faces.nextOwner, &t.farCube->faces[5]);
    MGShooting2SweepResult out;
    MGShooting2CubeFace* f = t.w->SweepSphere(&out, {-5.0f, 1.5f, 0.5f, 1.0f}, {20.0f, 1.5f, 0.5f, 1.0f}, 0.1f);
    ASSERT_EQ(f, &t.nearCube->faces[kCubeMinusX]);
    EXPECT_EQ(t.w->FindCubeOfFace(f), t.nearCube);
    EXPECT_EQ(out.hit, 1);
    // A face is hit as a sphere about its centre, not as a flat square. For a unit face the radius
    // is about 0.354, so the contact point lies that far in front of the face.
    const float r = std::sqrt(0.5f) * 0.5f;  // half the corner distance from the face centre
    EXPECT_FLOAT_EQ(f->radius, r);
    EXPECT_NEAR(out.point.x, -r, 1e-5f);
    // The time is along the sweep as the far block's face had already shortened it.
    const float shortened = 5.0f - r - 0.1f + 5.0f;
    // Each hit shortens the sweep for the faces after it, and the time is a fraction of that
    // shorter path: about 4.546 / 9.546 = 0.476, not 4.546 / 25. A caller can't apply it to the
    // segment it passed in.
    EXPECT_NEAR(out.time, (5.0f - r - 0.1f) / shortened, 1e-5f);
    EXPECT_NEAR(out.plane.x, -1.0f, 1e-5f);
    EXPECT_NEAR(out.plane.y, 0.0f, 1e-5f);
    // Substituting the contact point x = -r into the plane, -x - r, gives zero, so the plane
    // passes through that point.
    EXPECT_NEAR(out.plane.w, -r, 1e-5f);
    // A shot that passes beside both blocks hits nothing.
    MGShooting2SweepResult miss;
    EXPECT_EQ(t.w->SweepSphere(&miss, {-5.0f, 9.0f, 0.5f, 1.0f}, {20.0f, 9.0f, 0.5f, 1.0f}, 0.1f), nullptr);
    EXPECT_EQ(miss.hit, 0);
    // A face that belongs to no cube of the world gives null.
    MGShooting2CubeFace stray;
    EXPECT_EQ(t.w->FindCubeOfFace(&stray), nullptr);
}

TEST(Shooting2CubeSweep, AStillShotMeetsOnlyAFaceThatMovesIntoIt) {
    for (const float speed : {0.0f, 0.5f}) {
        TwoCubes t;
        // Imitates a step already taken: the position is the one after the move, and the velocity
        // tells the sweep where the face came from.
        for (MGShooting2CubeVertex* v : t.nearCube->corners) {
            v->velocity = {speed, 0.0f, 0.0f, 0.0f};
            v->position.x += speed;
        }
        // The corners were moved directly, so the face bounds have to be brought up to date before
        // the sweep.
        for (MGShooting2CubeFace& f : t.nearCube->faces) f.RefreshBounds();
        MGShooting2SweepResult out;
        // Clear of the +x face before the step, inside its reach after it.
        const ShootingVec4 at = {1.6f, 1.5f, 0.5f, 1.0f};
        // Start and end are equal, so only the face's motion can make a hit. Its reach of about
        // 0.454 ends at 1.454 before the step and at 1.954 after it, with the shot at 1.6 between
        // them.
        MGShooting2CubeFace* f = t.w->SweepSphere(&out, at, at, 0.1f);
        if (speed == 0.0f) {
            EXPECT_EQ(f, nullptr);
        } else {
            EXPECT_EQ(f, &t.nearCube->faces[kCubePlusX]);
            EXPECT_GT(out.time, 0.0f);
            EXPECT_LT(out.time, 1.0f);
        }
    }
}

TEST(Shooting2CubeSweep, PushOutMovesOnlyAMeasuredFace) {
    TwoCubes t;
    MGShooting2CubeFace& face = t.nearCube->faces[kCubeMinusX];
    MGShooting2SweepResult contact;
    contact.plane = {-1.0f, 0.0f, 0.0f, -0.2f};  // the plane x = -0.2, its front toward -x
    face.PushOut(contact);
    EXPECT_FLOAT_EQ(face.centre.x, 0.0f) << "radius not measured since the step";
    EXPECT_FLOAT_EQ(face.corners[0]->position.x, 0.0f);
    MGShooting2SweepResult out;
    // Besides finding the face, the sweep measures its radius, which PushOut needs before it will
    // move anything.
    ASSERT_EQ(t.w->SweepSphere(&out, {-5.0f, 1.5f, 0.5f, 1.0f}, {20.0f, 1.5f, 0.5f, 1.0f}, 0.1f), &face);
    face.PushOut(contact);
    const float r = face.radius;
    // The face goes back until its whole sphere is behind the plane: with the plane at x = -0.2
    // and a radius of 0.354, the centre ends at about 0.154.
    EXPECT_NEAR(face.centre.x, r - 0.2f, 1e-6f);
    for (const MGShooting2CubeVertex* v : face.corners) {
        EXPECT_NEAR(v->position.x, r - 0.2f, 1e-6f);
        // The velocity gains the same shift as the position. It was zero before, so the two
        // numbers agree.
        EXPECT_NEAR(v->velocity.x, r - 0.2f, 1e-6f);
    }
    // A face already behind the plane stays.
    contact.plane = {-1.0f, 0.0f, 0.0f, -5.0f};
    face.PushOut(contact);
    EXPECT_NEAR(face.centre.x, r - 0.2f, 1e-6f);
}

}  // namespace
