#include "src/entity/geom_rigid_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/src/entity/entity_fixture.h"

namespace {

class RigidMeshTest : public EntityWorldTest {
protected:
    // Visibility and depth come from outside, as for meshes whose owner culls them.
    geomRigidMesh* Mesh() {
        auto* g = new geomRigidMesh(nullptr, 1, 0, 0);
        g->m_externalVisible = &visible;
        g->m_externalDepth = &depth;
        meshes.emplace_back(g);
        return g;
    }
    uint8_t visible = 1;
    float depth = -5.0f;
    std::vector<std::unique_ptr<geomRigidMesh>> meshes;
};

TEST_F(RigidMeshTest, NeverCulledByDefaultAndDrawsTheNearModel) {
    geomRigidMesh* g = Mesh();
    depth = -1e30f;
    EXPECT_EQ(g->IsVisible(0), 1);
    EXPECT_EQ(g->m_model, g->m_nearModel);
    EXPECT_EQ(g->m_tooFar, 1);
    EXPECT_EQ(g->DrawOpaque4(), 0);  // too far for pass 4
    EXPECT_EQ(g->DrawOpaque10(), 1);
}

TEST_F(RigidMeshTest, FadesNearTheCamera) {
    geomRigidMesh* g = Mesh();
    g->m_nearOpacity = 0.5f;
    const struct { float depth, opacity; } cases[] = {{-0.75f, 0.5f}, {-1.5f, 1.0f}, {-0.7f, 0.5f}, {-0.9f, 0.625f}};
    for (const auto& c : cases) {
        depth = c.depth;
        g->IsVisible(0);
        EXPECT_NEAR(g->m_opacity, c.opacity, 1e-5f) << c.depth;
    }
    depth = -0.75f;
    g->IsVisible(0);
    EXPECT_EQ(g->DrawOpaque10(), 0);  // translucent: only pass 12 draws it
    EXPECT_EQ(g->DrawSorted12(), 1);
    g->m_options |= kMeshOptFixedOpacity;
    g->m_maxOpacity = 0.25f;
    g->IsVisible(0);
    EXPECT_EQ(g->m_opacity, 0.25f);
}

TEST_F(RigidMeshTest, HiddenGeometriesAreNeitherVisibleNorCastShadows) {
    geomRigidMesh* g = Mesh();
    g->m_hidden = 1;
    EXPECT_EQ(g->IsVisible(0), 0);
    EXPECT_EQ(g->IsVisible(2), 0);
}

TEST_F(RigidMeshTest, OptionBit3HidesForExactlyOneMainCameraTest) {
    geomRigidMesh* g = Mesh();
    g->m_options |= kMeshOptHideOneFrame;
    EXPECT_EQ(g->IsVisible(0), 0);
    EXPECT_EQ(g->IsVisible(1), 0);  // other cameras reuse the main camera's answer
    EXPECT_EQ(g->IsVisible(0), 1);
}

TEST_F(RigidMeshTest, PassOptionsSkipTheirPasses) {
    geomRigidMesh* g = Mesh();
    g->IsVisible(0);
    EXPECT_EQ(g->DrawOpaque4(), 1);
    EXPECT_EQ(g->DrawSorted5(), 1);
    EXPECT_EQ(g->DrawShadowA(), 1);
    EXPECT_EQ(g->DrawShadowB(), 0);  // shadow kind 4 casts in pass 2 only
    g->m_options |= kMeshOptNoPass5;
    EXPECT_EQ(g->DrawSorted5(), 0);
    EXPECT_EQ(g->DrawOpaque4(), 1);
    g->m_options |= kMeshOptNoPass4And5;
    EXPECT_EQ(g->DrawOpaque4(), 0);
}

TEST_F(RigidMeshTest, TransformPlacesTheWorldBox) {
    geomRigidMesh* g = Mesh();
    OrientedBox local;
    local.centre = {1, 0, 0, 0};
    local.halfExtents = {1, 2, 3, 0};
    g->SetBox(local, 0);
    g->SetPosition({10, 0, 0, 0});
    const float s = std::sqrt(0.5f);
    g->SetRotation({0, s, 0, s});  // a quarter turn about y
    g->UpdateTransform();
    EXPECT_NEAR(g->WorldBox().centre.x, 10.0f, 1e-5f);
    EXPECT_NEAR(g->WorldBox().centre.z, -1.0f, 1e-5f);
    OrientedBox bounds;
    BoxWorldBounds(&bounds, g->WorldBox());
    EXPECT_NEAR(bounds.halfExtents.x, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.halfExtents.z, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.centre.w, std::sqrt(14.0f), 1e-5f);
}

}  // namespace
