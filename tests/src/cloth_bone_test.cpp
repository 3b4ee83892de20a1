#include "src/cloth_bone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "src/action/action_manager.h"
#include "src/cloth_human.h"
#include "src/mesh.h"
#include "tests/src/cloth_fixture.h"

namespace {

using cloth_test::Dist;
using cloth_test::FloorScope;
using cloth_test::Skeleton;

constexpr float kSentinel = 42.0f;

// A root bone "face" at (0, 2, 0) and a chain of hair bones hanging 0.1 m apart under it.
Skeleton HairSkeleton(const std::vector<std::string>& hair) {
    std::vector<std::pair<std::string, std::array<float, 3>>> bones = {{"base", {0, 0, 0}}, {"face", {0, 2, 0}}};
    for (size_t i = 0; i < hair.size(); ++i) bones.push_back({hair[i], {0, -0.1f, 0}});
    Skeleton s(bones);
    for (size_t i = 0; i < hair.size(); ++i) s.SetTranslation(uint32_t(2 + i), 0, 2.0f - 0.1f * float(i + 1), 0);
    return s;
}

struct Keys {
    std::vector<std::array<uint8_t, 32>> keys;
    explicit Keys(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            std::array<uint8_t, 32> k;
            MakeNameKey(k.data(), n.c_str());
            keys.push_back(k);
        }
    }
    const uint8_t (*data() const)[32] { return reinterpret_cast<const uint8_t(*)[32]>(keys.data()); }
};

ClothObjSetup Record(uint32_t kind, uint8_t variant, const Keys& keys, uint8_t outputs, uint16_t nodes,
                     const char* root = "face") {
    ClothObjSetup r;
    r.param.kind = kind;
    r.param.variant = variant;
    r.param.strands = 1;
    r.param.nodes = nodes;
    r.param.alongSpacing = 0.07f;
    MakeNameKey(r.rootKey, root);
    r.boneKeys = keys.data();
    r.boneCount = uint8_t(keys.keys.size());
    r.outputCount = outputs;
    return r;
}

void FillPalette(Skeleton& s, float value) {
    for (float& f : s.palette) f = value;
}

int ChangedBones(const Skeleton& s) {
    int changed = 0;
    for (size_t b = 0; b < s.names.size(); ++b)
        if (s.palette[b * 16] != kSentinel) changed |= 1 << b;
    return changed;
}

template <class T>
std::unique_ptr<T> Bound(const ClothObjSetup& r, Skeleton& skeleton, Skeleton& target) {
    auto o = std::make_unique<T>(r);
    o->BindSkeleton(&skeleton.model);
    o->AddTargetModel(&target.model);
    o->AttachModel(&skeleton.model);
    return o;
}

TEST(ClothBone, WritesOnlyTheOutputsItFilled) {
    FloorScope noFloor(-1000.0f);
    const std::vector<std::string> hair = {"hair1", "hair2", "hair3"};
    Skeleton skeleton = HairSkeleton(hair);
    Keys keys(hair);
    struct Case {
        const char* what;
        bool asHair;
        int want;  // bits of the target's bones that were written
    };
    const Case cases[] = {
        {"plain bone cloth writes the tip only", false, 1 << 2},
        {"hair writes one output per node pair", true, (1 << 2) | (1 << 3) | (1 << 4)},
    };
    for (const Case& c : cases) {
        Skeleton target = HairSkeleton(hair);
        FillPalette(target, kSentinel);
        const ClothObjSetup r = Record(c.asHair ? 6 : 0, 0, keys, 3, 4);
        std::unique_ptr<CClothObjBone> o = c.asHair ? std::unique_ptr<CClothObjBone>(Bound<CClothObjBoneHair>(r, skeleton, target))
                                                    : Bound<CClothObjBone>(r, skeleton, target);
        ASSERT_NE(o->m_rootBone, kClothNoBone) << c.what;
        o->Calc(1.0f, 0);
        o->WriteBack();
        EXPECT_EQ(ChangedBones(target), c.want) << c.what;
        EXPECT_EQ(target.changed, 1) << c.what;
    }
}

TEST(ClothBone, SkipsUnresolvedBonesAndClampsToTheOutputCount) {
    FloorScope noFloor(-1000.0f);
    const std::vector<std::string> present = {"hair1", "hair3"};
    Skeleton skeleton = HairSkeleton(present);
    Skeleton target = HairSkeleton(present);
    FillPalette(target, kSentinel);
    // "hair2" is not in the skeleton: its output has nowhere to go.
    Keys keys({"hair1", "hair2", "hair3"});
    auto o = Bound<CClothObjBoneHair>(Record(6, 0, keys, 2, 4), skeleton, target);
    EXPECT_EQ(o->m_boneIndex[1], kClothNoBone);
    o->Calc(1.0f, 0);
    o->WriteBack();
    // Output 0 goes to hair1; output 1 would be hair2 (unresolved); hair3 is past the output count.
    EXPECT_EQ(ChangedBones(target), 1 << 2);
}

TEST(ClothBone, SecondaryHairBorrowsCollidersAndLeavesThePaletteFlag) {
    const std::vector<std::string> hair = {"hair1_r", "hair2_r", "hair1_l", "hair2_l"};
    Skeleton skeleton = HairSkeleton(hair);
    Keys right({"hair1_r", "hair2_r"}), left({"hair1_l", "hair2_l"});
    CClothHuman set;
    CClothObjChara* first = CreateClothObject(&set, Record(6, 4, right, 2, 3), "c_cc_child_a", "");
    CClothObjChara* second = CreateClothObject(&set, Record(6, 104, left, 2, 3), "c_cc_child_a", "");
    ASSERT_TRUE(set.Add(first));
    ASSERT_TRUE(set.Add(second));
    EXPECT_NE(first->GetColliders(), nullptr);
    EXPECT_EQ(second->m_secondary, 1);
    EXPECT_EQ(second->GetColliders(), nullptr);
    EXPECT_FLOAT_EQ(first->m_animVelocityGain, 0.3f);
    set.ResetAll();
    EXPECT_EQ(second->GetColliders(), first->GetColliders());

    Skeleton target = HairSkeleton(hair);
    second->BindSkeleton(&skeleton.model);
    second->AddTargetModel(&target.model);
    set.AttachDraw(&skeleton.model, 1.0f);
    second->Calc(1.0f, 0);
    second->WriteBack();
    EXPECT_EQ(target.changed, 0);
}  // the set deletes both; the borrowed colliders are deleted once

TEST(ClothBone, OneModelsHairHangsLooseWhileTheFrameStateIsOneOrLess) {
    Keys keys({"hair1", "hair2"});
    struct Case {
        const char* model;
        bool manager;
        int32_t frameState;
        float weight, friction;
        int32_t subSteps;
    };
    const Case cases[] = {
        {"c_cw_story_female", true, 0, 0.0f, 0.01f, 2},
        {"c_cw_story_female", true, 1, 0.0f, 0.01f, 2},
        {"c_cw_story_female", true, 2, 0.24f, 0.2f, 1},
        {"c_cw_story_female", false, 0, 0.24f, 0.2f, 1},  // no action manager, no frame state
        {"c_cw_hostess01", true, 0, 0.2f, 0.1f, 1},       // the adjustment is one model's
    };
    for (const Case& c : cases) {
        CActionManager manager;
        manager.m_frameState = c.frameState;
        CActionManager* saved = g_pActionManager;
        g_pActionManager = c.manager ? &manager : nullptr;
        CClothHuman set;
        std::unique_ptr<CClothObjChara> o(CreateClothObject(&set, Record(6, 0, keys, 2, 3), c.model, ""));
        g_pActionManager = saved;
        ASSERT_NE(o, nullptr) << c.model;
        EXPECT_FLOAT_EQ(o->m_animWeight, c.weight) << c.model << " " << c.frameState;
        EXPECT_FLOAT_EQ(o->m_animWeightDefault, c.weight) << c.model << " " << c.frameState;
        EXPECT_FLOAT_EQ(o->m_friction, c.friction) << c.model << " " << c.frameState;
        EXPECT_EQ(o->m_subSteps, c.subSteps) << c.model << " " << c.frameState;
        EXPECT_EQ(o->m_subStepsDefault, c.subSteps) << c.model << " " << c.frameState;
    }
}

TEST(ClothBone, AModelBoneClothOwnsItsModelAndIsNotPulledToTheAnimation) {
    const std::vector<std::string> hair = {"hair1", "hair2", "hair3"};
    Keys keys(hair);
    const ClothObjSetup r = Record(0, 0, keys, 1, 4);
    // The same displaced node: plain bone cloth pulls it towards its animated bone, the model cloth does not.
    for (const bool model : {false, true}) {
        Skeleton skeleton = HairSkeleton(hair);
        std::unique_ptr<CClothObjBone> o;
        if (model) {
            auto m = std::make_unique<CClothObjBoneModel>(r, "data/no/such/cloth_model.gmd");
            EXPECT_STREQ(m->m_path, "data/no/such/cloth_model.gmd");
            ASSERT_NE(m->m_mesh, nullptr);
            EXPECT_EQ(m->m_mesh->model, nullptr);  // the file is not there: a mesh without a model
            EXPECT_FLOAT_EQ(m->m_maxDeviation, 1000.0f);
            EXPECT_EQ(m->GetKind(), 0);
            o = std::move(m);
        } else {
            o = std::make_unique<CClothObjBone>(r);
        }
        o->BindSkeleton(&skeleton.model);
        o->AttachModel(&skeleton.model);
        float root[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 2, 0, 1}};
        o->BeginFrame(root);
        o->PlaceRoots();
        ClothNode* n = o->Node(0, 2);
        n->position[0] = 1.0f;
        o->PullToAnimation();
        if (model)
            EXPECT_FLOAT_EQ(n->position[0], 1.0f);
        else
            EXPECT_LT(n->position[0], 1.0f);
    }
}

TEST(ClothBone, BreastDefaultsAreCurrentAndDefault) {
    Keys one({"breast1_r_n"});
    ClothObjSetup r = Record(11, 0, one, 1, 2, "mune_n");
    CClothObjBoneBreastFulc fulc(r);
    EXPECT_FLOAT_EQ(fulc.m_gravityScale, 0.05f);
    EXPECT_FLOAT_EQ(fulc.m_stiffness, 1.0f);
    EXPECT_FLOAT_EQ(fulc.m_stiffnessDefault, 1.0f);
    EXPECT_FLOAT_EQ(fulc.m_swingADefault, 2.0f);
    EXPECT_FLOAT_EQ(fulc.m_limitRadius, 0.11f);
    EXPECT_FLOAT_EQ(fulc.m_animWeightDefault, 0.1f);
    EXPECT_FLOAT_EQ(fulc.m_windFollowDefault, 0.0f);
    CClothObjBoneBreastTip tip(Record(12, 0, one, 1, 2, "breast1_r_n"));
    EXPECT_FLOAT_EQ(tip.m_stiffness, 3.0f);
    EXPECT_FLOAT_EQ(tip.m_stiffnessDefault, 3.0f);
    EXPECT_FLOAT_EQ(tip.m_swingA, 2.5f);
    EXPECT_FLOAT_EQ(tip.m_swingADefault, 2.5f);
    EXPECT_FLOAT_EQ(tip.m_swingB, 0.5f);
    EXPECT_FLOAT_EQ(tip.m_swingBDefault, 0.5f);
    // A frame's resolution without requests keeps the construction values.
    float id[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    tip.BeginFrame(id);
    EXPECT_FLOAT_EQ(tip.m_stiffness, 3.0f);
    EXPECT_FLOAT_EQ(tip.m_swingB, 0.5f);
}

TEST(ClothBone, BreastTipGetsTheBreastColliderTable) {
    CClothHuman set;
    ClothSetupList list;
    BuildSetupList(&list, "c_at_woman", "");  // fourth letter 't': the breast list
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(list.records[0].param.kind, 11u);
    EXPECT_EQ(list.records[3].param.kind, 12u);
    std::unique_ptr<CClothObjChara> fulc(CreateClothObject(&set, list.records[0], "c_at_woman", ""));
    std::unique_ptr<CClothObjChara> tip(CreateClothObject(&set, list.records[2], "c_at_woman", ""));
    ASSERT_NE(fulc, nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(fulc->GetColliders(), nullptr);
    ASSERT_NE(tip->GetColliders(), nullptr);
    // Category 'a': the breast's own capsule ids stay above the remap tables.
    EXPECT_EQ(tip->GetColliders()->m_states[0].startBone, 107);
    EXPECT_EQ(tip->GetColliders()->m_states[0].endBone, 109);
}

TEST(ClothBone, EarringsAreTwoBonesOneOutputTwoNodes) {
    ClothSetupList list;
    BuildSetupList(&list, "c_cw_hostess01", "");
    ASSERT_EQ(list.count, 3);
    const ClothObjSetup& earring = list.records[1];
    EXPECT_EQ(earring.param.kind, 13u);
    EXPECT_EQ(earring.boneCount, 2);
    EXPECT_EQ(earring.outputCount, 1);
    EXPECT_EQ(earring.param.nodes, 2);
    EXPECT_EQ(list.records[2].param.variant, 101);
    // Hair records carry one node more than bones, one output per bone.
    EXPECT_EQ(list.records[0].param.nodes, list.records[0].boneCount + 1);
    EXPECT_EQ(list.records[0].outputCount, list.records[0].boneCount);
    ClothSetupList none;
    BuildSetupList(&none, "c_cm_nobody", "");
    EXPECT_EQ(none.count, 0);
    // A costume part gets only the rows written for it, not the model's own cloth again.
    ClothSetupList part;
    BuildSetupList(&part, "c_cc_child_a", "c_cc_child_a_hat");
    ASSERT_EQ(part.count, 1);
    EXPECT_EQ(part.records[0].param.kind, 9u);
    BuildSetupList(&part, "c_cc_child_a", "c_cc_child_a_shoes");
    EXPECT_EQ(part.count, 0);
}

TEST(ClothBone, FulcrumHoldsItsNodeWithinATenthOfAMetre) {
    FloorScope noFloor(-1000.0f);
    Skeleton skeleton({{"base", {0, 0, 0}}, {"mune_n", {0, 1.4f, 0}}, {"breast1_r_n", {0.1f, 0, 0.1f}}});
    skeleton.SetTranslation(2, 0.1f, 1.4f, 0.1f);
    Keys one({"breast1_r_n"});
    CClothObjBoneBreastFulc fulc(Record(11, 0, one, 1, 2, "mune_n"));
    fulc.BindSkeleton(&skeleton.model);
    fulc.AttachModel(&skeleton.model);
    fulc.Calc(1.0f, 0);
    ClothNode* node = fulc.Node(0, 1);
    node->position[0] = 0.3f;  // 0.2 m from the animated bone
    node->position[1] = 1.4f;
    node->position[2] = 0.1f;
    std::memset(node->velocity, 0, sizeof node->velocity);
    fulc.m_gravityScale = 0.0f;
    fulc.m_stiffness = fulc.m_stiffnessDefault = 0.0f;
    fulc.m_maxDeviation = 1000.0f;  // no pull: only the hold acts
    fulc.Step();
    const float bone[4] = {0.1f, 1.4f, 0.1f, 1};
    EXPECT_NEAR(Dist(node->position, bone), 0.1f, 1e-4f);
}

TEST(ClothBone, TipSwingIsLimitedToTheMaximumAngle) {
    FloorScope noFloor(-1000.0f);
    Skeleton skeleton({{"base", {0, 0, 0}}, {"breast1_r_n", {0, 1.4f, 0}}, {"breast2_r_n", {0, 0, 0.1f}}});
    skeleton.SetTranslation(2, 0, 1.4f, 0.1f);
    Keys one({"breast2_r_n"});
    CClothObjBoneBreastTip tip(Record(12, 0, one, 1, 2, "breast1_r_n"));
    tip.BindSkeleton(&skeleton.model);
    tip.AttachModel(&skeleton.model);
    tip.Calc(1.0f, 0);
    // Swing the tip 80 degrees away from the rest direction (+z) towards +y.
    ClothNode* node = tip.Node(0, 1);
    const float a = 80.0f * 3.14159265f / 180.0f;
    node->position[0] = 0;
    node->position[1] = 1.4f + 0.1f * std::sin(a);
    node->position[2] = 0.1f * std::cos(a);
    std::memset(node->velocity, 0, sizeof node->velocity);
    tip.m_gravityScale = 0.0f;
    tip.m_maxDeviation = 1000.0f;
    tip.m_stiffness = tip.m_stiffnessDefault = 0.0f;
    tip.Step();
    const float dy = node->position[1] - 1.4f, dz = node->position[2];
    const float angle = std::atan2(dy, dz) * 180.0f / 3.14159265f;
    EXPECT_NEAR(angle, 45.0f, 0.5f);
}

TEST(ClothBone, CostumePartsAddObjectsOrTargets) {
    Skeleton part({{"base", {0, 0, 0}}, {"mune_n", {0, 1.4f, 0}}, {"scarf1_n", {0, -0.1f, 0}},
                   {"scarf2_n", {0, -0.1f, 0}}, {"scarf3_n", {0, -0.1f, 0}}});
    Skeleton copy = part;
    copy.Bind();
    CClothHuman set;
    set.SetupPartModel(&part.model, "A1_c_cc_child_a_hat", "c_cc_child_a_hat", "c_cc_child_a", 0);
    ASSERT_EQ(set.Count(), 1u);
    auto* scarf = dynamic_cast<CClothObjBoneSkarf*>(set.At(0));
    ASSERT_NE(scarf, nullptr);
    EXPECT_EQ(scarf->m_targetCount, 1);
    EXPECT_EQ(scarf->m_boneIndex[0], 2);
    set.SetupPartModel(&copy.model, "A2_c_cc_child_a_hat", "c_cc_child_a_hat", "c_cc_child_a", 1);
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(scarf->m_targetCount, 2);
    EXPECT_EQ(scarf->m_targets[1], &copy.model);
}

}  // namespace
