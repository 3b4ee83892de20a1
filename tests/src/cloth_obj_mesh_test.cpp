#include "src/cloth_obj_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/model/material_state.h"
#include "src/cloth_human.h"
#include "src/cloth_mesh/cloth_mesh.h"
#include "src/human_draw.h"
#include "src/human_draw_pass.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/src/cloth_fixture.h"
#include "tests/support/cloth_mesh_writer.h"

namespace {

using cloth_test::Dist;
using cloth_test::FloorScope;
using cloth_test::Skeleton;

struct MeshRig {
    Skeleton skeleton{{{"base", {0, 0, 0}}, {"root", {0, 0, 0}}}};
    CClothHuman set;
    CClothObjMesh* cloth = nullptr;
    MeshRig(const zelk_test::ClothMeshSpec& spec, const char* model, uint32_t type = 99) {
        const std::vector<uint8_t> file = zelk_test::cloth_mesh_file(spec);
        cloth = SetupMeshCloth(&set, &skeleton.model, file.data(), file.size(), type, model);
        if (cloth != nullptr) {
            set.Add(cloth);
            set.AttachDraw(&skeleton.model, 1.0f);
            set.m_warmup = 0;
        }
    }
    const cloth_mesh::Vertex& V(uint32_t s, uint32_t n) { return cloth->Mesh()->At(s, n); }
};

TEST(ClothMeshObj, RefusesAMeshWhoseBonesTheModelLacks) {
    zelk_test::ClothMeshSpec spec;
    spec.bone = 2;  // the rig has two bones
    MeshRig rig(spec, "c_cw_skirt");
    EXPECT_EQ(rig.cloth, nullptr);
    zelk_test::ClothMeshSpec ok;
    ok.bone = 1;
    MeshRig good(ok, "c_cw_skirt");
    ASSERT_NE(good.cloth, nullptr);
    EXPECT_EQ(good.cloth->GetUserValue(), 99u);
    EXPECT_EQ(good.cloth->IsSynchronous(), 0);
}

TEST(ClothMeshObj, TypeNumbersChooseTheClass) {
    struct Case {
        uint32_t type;
        int32_t kind;
        bool colliders;
    };
    const Case cases[] = {{10, 10, true}, {11, 10, true}, {20, 10, true}, {21, 10, true}, {22, 10, true}, {7, 0, false}};
    for (const Case& c : cases) {
        MeshRig rig(zelk_test::ClothMeshSpec{}, "c_cw_unknown", c.type);
        ASSERT_NE(rig.cloth, nullptr) << c.type;
        EXPECT_EQ(rig.cloth->GetKind(), c.kind) << c.type;
        EXPECT_EQ(rig.cloth->GetColliders() != nullptr, c.colliders) << c.type;
    }
    MeshRig suit(zelk_test::ClothMeshSpec{}, "c_cm_hodan");
    ASSERT_NE(dynamic_cast<CClothObjMeshSuit*>(suit.cloth), nullptr);
    EXPECT_FLOAT_EQ(suit.cloth->m_animWeightDefault, 0.1f);
    EXPECT_FLOAT_EQ(suit.cloth->m_maxDeviation, 0.12f);
}

TEST(ClothMeshObj, SkinWeightDecidesThePullTowardsTheSkinnedShape) {
    struct Case {
        uint8_t freeByte;
        float weight;
        float wantPull;
    };
    const Case cases[] = {{0, 0.5f, 1.0f}, {255, 0.5f, 0.5f}, {0, 0.0f, 1.0f}, {255, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        zelk_test::ClothMeshSpec spec;
        spec.freeByte = c.freeByte;
        MeshRig rig(spec, "c_cw_skirt");
        ASSERT_NE(rig.cloth, nullptr);
        rig.cloth->m_animWeight = c.weight;
        rig.cloth->m_maxDeviation = 10.0f;
        rig.cloth->PullToSkin();
        EXPECT_FLOAT_EQ(rig.cloth->Node(1, 2)->pull, c.wantPull) << int(c.freeByte) << " " << c.weight;
    }
}

// A node inside a body capsule leaves it on the side of its skinned reference point (raised by the extra
// offset when one is given), not along the shortest way out.
TEST(ClothMeshObj, ANodeInsideACapsuleLeavesTowardsItsReferencePoint) {
    MeshRig rig(zelk_test::ClothMeshSpec{}, "c_cw_skirt");
    ASSERT_NE(rig.cloth, nullptr);
    const float* ref = rig.V(1, 2).position;
    // An upright capsule of radius 0.1 from 1 m below to 1 m above the reference point, its axis 0.05 before
    // the reference point in x.
    const float cx = ref[0] - 0.05f, r = 0.1f;
    const ClothCapsule cap{{cx, ref[1] - 1.0f, ref[2], r}, {0, 1, 0, 0}, {cx, ref[1] + 1.0f, ref[2], 2.0f}};
    struct Case {
        float extraY;
        float minX, maxX, minY, maxY;  // where the node ends
    };
    const Case cases[] = {
        // Out through the side facing the reference point (the shortest way would be the other side).
        {0.0f, cx + r - 2e-3f, cx + r + 2e-3f, ref[1] - 1e-4f, ref[1] + 1e-4f},
        // Cast from high above, so out through the top of the capsule.
        {1.0f, cx - r, cx + r, ref[1] + 1.0f, ref[1] + 1.0f + r + 1e-3f},
    };
    for (const Case& c : cases) {
        ClothNode* node = rig.cloth->Node(1, 2);
        node->position[0] = cx - 0.02f;  // inside, on the far side of the axis from the reference
        node->position[1] = ref[1];
        node->position[2] = ref[2];
        const float extra[4] = {0, c.extraY, 0, 0};
        rig.cloth->CollideCapsule(cap, extra);
        EXPECT_GE(node->position[0], c.minX) << c.extraY;
        EXPECT_LE(node->position[0], c.maxX) << c.extraY;
        EXPECT_GE(node->position[1], c.minY) << c.extraY;
        EXPECT_LE(node->position[1], c.maxY) << c.extraY;
        EXPECT_NEAR(node->frame[3][1], node->position[1], 1e-6f) << c.extraY;
    }
}

TEST(ClothMeshObj, TiedVerticesSitOnTheSkinnedMesh) {
    FloorScope noFloor(-1000.0f);
    zelk_test::ClothMeshSpec spec;
    spec.freeByte = 0;
    MeshRig rig(spec, "c_cw_skirt");
    ASSERT_NE(rig.cloth, nullptr);
    rig.cloth->m_animWeight = rig.cloth->m_animWeightDefault = 0.5f;
    rig.skeleton.SetTranslation(0, 0.3f, 0, 0);  // every vertex is skinned to bone 0, moved 0.3 m
    for (int f = 0; f < 5; ++f) rig.set.Calc();
    for (uint32_t s = 0; s < 4; ++s)
        for (uint32_t n = 0; n < 3; ++n) {
            EXPECT_NEAR(rig.V(s, n).position[0], float(s) * 0.1f + 0.3f, 2e-3f) << s << n;
            EXPECT_NEAR(rig.V(s, n).position[1], -float(n) * 0.1f, 2e-3f) << s << n;
        }
}

TEST(ClothMeshObj, OpenRingLeavesTheLastAndFirstStrandsApart) {
    for (uint8_t closed : {0, 1}) {
        zelk_test::ClothMeshSpec spec;
        spec.closed = closed;
        MeshRig rig(spec, "c_cw_skirt");
        ASSERT_NE(rig.cloth, nullptr);
        CClothObjMesh& c = *rig.cloth;
        c.m_structStiffness = 0.0f;
        c.m_shearStiffness = 0.0f;
        // Strand 0's free nodes are pulled far to -x; only a closed ring joins them to the last strand.
        const float lastX = c.Node(3, 1)->position[0];
        for (uint32_t n = 1; n < 3; ++n) c.Node(0, n)->position[0] = -5.0f;
        c.CClothObjBase::SolveConstraints();
        if (closed != 0)
            EXPECT_LT(c.Node(3, 1)->position[0], lastX - 0.1f);
        else
            EXPECT_GT(c.Node(3, 1)->position[0], lastX - 0.05f);
        EXPECT_EQ(c.m_seam, closed != 0 ? 0xFFFF : 0);
    }
}

class MotionOwner : public ClothOwner {
public:
    void GetWorldMatrix(float out[4][4]) const override {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) out[r][c] = r == c ? 1.0f : 0.0f;
        out[3][0] = x;
    }
    int32_t GetCurrentMotion() const override { return motion; }
    int32_t motion = 0;
    float x = 0.0f;
};

int g_refreshes = 0;
void CountRefresh(void* context) { g_refreshes += *static_cast<int*>(context); }

TEST(ClothMeshObj, ALinkedSuitDrivesTheBodyBonesInModelSpaceAndHasTheBodyReskinned) {
    FloorScope noFloor(-1000.0f);
    zelk_test::ClothMeshSpec spec;
    spec.strands = 28;  // the suit reads strand 27
    spec.nodes = 5;
    MeshRig rig(spec, "c_cm_hodan");
    auto* suit = dynamic_cast<CClothObjMeshSuit*>(rig.cloth);
    ASSERT_NE(suit, nullptr);
    MotionOwner owner;
    owner.x = 5.0f;  // the person stands 5 along x
    rig.set.SetOwner(&owner);
    Skeleton body{{{"b0", {0, 0, 0}}, {"b1", {0, 0, 0}}, {"b2", {0, 0, 0}}, {"b3", {0, 0, 0}}}};
    int weight = 1;
    body.model.refresh = CountRefresh;
    body.model.refreshContext = &weight;

    g_refreshes = 0;
    rig.set.PrepareAll();  // not linked yet: nothing to redo
    EXPECT_EQ(g_refreshes, 0);
    EXPECT_EQ(suit->HasLinkedModel(), 0);
    rig.set.SetupPartModel(&body.model, "B0_c_cm_hodan", "", "c_cm_hodan", 0);
    EXPECT_EQ(suit->HasLinkedModel(), 1);
    rig.set.Calc();
    EXPECT_EQ(body.changed, 1);
    // Bone 3 is node 4 of strand 27, taken back from the world into the body's model space.
    const float* p = suit->Node(27, 4)->position;
    EXPECT_NEAR(body.Bone(3)[12], p[0] - 5.0f, 1e-5f);
    EXPECT_NEAR(body.Bone(3)[13], p[1], 1e-5f);
    EXPECT_NEAR(body.Bone(3)[14], p[2], 1e-5f);
    rig.set.PrepareAll();
    EXPECT_EQ(g_refreshes, 1);
}

TEST(ClothMeshObj, SuitMotionsPutTheVerticesOnTheSkin) {
    FloorScope noFloor(-1000.0f);
    zelk_test::ClothMeshSpec spec;
    spec.freeByte = 255;  // free vertices: only the animation weight holds them
    MeshRig rig(spec, "c_cm_hodan");
    ASSERT_NE(rig.cloth, nullptr);
    MotionOwner owner;
    owner.motion = 3952;
    rig.set.SetOwner(&owner);
    for (int f = 0; f < 30; ++f) rig.set.Calc();
    // On the skin up to the one sub-step of gravity integrated after the pull.
    EXPECT_NEAR(rig.V(2, 2).position[1], -0.2f, 1e-3f);
    EXPECT_FLOAT_EQ(rig.cloth->m_animWeight, 1.0f);
    owner.motion = 100;
    rig.set.Calc();
    EXPECT_FLOAT_EQ(rig.cloth->m_animWeight, 0.1f);
}

// The person's opaque pass draws its mesh cloth with the effect registered under the mesh's name; with the
// human cloth option (the alternate look) it takes the effect of the name with 'a' as first letter, and the
// main one when no effect has that name.
class ClothMeshEffects : public render_test::RenderBackend {
protected:
    void TearDown() override {
        g_HumanClothDrawOption = 0;
        RenderBackend::TearDown();
    }
};

TEST_F(ClothMeshEffects, TheOpaquePassDrawsTheMeshWithItsNamesEffectOrTheAlternate) {
    vqd::gs_set_render_thread_enabled(0);
    vqd::gs_set_immediate_execution(1);
    struct Case {
        const char* mesh;
        const char* alternate;  // null: no effect under the alternate name
        int32_t option;
        bool wantAlternate;
    };
    const Case cases[] = {
        {"c_o_coat", "a_o_coat", 0, false},
        {"c_o_coat", "a_o_coat", 1, true},
        {"c_o_dress", nullptr, 1, false},
    };
    std::vector<uint64_t> made;
    auto effect = [&](const char* name) {
        const vqd::gs_name_key key = vqd::gs_make_name_key(name);
        uint64_t h = vqd::gs_find_effect(key);
        if (h == 0) h = vqd::gs_create_effect_from_stages(key, 0, 0);
        made.push_back(h);
        return h;
    };
    for (const Case& c : cases) {
        const uint64_t main = effect(c.mesh);
        const uint64_t alternate = c.alternate != nullptr ? effect(c.alternate) : 0;
        ASSERT_NE(main, 0u);
        ASSERT_NE(main, alternate);
        Skeleton skeleton{{{"base", {0, 0, 0}}, {"root", {0, 0, 0}}}};
        CHumanDraw draw;
        CClothHuman* set = draw.GetCloth();
        ASSERT_NE(set, nullptr);
        zelk_test::ClothMeshSpec spec;
        spec.name = c.mesh;
        const std::vector<uint8_t> file = zelk_test::cloth_mesh_file(spec);
        CClothObjMesh* cloth = SetupMeshCloth(set, &skeleton.model, file.data(), file.size(), 99, "c_cw_skirt");
        ASSERT_NE(cloth, nullptr);
        ASSERT_TRUE(set->Add(cloth));
        g_HumanClothDrawOption = c.option;
        vqd::gs_clear_mesh_draws();
        draw.DrawOpaque(1.0f);
        const vqd::gs_render_state_block& state = vqd::gs_render_state();
        ASSERT_EQ(state.draw_count, 1u) << c.mesh << " " << c.option;
        EXPECT_EQ(state.draws[0].shader, c.wantAlternate ? alternate : main) << c.mesh << " " << c.option;
    }
    for (uint64_t h : made) vqd::gs_release_effect(h);
}

// An effect registered only after the person's cloth was made is found by the next draw (until then the
// mesh draws with the shader already current); the cloth holds the effect it draws with, so the effect
// stays registered after every other holder let it go, until the cloth itself is destroyed.
TEST_F(ClothMeshEffects, AnEffectRegisteredLaterIsFoundAndHeldWhileTheClothLives) {
    vqd::gs_set_render_thread_enabled(0);
    vqd::gs_set_immediate_execution(1);
    const vqd::gs_name_key key = vqd::gs_make_name_key("c_o_cape");
    const vqd::gs_name_key currentKey = vqd::gs_make_name_key("c_o_current");
    ASSERT_EQ(vqd::gs_find_effect_object(key), nullptr);
    const uint64_t current = vqd::gs_create_effect_from_stages(currentKey, 0, 0);
    ASSERT_NE(current, 0u);
    Skeleton skeleton{{{"base", {0, 0, 0}}, {"root", {0, 0, 0}}}};
    auto draw = std::make_unique<CHumanDraw>();
    CClothHuman* set = draw->GetCloth();
    ASSERT_NE(set, nullptr);
    zelk_test::ClothMeshSpec spec;
    spec.name = "c_o_cape";
    const std::vector<uint8_t> file = zelk_test::cloth_mesh_file(spec);
    CClothObjMesh* cloth = SetupMeshCloth(set, &skeleton.model, file.data(), file.size(), 99, "c_cw_skirt");
    ASSERT_NE(cloth, nullptr);
    ASSERT_TRUE(set->Add(cloth));
    const auto drawnWith = [&] {
        vqd::gs_clear_mesh_draws();
        vqd::gs_render_state().shader = current;
        draw->DrawOpaque(1.0f);
        const vqd::gs_render_state_block& state = vqd::gs_render_state();
        EXPECT_EQ(state.draw_count, 1u);
        return state.draw_count == 1 ? state.draws[0].shader : ~uint64_t(0);
    };
    EXPECT_EQ(drawnWith(), current) << "no effect has the mesh's name yet";
    const uint64_t later = vqd::gs_create_effect_from_stages(key, 0, 0);
    ASSERT_NE(later, 0u);
    EXPECT_EQ(drawnWith(), later);
    vqd::gs_release_effect(later);  // the creator lets it go: the cloth still draws with it
    ASSERT_NE(vqd::gs_find_effect_object(key), nullptr);
    EXPECT_EQ(drawnWith(), later);
    draw.reset();
    EXPECT_EQ(vqd::gs_find_effect_object(key), nullptr) << "the cloth gave its effect back";
    vqd::gs_release_effect(current);
}

}  // namespace
