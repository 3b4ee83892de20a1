#include "src/cloth_bone.h"

#include <gtest/gtest.h>

#include <array>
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

// ---- sleeves and hems: three strands of three nodes hanging from a root bone at (0, 1, 0)

// The root bone and the two listed bones (rest translations from their parents); the palette holds the root.
Skeleton LimbSkeleton(const char* root, const char* first, std::array<float, 3> firstRest, const char* second,
                      std::array<float, 3> secondRest) {
    Skeleton s({{"base", {0, 0, 0}}, {root, {0, 1, 0}}, {first, firstRest}, {second, secondRest}});
    return s;
}

ClothObjSetup LimbRecord(uint32_t kind, const Keys& keys, const char* root) {
    ClothObjSetup r = Record(kind, 0, keys, 2, 3, root);
    r.param.strands = 3;
    r.param.alongSpacing = 0.11f;
    r.param.crossSpacing = 0.11f;
    return r;
}

float LocalX(CClothObjChara* o, uint32_t s, uint32_t n, int axis) {
    return o->Node(s, n)->position[axis] - o->m_root[3][axis];
}

// A sleeve puts its nodes on the animated bones and only the planes behind the arm move them off: node 1 at
// most 0.04 and node 2 at most 0.07 in front of the root's z = 0; its along spacing is the length of the first
// sleeve bone's rest translation.
TEST(ClothBone, ASleeveFollowsItsBonesBehindTwoPlanes) {
    FloorScope noFloor(-1000.0f);
    Skeleton skeleton = LimbSkeleton("ude2_r_n", "z_sode_r1", {0, -0.15f, 0.08f}, "z_sode_r2", {0, -0.15f, 0.0f});
    Skeleton target = skeleton;
    target.Bind();
    Keys keys({"z_sode_r1", "z_sode_r2"});
    auto o = Bound<CClothObjBoneSode>(LimbRecord(3, keys, "ude2_r_n"), skeleton, target);
    ASSERT_NE(o->m_rootBone, kClothNoBone);
    EXPECT_FLOAT_EQ(o->m_alongSpacing, std::sqrt(0.15f * 0.15f + 0.08f * 0.08f));
    for (int frame = 0; frame < 3; ++frame) o->Calc(1.0f, 0);
    for (uint32_t s = 0; s < 3; ++s) {
        EXPECT_LE(LocalX(o.get(), s, 1, 2), -0.04f + 1e-5f) << s;
        EXPECT_LE(LocalX(o.get(), s, 2, 2), -0.07f + 1e-5f) << s;
    }
    // The bones sit in front of the planes (z 0.08): the nodes are held on them, not left on the bones.
    EXPECT_NEAR(LocalX(o.get(), 1, 1, 2), -0.04f, 1e-4f);
    EXPECT_NEAR(LocalX(o.get(), 1, 2, 2), -0.07f, 1e-4f);
}

// The split-skirt hem takes its spacings from the hem bones, spreads its strands' roots across them, keeps its
// strands behind and in front of the leg and under the root, and turns its two outputs a quarter about y.
TEST(ClothBone, ASplitSkirtHemSpreadsItsRootsAndTurnsItsOutputs) {
    FloorScope noFloor(-1000.0f);
    Skeleton skeleton = LimbSkeleton("asi2_r_n", "z_suso_r2", {0, -0.1f, -0.1f}, "z_suso_r1", {0, -0.3f, 0.1f});
    Keys keys({"z_suso_r2", "z_suso_r1"});
    Skeleton target = skeleton;
    target.Bind();
    auto o = Bound<CClothObjBoneHakama2>(LimbRecord(4, keys, "asi2_r_n"), skeleton, target);
    ASSERT_NE(o->m_rootBone, kClothNoBone);
    EXPECT_FLOAT_EQ(o->m_alongSpacing, 0.15f);  // -(-0.3) / (3 - 1)
    EXPECT_FLOAT_EQ(o->m_crossSpacing, 0.1f);   // (0.1 - -0.1) / (3 - 1)
    for (int frame = 0; frame < 3; ++frame) o->Calc(1.0f, 0);
    // Roots: the root offset, moved by (s - 1) cross spacings along z.
    const float z0 = o->m_param.rootOffset[2];
    for (uint32_t s = 0; s < 3; ++s) EXPECT_NEAR(LocalX(o.get(), s, 0, 2), z0 + (float(s) - 1.0f) * 0.1f, 1e-5f) << s;
    for (uint32_t n = 1; n < 3; ++n) {
        EXPECT_LE(LocalX(o.get(), 0, n, 2), -0.07f + 1e-5f) << n;
        EXPECT_GE(LocalX(o.get(), 2, n, 2), 0.03f - 1e-5f) << n;
        for (uint32_t s = 0; s < 3; ++s) {
            EXPECT_LE(LocalX(o.get(), s, n, 1), -0.12f + 1e-5f) << s << "," << n;
            EXPECT_LE(std::fabs(LocalX(o.get(), s, n, 0)), 0.04f + 1e-5f) << s << "," << n;
        }
    }
    o->NodesToBones();
    ASSERT_EQ(o->m_filledOutputs, 2u);
    const uint32_t strands[2] = {0, 2};
    for (uint32_t k = 0; k < 2; ++k) {
        float f[4][4];
        o->BuildBoneFrame(f, strands[k], 2);
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(o->m_outputs[k][0][c], -f[2][c]) << k;
            EXPECT_FLOAT_EQ(o->m_outputs[k][1][c], f[1][c]) << k;
            EXPECT_FLOAT_EQ(o->m_outputs[k][2][c], f[0][c]) << k;
            EXPECT_FLOAT_EQ(o->m_outputs[k][3][c], o->Node(strands[k], 2)->position[c]) << k;
        }
    }
}

// A hem panel pair: each panel tilts its root about its x axis by 1232 / 65536 of a turn, then turns it about
// row 1 by the separation o from the other panel's hanging point ((-1, 0, 0) when the two coincide), negated
// since neither is the only one of its kind: row 2 = unit((0.7 row 0 + o) x row 1). Its outputs come from the
// separation of its nodes from the other panel's.
TEST(ClothBone, HemPanelsTiltTheirRootsAndFaceByTheirSeparation) {
    FloorScope noFloor(-1000.0f);
    const float tilt = 1232.0f / 65536.0f * 6.2831855f, c = std::cos(tilt), sn = std::sin(tilt);
    struct Case {
        const char* what;
        float leftX, rightX;
        float rightRow0;  // x of the right panel's row 0: +1 while 0.7 + o.x > 0, else -1
    };
    const Case cases[] = {{"close", -0.1f, 0.1f, 1.0f}, {"far apart", -1.0f, 1.0f, -1.0f}, {"coinciding", 0.0f, 0.0f, 1.0f}};
    for (const Case& k : cases) {
        Skeleton skeleton({{"base", {0, 0, 0}},
                           {"asi2_l_n", {k.leftX, 1, 0}},
                           {"asi2_r_n", {k.rightX, 1, 0}},
                           {"z_suso_l2", {0, -0.1f, 0}},
                           {"z_suso_l1", {0, -0.1f, 0}},
                           {"z_suso_r2", {0, -0.1f, 0}},
                           {"z_suso_r1", {0, -0.1f, 0}}});
        Keys left({"z_suso_l2", "z_suso_l1"}), right({"z_suso_r2", "z_suso_r1"});
        CClothHuman set;
        auto* l = new CClothObjBoneSuso2X2(LimbRecord(5, left, "asi2_l_n"));
        auto* r = new CClothObjBoneSuso2X2(LimbRecord(5, right, "asi2_r_n"));
        ASSERT_TRUE(set.Add(l));
        ASSERT_TRUE(set.Add(r));
        for (CClothObjBoneSuso2X2* p : {l, r}) {
            p->BindSkeleton(&skeleton.model);
            p->AddTargetModel(&skeleton.model);
        }
        set.ResetAll();
        EXPECT_EQ(r->m_onlyOfKind, 0) << k.what;
        EXPECT_FLOAT_EQ(r->m_crossStiffness, 0.2f);
        set.AttachDraw(&skeleton.model, 1.0f);
        for (int frame = 0; frame < 2; ++frame) {
            l->Calc(1.0f, 0);
            r->Calc(1.0f, 0);
        }
        // Row 1 is the tilted y axis; rows 0 and 2 turn about it by the facing.
        const float row0[3] = {k.rightRow0, 0, 0};
        const float row1[3] = {0, c, sn};
        const float row2[3] = {0, -sn * k.rightRow0, c * k.rightRow0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(r->m_root[0][i], row0[i], 1e-3f) << k.what << " row 0 [" << i << "]";
            EXPECT_NEAR(r->m_root[1][i], row1[i], 1e-3f) << k.what << " row 1 [" << i << "]";
            EXPECT_NEAR(r->m_root[2][i], row2[i], 1e-3f) << k.what << " row 2 [" << i << "]";
        }
        // Outputs: row 0 = unit(-(this node - the other's) + root row 0), the root's rows 1 and 2.
        r->NodesToBones();
        ASSERT_EQ(r->m_filledOutputs, 2u);
        for (uint32_t o = 0; o < 2; ++o) {
            const uint32_t s = o == 0 ? 0 : 2;
            float d[3], len = 0;
            for (int i = 0; i < 3; ++i) {
                d[i] = -(r->Node(s, 2)->position[i] - l->Node(s, 2)->position[i]) + r->m_root[0][i];
                len += d[i] * d[i];
            }
            len = std::sqrt(len);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(r->m_outputs[o][0][i], d[i] / len, 1e-5f) << k.what << " output " << o;
                EXPECT_NEAR(r->m_outputs[o][1][i], r->m_root[1][i], 1e-5f) << k.what;
                EXPECT_NEAR(r->m_outputs[o][2][i], r->m_root[2][i], 1e-5f) << k.what;
                EXPECT_NEAR(r->m_outputs[o][3][i], r->Node(s, 2)->position[i], 1e-6f) << k.what;
            }
        }
    }
}

// Hair frames are carried down the strand: each output's row 1 points from the node below to the node above
// and the frame is turned by the shortest arc from the one before, so a strand that bends and then bends
// sideways gets no twist of its own; row 3 is the lower node.
TEST(ClothBone, HairFramesAreCarriedDownTheStrandByTheShortestTurn) {
    const std::vector<std::string> hair = {"hair1", "hair2", "hair3"};
    Skeleton skeleton = HairSkeleton(hair);
    Keys keys(hair);
    auto o = Bound<CClothObjBoneHair>(Record(6, 0, keys, 3, 4), skeleton, skeleton);
    FloorScope noFloor(-1000.0f);
    o->Calc(1.0f, 0);  // takes the root frame (identity axes at (0, 2, 0))
    const float nodes[4][3] = {{0, 2, 0}, {0, 1.9f, 0}, {0.1f, 1.8f, 0}, {0.1f, 1.7f, 0.1f}};
    for (uint32_t n = 0; n < 4; ++n) std::memcpy(o->Node(0, n)->position, nodes[n], sizeof nodes[n]);
    o->NodesToBones();
    ASSERT_EQ(o->m_filledOutputs, 3u);
    auto unit = [](std::array<float, 3> v) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<float, 3>{v[0] / l, v[1] / l, v[2] / l};
    };
    auto cross = [](std::array<float, 3> a, std::array<float, 3> b) {
        return std::array<float, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](std::array<float, 3> a, std::array<float, 3> b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // The expected frames, each the previous one turned about (row 1 x e) by the angle between them.
    std::array<float, 3> r0{1, 0, 0}, r1{0, 1, 0};
    for (uint32_t i = 0; i < 3; ++i) {
        const std::array<float, 3> e =
            unit({nodes[i][0] - nodes[i + 1][0], nodes[i][1] - nodes[i + 1][1], nodes[i][2] - nodes[i + 1][2]});
        const std::array<float, 3> k = cross(r1, e);
        const float sinA = std::sqrt(dot(k, k)), cosA = dot(r1, e);
        if (sinA > 1e-6f) {
            const std::array<float, 3> a = unit(k), ka = cross(a, r0);
            const float kd = dot(a, r0);
            for (int c = 0; c < 3; ++c) r0[c] = r0[c] * cosA + ka[c] * sinA + a[c] * kd * (1.0f - cosA);
        }
        r1 = e;
        const std::array<float, 3> r2 = cross(r0, r1);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(o->m_outputs[i][0][c], r0[c], 2e-3f) << "output " << i << " row 0";
            EXPECT_NEAR(o->m_outputs[i][1][c], r1[c], 1e-5f) << "output " << i << " row 1";
            EXPECT_NEAR(o->m_outputs[i][2][c], r2[c], 2e-3f) << "output " << i << " row 2";
            EXPECT_FLOAT_EQ(o->m_outputs[i][3][c], nodes[i + 1][c]) << "output " << i << " row 3";
        }
    }
}

}  // namespace
