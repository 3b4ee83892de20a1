/*
 * Checks the cloth that a stage mesh makes for itself from the names and rest positions of its
 * model's bones. The fixture builds a model from a bone list and a geomRigidMesh on it, whose
 * constructor decides whether there is a banner, a golf flag or no cloth. UpdateFrame then takes
 * the roots from the mesh's world matrix, simulates and writes the result into the mesh's node
 * matrices. Other tests push a banner aside with the player's body and run stage cloth through the
 * cloth action. Meshes have to be destroyed before the models and the action they use.
 */
#include "src/cloth_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "src/action/action_manager.h"
#include "src/cloth_action.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/stage/stage_action.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "tests/src/cloth_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/src/mesh_fixture.h"

namespace {

using cloth_test::FloorScope;

struct Bone {
    const char* name;
    float x, y, z;
};

// Owns the models and meshes of a test, so the pointers returned by Model and Mesh stay good until
// TearDown. Growing the vector moves the owning pointers but not the meshes themselves.
class StageCloth : public mesh_fixture::MeshGraphics {
protected:
    // A stage model whose nodes are side by side under the root, each resting at its position.
    vqd::cgs_model* Model(const std::vector<Bone>& bones) {
        mesh_fixture::ModelBuilder b;
        b.spec.name = "s_flag";
        b.Material("shader");
        for (size_t i = 0; i < bones.size(); ++i) {
            zelk_test::gmd_node n;
            n.name = bones[i].name;
            // The rest pose is given in three rows: the position, a rotation whose last value of 1
            // means no turn, and a scale of 1 on each axis.
            n.custom_rest = true;
            n.rest[0][0] = bones[i].x;
            n.rest[0][1] = bones[i].y;
            n.rest[0][2] = bones[i].z;
            n.rest[1][3] = 1.0f;
            n.rest[2][0] = n.rest[2][1] = n.rest[2][2] = 1.0f;
            // The size before the push is the index the new node is about to get, so the link has
            // to be set first. The root is node 0 and the first bone of the list becomes node 1.
            b.spec.nodes.back().next_sibling = uint16_t(b.spec.nodes.size());
            b.spec.nodes.push_back(n);
        }
        const int32_t handle = Build(b.spec);
        // The function returns a value, so a fatal assertion cannot be used here; a failed build
        // is reported and gives a null model.
        EXPECT_GT(handle, 0);
        handles.push_back(handle);
        return handle > 0 ? vqd::gs_model_from_handle(uint32_t(handle)) : nullptr;
    }
    void TearDown() override {
        // The meshes use the models, so they go before the handles are released, and the graphics
        // are taken down last.
        meshes.clear();
        for (int32_t h : handles) ReleaseModelHandle(h);
        MeshGraphics::TearDown();
    }
    geomRigidMesh* Mesh(vqd::cgs_model* model) {
        // The last argument asks for cloth; with 0 the mesh gets none even if its bones fit.
        meshes.push_back(std::make_unique<geomRigidMesh>(model, 0, 0, 1));
        return meshes.back().get();
    }
    std::vector<int32_t> handles;
    std::vector<std::unique_ptr<geomRigidMesh>> meshes;
};

// The two named bones give the measures: their x of 0.4 is the width of the cloth, and the heights
// 2.0 and 1.8 give 0.2 between nodes. The other four only have to exist.
const std::vector<Bone> kBanner = {{"point01", 0.4f, 2.0f, 0}, {"point02", 0.4f, 1.8f, 0}, {"b1", 0, 0, 0},
                                   {"b2", 0, 0, 0}, {"b3", 0, 0, 0}, {"b4", 0, 0, 0}};
// point_c1 to point_c2 measures 0.3 down the strand and point_c1 to point_r1 measures 0.3 across,
// here along z. The two bones after point_c1 and after point_r1 belong to the same strand as the
// named one.
const std::vector<Bone> kGolf = {{"point_c1", 0, 2.0f, 0}, {"c2", 0, 0, 0}, {"c3", 0, 0, 0},
                                 {"point_c2", 0, 1.7f, 0}, {"point_r1", 0.0f, 2.0f, 0.3f}, {"r2", 0, 0, 0},
                                 {"r3", 0, 0, 0}};

TEST_F(StageCloth, BonesChooseTheFlagKind) {
    std::vector<Bone> both = kBanner;
    both.push_back({"point_c1", 0, 1, 0});
    struct Case {
        const char* what;
        std::vector<Bone> bones;
        const char* want;
    };
    const Case cases[] = {
        {"banner", kBanner, "banner"},
        {"golf", kGolf, "golf"},
        {"both: a banner", both, "banner"},
        {"neither", {{"pole", 0, 1, 0}}, "none"},
    };
    for (const Case& c : cases) {
        geomRigidMesh* mesh = Mesh(Model(c.bones));
        CClothObjStage* cloth = mesh->StageCloth();
        // Null is told apart from a cloth of some further class, so a wrong kind shows up as other
        // and not as none.
        const char* got = cloth == nullptr ? "none"
                          : dynamic_cast<CClothObjStageFlagNobori*>(cloth) != nullptr ? "banner"
                          : dynamic_cast<CClothObjStageFlagGolf*>(cloth) != nullptr   ? "golf"
                                                                                       : "other";
        EXPECT_STREQ(got, c.want) << c.what;
    }
    // A mesh made without cloth gets none.
    meshes.push_back(std::make_unique<geomRigidMesh>(Model(kBanner), 0, 0, 0));
    EXPECT_EQ(meshes.back()->StageCloth(), nullptr);
}

TEST_F(StageCloth, BannerGridComesFromTheNamedBones) {
    geomRigidMesh* mesh = Mesh(Model(kBanner));
    auto* banner = dynamic_cast<CClothObjStageFlagNobori*>(mesh->StageCloth());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->m_strands, 2);
    EXPECT_EQ(banner->m_nodesPerStrand, 5);
    EXPECT_FLOAT_EQ(banner->m_crossSpacing, 0.4f);
    EXPECT_NEAR(banner->m_alongSpacing, 0.2f, 1e-6f);
    // The first named bone is node 1 of its strand, not the root, so the root lies one spacing
    // higher: 2.0 + 0.2 = 2.2.
    EXPECT_NEAR(banner->m_param.rootOffset[1], 2.2f, 1e-6f);
    EXPECT_FLOAT_EQ(banner->m_param.rootOffset[0], 0.0f);
    // One bone for each model node except the root, so 6 for this model.
    EXPECT_EQ(banner->m_boneCount, mesh->m_model->node_count - 1);
    // The strand at the pole is held along its whole length; the other one swings free below its
    // root.
    for (uint32_t n = 0; n < 5; ++n) EXPECT_EQ(banner->Node(0, n)->pinned, 1) << n;
    EXPECT_EQ(banner->Node(1, 1)->pinned, 0);
}

TEST_F(StageCloth, BannerHangsWithoutWindAndWritesItsBones) {
    FloorScope noFloor(-1000.0f);
    geomRigidMesh* mesh = Mesh(Model(kBanner));
    auto* banner = mesh->StageCloth();
    ASSERT_NE(banner, nullptr);
    float (*nodes)[16] = mesh->MutableNodeMatrices();
    ASSERT_NE(nodes, nullptr);
    // A value that no rotation can hold, so the check after the run shows that the cloth wrote
    // this matrix. It lies on the diagonal, where transposing leaves it in place.
    nodes[2][0] = 99.0f;
    for (int f = 0; f < 120; ++f) banner->UpdateFrame();
    // The free strand hangs beside the pole at about its rest length per node.
    for (uint32_t n = 1; n < 5; ++n) {
        const ClothNode* node = banner->Node(1, n);
        EXPECT_LT(node->position[1], banner->Node(1, n - 1)->position[1]) << n;
        // The free strand is not joined to the pole by its root alone; the cross spacing of 0.4
        // keeps the lower nodes out at that distance as well.
        EXPECT_NEAR(node->position[0], 0.4f, 0.05f) << n;
    }
    EXPECT_NE(nodes[2][0], 99.0f);  // bone matrix 1 (node 1 of strand 1) landed at node 2
    // The mesh turns its node matrices into the draw palette in place (each matrix transposed): the height
    // sits in row 1, column 3.
    EXPECT_NEAR(nodes[2][7], banner->Node(1, 2)->position[1], 1e-5f);
}

TEST_F(StageCloth, GolfFlagDrivesTheBonesAfterItsNamedOnes) {
    FloorScope noFloor(-1000.0f);
    geomRigidMesh* mesh = Mesh(Model(kGolf));
    auto* golf = dynamic_cast<CClothObjStageFlagGolf*>(mesh->StageCloth());
    ASSERT_NE(golf, nullptr);
    EXPECT_EQ(golf->m_strands, 3);
    EXPECT_EQ(golf->m_nodesPerStrand, 3);
    EXPECT_NEAR(golf->m_crossSpacing, 0.3f, 1e-5f);
    EXPECT_NEAR(golf->m_alongSpacing, 0.3f, 1e-5f);
    // Nodes: 0 root, then the model's nodes 1..7 in order; point_c1 is node 1, point_r1 node 5.
    const uint16_t want[6] = {1, 2, 3, 5, 6, 7};
    // Each named bone is followed by the next two model nodes. Node 4, point_c2, is used only to
    // measure the spacing and is not driven.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(golf->m_boneList[i], want[i]) << i;
    for (int f = 0; f < 30; ++f) golf->UpdateFrame();
    for (uint32_t i = 0; i < golf->NodeCount(); ++i) EXPECT_TRUE(std::isfinite(golf->m_nodes[i].position[1]));
    // Only the roots follow the mesh; the free nodes are not placed again and trail behind by the simulation.
    const float before = golf->Node(1, 2)->position[0];
    // Moves the mesh 5 along x by writing its world matrix directly; the last row holds the
    // translation.
    float (*world)[4] = const_cast<float(*)[4]>(mesh->WorldMatrix());
    world[3][0] += 5.0f;
    golf->UpdateFrame();
    EXPECT_NEAR(golf->Node(0, 0)->position[0], 5.0f, 1e-4f);
    // Rigid motion would shift the tip by the full 5, so less than 4.5 shows that it was simulated
    // and not placed.
    EXPECT_LT(golf->Node(1, 2)->position[0] - before, 4.5f);
}

TEST_F(StageCloth, GolfBonesPastTheModelAreRefused) {
    std::vector<Bone> cut = {{"pole", 0, 0, 0}, {"point_c2", 0, 1.7f, 0}, {"point_r1", 0, 2, 0.3f},
                             {"point_c1", 0, 2, 0}};
    // point_c1 is the last model node, number 4, and its strand would need nodes 5 and 6 as well,
    // so the mesh makes no cloth.
    EXPECT_EQ(Mesh(Model(cut))->StageCloth(), nullptr);
}

// The player's motion bones: bone 13 at the chest, bone 10 at the hips, no turn.
float g_playerBones[14][16];
// Reports 14 bones so that index 13, the chest, is the last valid one. The motion argument is not
// looked at.
const float (*PlayerBones(Motion::HumanMotion*, uint32_t* count))[16] {
    *count = 14;
    return g_playerBones;
}

TEST_F(StageCloth, ABannerNearThePlayerMovesAsideForHisBodyScaledByHisHeightRow) {
    FloorScope noFloor(-1000.0f);
    ClothPlayerBody body;
    zelk_test::TestFighterSlots slots;
    // The body is refused at each missing step: first without a player, then with a player who has
    // no motion.
    EXPECT_FALSE(g_clothPlayerBody(&body));  // no player
    Fighter player;
    slots.SetPlayer(&player);
    EXPECT_FALSE(g_clothPlayerBody(&body));  // a player without a motion
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.boneMatrices = PlayerBones;
    g_HumanMotionServices.worldMatrix = nullptr;  // the frame from the position and heading
    // Every fifth of the 16 values is on the diagonal, which makes each bone an identity matrix.
    // Index 13, set below, is the height in the last row.
    for (auto& m : g_playerBones)
        for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    g_playerBones[13][13] = 1.5f;
    g_playerBones[10][13] = 1.0f;
    int32_t motionStandIn = 0;
    // The bone service ignores the pointer it is given, so the address of an int is enough for a
    // motion that is not null.
    player.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
    player.m_position = EntityVec4{0.3f, 0, 0, 1};
    player.m_angle = 0;
    player.GetDraw()->m_heightClass = 21;  // 230 cm, scale 1.24

    ASSERT_TRUE(g_clothPlayerBody(&body));
    // The bone lies at x 0 in the player's own space and the player stands at 0.3, so this shows
    // that the bones are taken into the world.
    EXPECT_FLOAT_EQ(body.startBone[3][0], 0.3f);
    EXPECT_FLOAT_EQ(body.startBone[3][1], 1.5f);
    EXPECT_FLOAT_EQ(body.endBone[3][1], 1.0f);
    EXPECT_FLOAT_EQ(body.heightScale, 1.24f);

    // Within 2 units of the banner the capsule follows the body and pushes the free strand out of it.
    geomRigidMesh* mesh = Mesh(Model(kBanner));
    auto* banner = dynamic_cast<CClothObjStageFlagNobori*>(mesh->StageCloth());
    ASSERT_NE(banner, nullptr);
    // Places the banner first, so that the node set by hand below is touched by Collide alone.
    banner->UpdateFrame();
    ClothNode* n = banner->Node(1, 4);
    // The point is 0.05 from the body's axis at x 0.3, and its height of 1.2 lies between the hips
    // at 1.0 and the chest at 1.5, so it is well inside the capsule.
    n->position[0] = 0.35f;
    n->position[1] = 1.2f;
    n->position[2] = 0.0f;
    banner->Collide();
    const ClothCapsule& cap = banner->m_colliders->m_capsules[0];
    // The height scale widens the radius from 0.35 to 0.434. The length comes from the bones, 1.5
    // - 1.0, and is not scaled again.
    EXPECT_NEAR(cap.start[3], 0.35f * 1.24f, 1e-6f);
    EXPECT_NEAR(cap.end[3], 0.5f, 1e-6f);
    const float dx = n->position[0] - 0.3f, dz = n->position[2];
    // The node is pushed out to the surface, at a distance of one radius from the axis.
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 0.35f * 1.24f, 1e-4f);

    // Farther than 2 units away the player is left out.
    player.m_position = EntityVec4{2.5f, 0, 0, 1};
    // The node goes back to where it was pushed from before, so a capsule left over from the last
    // call would move it again.
    n->position[0] = 0.35f;
    n->position[2] = 0.0f;
    banner->Collide();
    EXPECT_FLOAT_EQ(n->position[0], 0.35f);

    // Cleared while the int still exists, so the player is not destroyed with a pointer to
    // something that is no motion.
    player.m_motion = nullptr;
    g_HumanMotionServices = saved;
}

TEST_F(StageCloth, StageClothRegistersWithTheClothActionAndRunsInItsTask) {
    FloorScope noFloor(-1000.0f);
    CActionManager manager;
    g_pActionManager = &manager;
    auto* action = dynamic_cast<CActionCloth*>(CreateAction(kClothActionId, nullptr));
    ASSERT_NE(action, nullptr);
    geomRigidMesh* mesh = Mesh(Model(kBanner));
    // Making the mesh is enough to register its cloth; the test never adds it by hand.
    ASSERT_EQ(action->StageClothCount(), 1u);
    EXPECT_EQ(action->StageClothAt(0), mesh->StageCloth());
    const float before = mesh->StageCloth()->Node(1, 4)->position[1];
    action->StartClothFrame();
    // The nodes are read only after the finish call, because the task may still be working on them
    // between the two calls.
    action->FinishClothFrame();
    EXPECT_NE(mesh->StageCloth()->m_placed, 0);
    EXPECT_NE(mesh->StageCloth()->Node(1, 4)->position[1], before);
    // The cloth takes itself off the action's list when its mesh goes, so the meshes are cleared
    // while the action and the manager still exist and not left to TearDown.
    meshes.clear();
    EXPECT_EQ(action->StageClothCount(), 0u);
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

}  // namespace
