#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_visible_manager.h"
#include "src/camera/camera_base.h"
#include "src/cloth_action.h"
#include "src/cloth_bone.h"
#include "src/cloth_human.h"
#include "src/cloth_obj_mesh.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_draw_registry.h"
#include "src/human_draw_skin.h"
#include "src/human_info.h"
#include "src/cloth_mesh/cloth_mesh.h"
#include "src/mesh_human.h"
#include "tests/src/mesh_fixture.h"
#include "engine/gs/draw_packets.h"
#include "engine/base/library_context.h"
#include "engine/system/debug_output.h"
#include "engine/system/job.h"
#include "engine/base/matrix_affine.h"
#include "engine/system/thread_block.h"
#include "engine/gs/render_context.h"
#include "tests/support/recording_context.h"
#include "tests/support/cloth_mesh_writer.h"
#include "tests/support/human_data_writer.h"

namespace {
namespace human_draw_cloth_test {

// c_am_man wears c_fm_man (costume set A), which has one cloth-mesh record; c_am_solo has no parts at all.
// c_aw_host wears a costume named like a model with its own hair cloth, c_aw_woman a "c_ct_" costume.
const std::vector<std::string> kNames = {"c_am_man",       "c_fm_man",   "c_bt_man",  "b0_c_fm_man", "c_em_default",
                                         "c_am_solo",      "c_cw_hostess01", "c_ct_woman", "c_aw_host", "c_aw_woman",
                                         "c_cm_hodan_yukata", "c_cc_child_a", "c_cc_child_a_hat",
                                         "b0_c_cc_child_a_hat", "c_cm_hodan", "b0_c_cm_hodan"};

std::vector<uint8_t> g_clothFile;
uint32_t g_clothType = 21;

uint32_t g_clothLookups = 0;

// c_fm_man and the protagonist's base model c_cm_hodan each have one cloth-mesh record.
bool ServeClothMesh(const uint8_t* nameKey, uint32_t index, HumanClothMeshRecord* out) {
    ++g_clothLookups;
    uint8_t k[32], hodan[32];
    MakeNameKey(k, "c_fm_man");
    MakeNameKey(hodan, "c_cm_hodan");
    if ((std::memcmp(nameKey, k, 32) != 0 && std::memcmp(nameKey, hodan, 32) != 0) || index != 0 ||
        g_clothFile.empty())
        return false;
    out->data = g_clothFile.data();
    out->size = g_clothFile.size();
    out->typeNumber = g_clothType;
    return true;
}

class HumanDrawCloth : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        if (HasFatalFailure()) return;
        // The people's skeleton: two bones, the cloth's root on the second.
        zelk_test::gmd_spec spec;
        spec.name = "c_skeleton";
        spec.meshes = 0;
        spec.nodes.resize(2);
        spec.nodes[0].name = "base";
        spec.nodes[0].first_child = 1;
        spec.nodes[1].name = "root";
        spec.bones = 2;
        skeleton_ = Make<CMesh>(spec);
        ASSERT_NE(skeleton_, nullptr);
        ASSERT_NE(skeleton_->model, nullptr);
        ASSERT_EQ(skeleton_->model->bone_count, 2u);
        LiveHumanList = {nullptr, nullptr, 0};
        names_ = zelk_test::write_name_key_list(kNames, true);
        SwapNameKeyList(names_.data(), uint32_t(names_.size()));
        g_HumanNameList.buffer = names_.data();
        g_HumanNameList.size = uint32_t(names_.size());
        const std::string colours =
            zelk_test::write_colour_list(
            {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}, {0, 1, 0}, {12, 1, 0}, {13, 1, 0}, {14, 1, 0}, {15, 1, 0}},
            true);
        void* block = std::malloc(colours.size());
        std::memcpy(block, colours.data(), colours.size());
        ASSERT_TRUE(CreateColorList(block, uint32_t(colours.size())));
        BuildElementLists();
        zelk_test::HumanInfoRecord man;
        man.name_index = 0;
        man.value2 = 1;
        man.value4 = 2;
        man.bytes[25] = 5;
        zelk_test::HumanInfoRecord solo;
        solo.name_index = 5;
        solo.value2 = 0xFFFF;
        solo.value4 = 0xFFFF;
        zelk_test::HumanInfoRecord def = solo;
        def.name_index = 4;
        zelk_test::HumanInfoRecord host = solo;
        host.name_index = 8;
        host.value2 = 6;
        zelk_test::HumanInfoRecord woman = solo;
        woman.name_index = 9;
        woman.value2 = 7;
        zelk_test::HumanInfoRecord yukata = man;  // wears c_fm_man as well
        yukata.name_index = 10;
        zelk_test::HumanInfoRecord child = solo;  // the child wears its hat costume, with a numbered part
        child.name_index = 11;
        child.value2 = 12;
        zelk_test::HumanInfoRecord hodan = solo;  // the protagonist in his base model, with a numbered part
        hodan.name_index = 14;
        info_ = zelk_test::write_human_info({man, solo, def, host, woman, yukata, child, hodan}, kNames, true);
        ASSERT_NE(ParseHumanInfoFile(info_.data(), uint32_t(info_.size())), nullptr);
        HumanDrawRegistry::Create();

        g_pActionManager = &manager_;
        action_ = dynamic_cast<CActionCloth*>(CreateAction(kClothActionId, nullptr));
        ASSERT_NE(action_, nullptr);

        zelk_test::ClothMeshSpec sheet;
        sheet.strands = 4;
        sheet.nodes = 4;
        g_clothFile = zelk_test::cloth_mesh_file(sheet);
        g_clothType = 21;
        savedLookup_ = g_HumanClothMeshLookup;
        g_HumanClothMeshLookup = ServeClothMesh;
    }
    void TearDown() override {
        g_HumanClothMeshLookup = savedLookup_;
        g_clothFile.clear();
        manager_.DestroyAll();
        g_pActionManager = nullptr;
        HumanDrawRegistry::Destroy();
        ReleaseHumanInfoFile(info_.data());
        ReleaseAllHumanLists();
        ReleaseElementLists();
        g_HumanNameList = {};
        HumanCachesCollect();
        LiveHumanList = {nullptr, nullptr, 0};
        delete skeleton_;
        MeshGraphics::TearDown();
    }
    // Loads the draw's parts through bare interfaces (ready at once) and runs the load steps.
    int32_t LoadNow(CHumanDraw* d) {
        d->m_loadMode = 2;
        d->SetSkeleton(skeleton_);
        CHumanDraw::UpdateDrawObjects(d);
        return CHumanDraw::UpdateLoadState(d);
    }
    static std::vector<float> Heights(CClothObjChara* o) {
        std::vector<float> out;
        for (uint32_t s = 0; s < o->m_strands; ++s)
            for (uint32_t n = 0; n < o->m_nodesPerStrand; ++n) out.push_back(o->Node(s, n)->position[1]);
        return out;
    }
    void Frame() {
        action_->StartClothFrame();
        action_->FinishClothFrame();
    }

    CMesh* skeleton_ = nullptr;
    CActionManager manager_;
    CActionCloth* action_ = nullptr;
    HumanClothMeshLookup savedLookup_ = nullptr;
    std::string names_;
    std::string info_;
};

TEST_F(HumanDrawCloth, AHumanWithAClothMeshPartGetsASetTheClothActionStepsAndResets) {
    Human h(EntityVec4{1, 0, 2, 1}, 0, 1, "c_am_man", 0, -1);
    CHumanDraw* d = h.GetDraw();
    EXPECT_EQ(d->m_cloth, nullptr);
    ASSERT_EQ(LoadNow(d), CHumanDraw::kReady);
    CClothHuman* set = d->m_cloth;
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(), 1u);
    auto* skirt = dynamic_cast<CClothObjMesh*>(set->At(0));
    ASSERT_NE(skirt, nullptr);
    EXPECT_EQ(skirt->GetDrawMask(), 0x80000000u);
    EXPECT_EQ(set->m_enabled, 1);
    EXPECT_NE(set->m_owner, nullptr);
    ASSERT_NE(set->m_draw, nullptr);  // the draw's skeleton, over its bone matrices
    EXPECT_EQ(set->m_draw->boneCount, 2u);
    EXPECT_EQ(set->m_draw->FindBone("root"), 1);
    // The cloth reads a copy of the draw's bone matrices: the skinning jobs read the draw's own.
    EXPECT_NE(&set->m_draw->bones[0][0][0], &d->m_boneMatrices[0][0]);
    EXPECT_EQ(std::memcmp(set->m_draw->bones, d->m_boneMatrices, sizeof(float[16]) * 2), 0);
    EXPECT_EQ(action_->SetCount(), 1u);
    EXPECT_EQ(action_->SetAt(0), set);
    // The set-up ran once: a second load step adds nothing.
    CHumanDraw::UpdateLoadState(d);
    EXPECT_EQ(set->Count(), 1u);
    EXPECT_EQ(d->m_clothSetUps, 1u);

    // The owner adapter places the set at the human.
    float world[4][4];
    set->m_owner->GetWorldMatrix(world);
    EXPECT_EQ(world[3][0], 1.0f);
    EXPECT_EQ(world[3][2], 2.0f);

    // The cloth action steps the set: free nodes fall.
    const std::vector<float> before = Heights(skirt);
    Frame();
    const std::vector<float> after = Heights(skirt);
    bool moved = false;
    for (size_t i = 0; i < before.size(); ++i) moved = moved || after[i] != before[i];
    EXPECT_TRUE(moved);
    EXPECT_EQ(set->m_warmup, 0);

    // A reset request is raised on the set and consumed by its next step.
    CHumanDraw::ResetCloth(d);
    EXPECT_EQ(set->m_reset, 1u);
    Frame();
    EXPECT_EQ(set->m_reset, 0u);

    // Length scale and level of detail reach the set; a parked level leaves the cloth where it is.
    h.SetClothScale(0.5f);
    EXPECT_EQ(skirt->m_lengthScale, 0.5f);
    d->SetClothLevelOfDetail(5);
    EXPECT_EQ(set->m_lod, 5);
    const std::vector<float> parked = Heights(skirt);
    Frame();
    EXPECT_EQ(Heights(skirt), parked);

    // The draw's cloth pass hands over objects whose mask shares a bit.
    int drawn = 0;
    auto count = [](CClothObjChara*, void* c) { ++*static_cast<int*>(c); };
    d->DrawCloth(0x80000000u, count, &drawn, 0);
    d->DrawCloth(0x1u, count, &drawn, 0);
    EXPECT_EQ(drawn, 1);
}

// Stand-in motion answers for the owner adapter.
float g_stubWorld[16];
float g_stubGround[4];
int32_t g_stubMotionId = 0;
void StubWorld(Motion::HumanMotion*, float out[16]) { std::memcpy(out, g_stubWorld, sizeof g_stubWorld); }
bool StubGround(Motion::HumanMotion*, uint32_t* flags, float point[4]) {
    *flags = 0;
    std::memcpy(point, g_stubGround, sizeof g_stubGround);
    return true;
}
int32_t StubMotionId(Motion::HumanMotion*) { return g_stubMotionId; }

TEST_F(HumanDrawCloth, TheSetSeesTheHumansFrameItsMotionAndItsGround) {
    // A quarter turn: the set's frame turns with the human, not only its position.
    Human h(EntityVec4{1, 0, 2, 1}, 0x4000, 1, "c_am_man", 0, -1);
    ASSERT_EQ(LoadNow(h.GetDraw()), CHumanDraw::kReady);
    CClothHuman* set = h.GetDraw()->m_cloth;
    ASSERT_NE(set, nullptr);
    const ClothOwner* owner = set->m_owner;
    ASSERT_NE(owner, nullptr);
    float w[4][4], ground[4];
    owner->GetWorldMatrix(w);
    float expected[16];
    h.GetWorldMatrix(expected);
    EXPECT_EQ(std::memcmp(w, expected, sizeof expected), 0);
    EXPECT_NEAR(w[0][2], -1.0f, 1e-6f);
    EXPECT_EQ(w[3][0], 1.0f);
    EXPECT_EQ(w[3][2], 2.0f);
    ASSERT_TRUE(owner->GetGroundPoint(ground));
    EXPECT_EQ(ground[0], 1.0f);
    EXPECT_EQ(ground[2], 2.0f);
    EXPECT_EQ(owner->GetCurrentMotion(), -1);

    // With a motion: its world matrix, its ground record and the motion playing now; the set's next step
    // takes that frame.
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.worldMatrix = StubWorld;
    g_HumanMotionServices.groundRecord = StubGround;
    g_HumanMotionServices.currentMotionId = StubMotionId;
    const float turned[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 10, 0.5f, -3, 1};
    std::memcpy(g_stubWorld, turned, sizeof turned);
    const float floor[4] = {10, 0.25f, -3, 1};
    std::memcpy(g_stubGround, floor, sizeof floor);
    g_stubMotionId = 3952;
    Motion::HumanMotion* const fake = reinterpret_cast<Motion::HumanMotion*>(&g_stubMotionId);
    h.m_motion = fake;
    owner->GetWorldMatrix(w);
    EXPECT_EQ(std::memcmp(w, turned, sizeof turned), 0);
    ASSERT_TRUE(owner->GetGroundPoint(ground));
    EXPECT_EQ(std::memcmp(ground, floor, sizeof floor), 0);
    EXPECT_EQ(owner->GetCurrentMotion(), 3952);
    Frame();
    EXPECT_EQ(std::memcmp(set->m_world, turned, sizeof turned), 0);
    h.m_motion = nullptr;
    g_HumanMotionServices = saved;
}

CHumanMesh* g_stubDrawModel = nullptr;
int32_t g_stubDrawModelCalls = 0;
void StubSetDrawModel(Motion::HumanMotion*, CHumanMesh* model) {
    g_stubDrawModel = model;
    ++g_stubDrawModelCalls;
}

TEST_F(HumanDrawCloth, TheMotionIsGivenTheDrawsModelEachVisibilityUpdateOnceTheDrawIsLoadedAndNoneBefore) {
    Human h(EntityVec4{1, 0, 2, 1}, 0, 1, "c_am_man", 0, -1);
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices = HumanMotionServices{};
    g_HumanMotionServices.setDrawModel = StubSetDrawModel;
    g_stubDrawModel = reinterpret_cast<CHumanMesh*>(&g_stubMotionId);
    g_stubDrawModelCalls = 0;
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&g_stubMotionId);
    h.RunVisibility(nullptr, 0, 0);
    EXPECT_EQ(g_stubDrawModelCalls, 1);
    EXPECT_EQ(g_stubDrawModel, nullptr) << "not loaded yet";
    ASSERT_EQ(LoadNow(h.GetDraw()), CHumanDraw::kReady);
    // The parts load through bare interfaces here: give the second part a loaded mesh of its own.
    human_draw::CDrawObject* first = h.GetDraw()->m_first;
    ASSERT_NE(first, nullptr);
    human_draw::CDrawObject* second = first->next;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->model, nullptr);
    ASSERT_EQ(first->Mesh(), nullptr);
    CHumanMesh* const savedMesh = second->model->mesh;
    const auto savedState = second->model->state;
    CHumanMesh* const mesh = reinterpret_cast<CHumanMesh*>(&g_stubDrawModelCalls);
    second->model->mesh = mesh;
    second->model->state = 3;
    for (int frame = 1; frame <= 2; ++frame) {
        h.RunVisibility(nullptr, 0, 0);
        EXPECT_EQ(g_stubDrawModelCalls, frame + 1);
    }
    EXPECT_EQ(g_stubDrawModel, mesh) << "the first part that has a mesh";
    second->model->mesh = savedMesh;
    second->model->state = savedState;
    h.m_motion = nullptr;
    g_HumanMotionServices = saved;
}

class StillCamera : public CCameraBase {
public:
    void Update() override {}
};

int32_t g_stubMotionReady = 1;
int32_t StubMotionReady(Motion::HumanMotion*) { return g_stubMotionReady; }

TEST_F(HumanDrawCloth, ACrowdMembersSetDroppedWhileItsMotionLoadsComesBackAtTheSameLevel) {
    // A passer-by ten units ahead of a camera whose projection makes it small on screen: level 3.
    Human h(EntityVec4{0, 0, -10, 1}, 0, 1, "c_am_man", 0, -1);
    CHumanDraw* d = h.GetDraw();
    ASSERT_EQ(LoadNow(d), CHumanDraw::kReady);
    CClothHuman* set = d->m_cloth;
    ASSERT_NE(set, nullptr);
    StillCamera camera;
    camera.m_projection[0] = 0.1f;
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices = HumanMotionServices{};
    g_HumanMotionServices.isMotionReady = StubMotionReady;
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&g_stubMotionReady);
    g_stubMotionReady = 1;
    h.RunVisibility(&camera, 4, 1);
    EXPECT_EQ(d->m_detailLevel, 3);
    EXPECT_EQ(set->m_lod, 3);
    EXPECT_TRUE(set->IsActive());
    // One update while its motion loads drops the set...
    g_stubMotionReady = 0;
    h.RunVisibility(&camera, 4, 1);
    EXPECT_FALSE(set->IsActive());
    // ...and the next ready update brings it back though the level has not changed; it steps again.
    g_stubMotionReady = 1;
    h.RunVisibility(&camera, 4, 1);
    EXPECT_EQ(d->m_detailLevel, 3);
    EXPECT_EQ(set->m_lod, 3);
    EXPECT_TRUE(set->IsActive());
    auto* skirt = set->At(0);
    const std::vector<float> before = Heights(skirt);
    Frame();
    EXPECT_NE(Heights(skirt), before);
    h.m_motion = nullptr;
    g_HumanMotionServices = saved;
}

TEST_F(HumanDrawCloth, BonesWrittenByTheClothAfterSkinningAreSkinnedAgainWhenAsked) {
    Human h(EntityVec4{1, 0, 2, 1}, 0, 1, "c_am_man", 0, -1);
    CHumanDraw* d = h.GetDraw();
    ASSERT_EQ(LoadNow(d), CHumanDraw::kReady);
    ASSERT_NE(d->m_cloth, nullptr);
    ClothModel* skeleton = d->m_cloth->m_draw;
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(skeleton->refresh, nullptr);
    // The frame's skinning left the shared palette (the test's parts have no bones, so it is set here).
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 2, 1};
    d->Skin(nullptr, 0, world, 1, nullptr);
    float palette[2][12];
    ComputeSkinPalette(skeleton_->model, palette, d->m_boneMatrices, d->m_world);
    d->m_palette = palette;
    const float before = d->m_palette[1][3];
    // A cloth moves bone 1 after the frame's skinning, raises the flag and asks for the skinning again.
    skeleton->bones[1][3][0] += 0.5f;
    *skeleton->paletteChanged = 1;
    skeleton->refresh(skeleton->refreshContext);
    float expected[2][12];
    ComputeSkinPalette(skeleton_->model, expected, d->m_boneMatrices, d->m_world);
    EXPECT_NE(d->m_palette[1][3], before);
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(d->m_palette[1][i], expected[1][i]) << i;
    EXPECT_EQ(*skeleton->paletteChanged, 0);
    d->m_palette = nullptr;
}

// Only a costume whose name has "t" as its fourth character ("c_ct_", "c_bt_") brings its own cloth (the
// breast cloth); a costume named like a model with hair cloth brings none.
TEST_F(HumanDrawCloth, OnlyACostumeWithTAsItsFourthCharacterBringsItsOwnCloth) {
    struct Case {
        const char* person;
        uint32_t objects;  // 0: the set is deleted
    };
    for (const Case& c : {Case{"c_aw_host", 0}, Case{"c_aw_woman", 4}}) {
        CHumanDraw d(c.person, 0, 0, -1, 1, nullptr, 0);
        ASSERT_EQ(LoadNow(&d), CHumanDraw::kReady) << c.person;
        EXPECT_EQ(d.m_cloth != nullptr ? d.m_cloth->Count() : 0u, c.objects) << c.person;
    }
}

// A person's model brings its own bone cloth whatever costume it wears, and a numbered costume part brings the
// cloth of that costume on that model, tuned for the model.
TEST_F(HumanDrawCloth, TheModelsOwnClothAndItsCostumePartsClothComeFromThePersonsModel) {
    CHumanDraw d("c_cc_child_a", 0, 0, -1, 1, nullptr, 0);
    ASSERT_EQ(LoadNow(&d), CHumanDraw::kReady);
    ASSERT_NE(d.m_cloth, nullptr);
    CClothHuman* set = d.m_cloth;
    // The model's back hair and two side tufts, then the hat costume's scarf from part "b0_c_cc_child_a_hat".
    EXPECT_EQ(set->Count(), 4u);
    EXPECT_NE(dynamic_cast<CClothObjBoneHairBack*>(set->GetCloth(8, 0)), nullptr);
    EXPECT_NE(set->GetCloth(6, 0), nullptr);
    EXPECT_NE(set->GetCloth(6, 1), nullptr);
    auto* scarf = dynamic_cast<CClothObjBoneSkarf*>(set->GetCloth(9, 0));
    ASSERT_NE(scarf, nullptr);
    EXPECT_EQ(set->At(0), scarf) << "a costume part's cloth goes to the front";
    // The model's adjustments reach the part's cloth: a slower animation pull and wind follow rate.
    EXPECT_FLOAT_EQ(scarf->m_animWeight, 0.1f);
    EXPECT_FLOAT_EQ(scarf->m_windFollow, 0.03f);
}

// The protagonist's numbered base part (its key text in lower case) drives the bones of his suit.
TEST_F(HumanDrawCloth, TheProtagonistsBasePartIsLinkedToHisSuit) {
    CHumanDraw d("c_cm_hodan", 0, 0, -1, 1, nullptr, 0);
    ASSERT_EQ(LoadNow(&d), CHumanDraw::kReady);
    ASSERT_NE(d.m_cloth, nullptr);
    ASSERT_EQ(d.m_cloth->Count(), 1u);
    auto* suit = dynamic_cast<CClothObjMeshSuit*>(d.m_cloth->At(0));
    ASSERT_NE(suit, nullptr);
    EXPECT_EQ(suit->HasLinkedModel(), 1);
}

// A set that already holds ten objects builds nothing more: no mesh is read for it and no object is refused.
TEST_F(HumanDrawCloth, AFullSetBuildsNoFurtherCloth) {
    for (const char* person : {"c_cc_child_a", "c_am_man", "c_aw_woman"}) {
        CHumanDraw d(person, 0, 0, -1, 1, nullptr, 0);
        CClothHuman* set = d.GetCloth();
        ASSERT_NE(set, nullptr);
        ClothSetupList list;
        BuildSetupList(&list, "c_cw_hostess01", "");
        ASSERT_GT(list.count, 0u);
        for (uint32_t i = 0; i < kClothSetCapacity; ++i)
            ASSERT_TRUE(set->Add(CreateClothObject(set, list.records[i % list.count], "c_cw_hostess01", "")));
        const uint32_t savedFlag = vqd::g_library_context->debug_flag;
        vqd::debug_set_enabled(1);
        g_clothLookups = 0;
        testing::internal::CaptureStderr();
        ASSERT_EQ(LoadNow(&d), CHumanDraw::kReady) << person;
        const std::string out = testing::internal::GetCapturedStderr();
        vqd::debug_set_enabled(savedFlag);
        EXPECT_EQ(set->Count(), kClothSetCapacity) << person;
        EXPECT_EQ(g_clothLookups, 0u) << person;
        EXPECT_EQ(out.find("holds at most"), std::string::npos) << person << "\n" << out;
    }
}

// Mesh cloth is drawn in the person's usual passes only, except for the protagonist's yukata model, whose
// mesh cloth every pass draws.
TEST_F(HumanDrawCloth, TheProtagonistsYukataModelsMeshClothIsDrawnUnderEveryMask) {
    struct Case {
        const char* person;
        uint32_t drawMask;
    };
    for (const Case& c : {Case{"c_am_man", 0x80000000u}, Case{"c_cm_hodan_yukata", 0xFFFFFFFFu}}) {
        CHumanDraw d(c.person, 0, 0, -1, 1, nullptr, 0);
        ASSERT_EQ(LoadNow(&d), CHumanDraw::kReady) << c.person;
        ASSERT_NE(d.m_cloth, nullptr) << c.person;
        ASSERT_EQ(d.m_cloth->Count(), 1u) << c.person;
        EXPECT_NE(dynamic_cast<CClothObjMesh*>(d.m_cloth->At(0)), nullptr) << c.person;
        EXPECT_EQ(d.m_cloth->At(0)->GetDrawMask(), c.drawMask) << c.person;
    }
}

TEST_F(HumanDrawCloth, PeopleWithoutClothRecordsOrWithRefusedRecordsEndWithoutASet) {
    {
        CHumanDraw solo("c_am_solo", 0, 0, -1, 1, nullptr, 0);
        ASSERT_EQ(LoadNow(&solo), CHumanDraw::kReady);
        EXPECT_EQ(solo.m_cloth, nullptr);
        EXPECT_EQ(solo.m_clothSetUps, 1u);
    }
    // A cut cloth-mesh file makes no object; the empty set is deleted and leaves the action's list.
    g_clothFile.resize(40);
    CHumanDraw man("c_am_man", 0, 0, -1, 1, nullptr, 0);
    ASSERT_EQ(LoadNow(&man), CHumanDraw::kReady);
    EXPECT_EQ(man.m_cloth, nullptr);
    EXPECT_EQ(action_->SetCount(), 0u);
    // Without the cloth flag nothing is set up at all.
    g_clothFile = zelk_test::cloth_mesh_file(zelk_test::ClothMeshSpec{});
    CHumanDraw plain("c_am_man", 0, 0, -1, 0, nullptr, 0);
    ASSERT_EQ(LoadNow(&plain), CHumanDraw::kReady);
    EXPECT_EQ(plain.m_cloth, nullptr);
    EXPECT_EQ(plain.m_clothSetUps, 0u);
}

TEST_F(HumanDrawCloth, DestroyingTheDrawTakesItsSetOutOfTheClothAction) {
    auto* d = new CHumanDraw("c_am_man", 0, 0, -1, 1, nullptr, 0);
    ASSERT_EQ(LoadNow(d), CHumanDraw::kReady);
    ASSERT_NE(d->m_cloth, nullptr);
    EXPECT_EQ(action_->SetCount(), 1u);
    delete d;
    EXPECT_EQ(action_->SetCount(), 0u);
    Frame();  // nothing left to step
}

TEST_F(HumanDrawCloth, TheMaskDrawsTheMeshClothsCurrentPositionsAfterTheParts) {
    Human h(EntityVec4{1, 0, 2, 1}, 0, 1, "c_am_man", 0, -1);
    CHumanDraw* d = h.GetDraw();
    ASSERT_EQ(LoadNow(d), CHumanDraw::kReady);
    ASSERT_NE(d->m_cloth, nullptr);
    auto* skirt = dynamic_cast<CClothObjMesh*>(d->m_cloth->At(0));
    ASSERT_NE(skirt, nullptr);
    cloth_mesh::Mesh* mesh = skirt->Mesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_FALSE(mesh->stripVertices.empty());
    std::vector<float> expected;
    cloth_mesh::PackStripPositions(*mesh, &expected);
    const void* scratch[96];
    // The indexed strip draws of positions only (12-byte vertices) the mask recorded.
    auto clothDraws = [&](zelk_test::recording_context& recording) {
        std::vector<zelk_test::recorded_draw> out;
        for (const vqd::cpacket* h : recording.packets()) {
            if (vqd::gs_packet_kind_of(h) != vqd::kPacketDrawIndexedUp) continue;
            const auto* p = reinterpret_cast<const vqd::cpacket_draw_indexed_up*>(h);
            if (p->base.vertex_stride != sizeof(float) * 3) continue;
            zelk_test::recorded_draw r{p->base.primitive_kind, p->base.vertex_stride, p->vertex_count, {}};
            const uint8_t* v = recording.context()->data_buffer + p->vertex_offset;
            r.vertices.assign(v, v + size_t(r.count) * r.stride);
            out.push_back(std::move(r));
        }
        return out;
    };
    struct Case {
        uint8_t thirdLetter;  // the cloth draw shows only meshes named with 'o' there
        size_t draws;
    } cases[] = {{'o', 1}, {'x', 0}};
    for (const Case& c : cases) {
        mesh->nameKey[4] = c.thirdLetter;
        zelk_test::recording_context recording;
        d->DrawMask(scratch, 96);
        const std::vector<zelk_test::recorded_draw> cloth = clothDraws(recording);
        ASSERT_EQ(cloth.size(), c.draws) << c.thirdLetter;
        if (c.draws == 0) continue;
        ASSERT_EQ(cloth[0].vertices.size(), mesh->stripVertices.size() * sizeof(float) * 3);
        float first[3];
        std::memcpy(first, cloth[0].vertices.data(), sizeof first);
        EXPECT_EQ(first[0], expected[0]);
        EXPECT_EQ(first[1], expected[1]);
        EXPECT_EQ(first[2], expected[2]);
    }
}

// ---- a person's cloth over a skeleton of real parts, one game frame at a time

zelk_test::gmd_node RestNode(const char* name, uint16_t child, uint16_t sibling, float x, float y, float z) {
    zelk_test::gmd_node n;
    n.name = name;
    n.first_child = child;
    n.next_sibling = sibling;
    n.custom_rest = true;
    const float rest[3][4] = {{x, y, z, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}};
    std::memcpy(n.rest, rest, sizeof rest);
    return n;
}

// A chest 1.4 above the base with a tie of three bones held out forwards from it (gravity swings it down)
// and two breasts of two bones; every bone's inverse bind matrix undoes its rest place, as a skinned
// model's do.
constexpr uint32_t kChestBones = 9;
constexpr float kChestRest[kChestBones][3] = {{0, 0, 0},         {0, 1.4f, 0},      {0, 1.4f, 0.1f},
                                               {0, 1.4f, 0.2f},   {0, 1.4f, 0.3f},   {-0.1f, 1.3f, 0.1f},
                                               {-0.1f, 1.27f, 0.18f}, {0.1f, 1.3f, 0.1f}, {0.1f, 1.27f, 0.18f}};
zelk_test::gmd_spec ChestSkeletonSpec(const char* name) {
    zelk_test::gmd_spec s;
    s.name = name;
    constexpr uint16_t kNone = 0xFFFF;
    s.nodes = {RestNode("base", 1, kNone, 0, 0, 0),          RestNode("mune_n", 2, kNone, 0, 1.4f, 0),
               RestNode("necktie1_n", 3, 5, 0, 0, 0.1f),       RestNode("necktie2_n", 4, kNone, 0, 0, 0.1f),
               RestNode("necktie3_n", kNone, kNone, 0, 0, 0.1f), RestNode("breast1_r_n", 6, 7, -0.1f, -0.1f, 0.1f),
               RestNode("breast2_r_n", kNone, kNone, 0, -0.03f, 0.08f), RestNode("breast1_l_n", 8, kNone, 0.1f, -0.1f, 0.1f),
               RestNode("breast2_l_n", kNone, kNone, 0, -0.03f, 0.08f)};
    s.bones = kChestBones;
    s.palettes = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8};  // one list of every bone: the model keeps its bind matrices
    for (const auto& p : kChestRest) s.bone_matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1});
    return s;
}

// The chest skeleton as a part whose breasts come in the other order (left before right): drawn with the
// whole skeleton through a map.
zelk_test::gmd_spec SwappedChestSpec(const char* name) {
    zelk_test::gmd_spec s = ChestSkeletonSpec(name);
    std::swap(s.nodes[5].name, s.nodes[7].name);
    std::swap(s.nodes[6].name, s.nodes[8].name);
    std::swap(s.nodes[5].rest[0][0], s.nodes[7].rest[0][0]);
    std::swap(s.bone_matrices[5], s.bone_matrices[7]);
    std::swap(s.bone_matrices[6], s.bone_matrices[8]);
    return s;
}
constexpr uint32_t kSwappedChestMap[kChestBones] = {0, 1, 2, 3, 4, 7, 8, 5, 6};

// A part of the chest and the tie alone: four bones, drawn through a map onto the skeleton's.
zelk_test::gmd_spec TiePartSpec(const char* name) {
    zelk_test::gmd_spec s;
    s.name = name;
    constexpr uint16_t kNone = 0xFFFF;
    s.nodes = {RestNode("mune_n", 1, kNone, 0, 1.4f, 0), RestNode("necktie1_n", 2, kNone, 0, 0, 0.1f),
               RestNode("necktie2_n", 3, kNone, 0, 0, 0.1f), RestNode("necktie3_n", kNone, kNone, 0, 0, 0.1f)};
    s.bones = 4;
    s.palettes = {4, 0, 1, 2, 3, 0};
    for (uint32_t b = 1; b <= 4; ++b)
        s.bone_matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -kChestRest[b][0], -kChestRest[b][1], -kChestRest[b][2], 1});
    return s;
}

// A human the frame always draws: its visibility is not under test.
class DrawnHuman : public Human {
public:
    void UpdateVisibility(CCameraBase*, uint32_t) override { m_passFlags = drawnByTheFrame ? 7 : 0; }
    bool drawnByTheFrame = true;
    void Place(const EntityVec4& at) { m_position = at; }
};

class HumanClothFrame : public HumanDrawCloth {
protected:
    void SetUp() override {
        HumanDrawCloth::SetUp();
        if (HasFatalFailure()) return;
        chestSkeleton_ = Make<CMesh>(ChestSkeletonSpec("c_chest_skeleton"));
        ASSERT_NE(chestSkeleton_, nullptr);
        ASSERT_NE(chestSkeleton_->model->bone_matrices, nullptr);
        savedWorker_ = vqd::current_thread_block().worker_number;
        // The parts are skinned on the workers while the cloth runs.
        ASSERT_EQ(vqd::job_system_start(), 0u);
        ClearSkinJobs();
        ASSERT_NE(CreateAction(9, nullptr), nullptr);  // the visible manager starts the cloth frame
    }
    void TearDown() override {
        LiveHumanList = {nullptr, nullptr, 0};
        human_.reset();
        vqd::job_frame_end();
        vqd::job_system_stop();
        vqd::current_thread_block().worker_number = savedWorker_;
        HumanCachesCollect();
        delete chestSkeleton_;
        HumanDrawCloth::TearDown();
    }
    // A person of the model wearing the costume set, on the tie skeleton with one part of the whole
    // skeleton, its cloth set up as the load does once its parts are ready.
    // With `ownPart`, a second part of its own bones (a map onto the skeleton's).
    // With `swappedBody`, the part of the whole skeleton has its breasts in the other order.
    CHumanDraw* Person(const char* model, const char* costume, const char* ownPart = nullptr,
                       bool swappedBody = false) {
        human_ = std::make_unique<DrawnHuman>();
        auto* d = new CHumanDraw();
        human_->m_humanDraw = d;
        d->m_owner = human_.get();
        d->m_bodyClass = 1;
        d->SetSkeleton(chestSkeleton_);
        uint8_t key[32];
        MakeNameKey(key, swappedBody ? "c_chest_body_swapped" : "c_chest_body");
        human_draw::CDrawObject* o = human_draw::CDrawObject::Create(2, key, nullptr, 255, 1, 0, 2, 0x80000000u);
        EXPECT_NE(o->model, nullptr);
        if (o->model->state != 3) {
            o->model->StartLoad(2);
            o->model->loader->mesh = Make<CHumanMesh>(swappedBody ? SwappedChestSpec("c_chest_body_swapped")
                                                                   : ChestSkeletonSpec("c_chest_body"));
        }
        d->m_first = d->m_last = o;
        d->m_objectCount = 1;
        d->m_hasPartList = true;
        for (int i = 0; i < 4 && o->loadState != 3; ++i) o->StepLoad(d);
        EXPECT_EQ(o->loadState, 3);
        EXPECT_EQ(o->HasBoneMap(), swappedBody);
        if (ownPart != nullptr) {
            MakeNameKey(key, ownPart);
            human_draw::CDrawObject* p = human_draw::CDrawObject::Create(2, key, nullptr, 255, 1, 0, 2, 0x80000000u);
            EXPECT_NE(p->model, nullptr);
            if (p->model->state != 3) {
                p->model->StartLoad(2);
                p->model->loader->mesh = Make<CHumanMesh>(TiePartSpec(ownPart));
            }
            o->next = p;
            p->prev = o;
            d->m_last = p;
            d->m_objectCount = 2;
            for (int i = 0; i < 4 && p->loadState != 3; ++i) p->StepLoad(d);
            EXPECT_EQ(p->loadState, 3);
            EXPECT_TRUE(p->HasBoneMap());
        }
        MakeNameKey(d->m_modelKey, model);
        MakeNameKey(d->m_costumeA, costume);
        MakeNameKey(d->m_costumeB, costume);
        d->m_flags |= CHumanDraw::kFlagClothPending;
        CHumanDraw::SetUpCloth(d);
        if (d->m_cloth != nullptr) d->SetClothLevelOfDetail(1);
        LiveHumanList = {human_.get(), human_.get(), 1};
        return d;
    }
    // One game frame, then what every pass does first before drawing the person. With `afterCloth`, the
    // person is prepared in a scene pass once the cloth frame is over, as event characters are.
    void GameFrame(CHumanDraw* d, bool afterCloth = false) {
        human_->drawnByTheFrame = !afterCloth;
        manager_.RunFrame();
        static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        if (afterCloth) d->PrepareDraw(nullptr, 0, kIdentity, 1);
        d->WaitSkinning();
        vqd::job_frame_end();
    }
    static std::vector<float> Row(const float (*palette)[12], uint32_t b) {
        return std::vector<float>(palette[b], palette[b] + 12);
    }

    CMesh* chestSkeleton_ = nullptr;
    // The frame's render data (the palettes among it) for the whole test.
    zelk_test::recording_context recording_;
    std::unique_ptr<DrawnHuman> human_;
    uint32_t savedWorker_ = 0;
};

// The bone cloth of a person's own model (a tie) and of a costume (breasts) moves its bones, and the
// palette the person is drawn with shows them frame after frame: the bones the cloth wrote, skinned as the
// parts are, also for a person prepared only after the cloth frame and for a body drawn through a map.
TEST_F(HumanClothFrame, BoneClothMovesTheBonesOfTheDrawnPalette) {
    struct Case {
        const char* model;
        const char* costume;
        uint32_t objects;
        const char* ownPart;
        bool afterCloth;
        bool swappedBody;
    };
    for (const Case& c : {Case{"c_cm_story_male", "c_fm_none", 1, nullptr, false, false},
                          Case{"c_am_solo", "c_ct_woman", 4, nullptr, false, false},
                          Case{"c_cm_story_male", "c_fm_none", 1, "c_tie_part", false, false},
                          Case{"c_cm_story_male", "c_fm_none", 1, nullptr, true, false},
                          Case{"c_am_solo", "c_ct_woman", 4, "c_tie_part", true, false},
                          Case{"c_am_solo", "c_ct_woman", 4, nullptr, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.model << (c.ownPart ? " own part" : "")
                                        << (c.afterCloth ? " prepared after the cloth" : "")
                                        << (c.swappedBody ? " mapped body" : ""));
        CHumanDraw* d = Person(c.model, c.costume, c.ownPart, c.swappedBody);
        ASSERT_NE(d->m_cloth, nullptr) << c.model;
        ASSERT_EQ(d->m_cloth->Count(), c.objects) << c.model;
        const CHumanMesh* body = d->m_first->Mesh();
        ASSERT_NE(body, nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            GameFrame(d, c.afterCloth);
            ASSERT_NE(d->m_palette, nullptr) << c.model << " " << frame;
            std::vector<uint16_t> moved;
            for (uint32_t k = 0; k < d->m_cloth->Count(); ++k) {
                auto* o = dynamic_cast<CClothObjBone*>(d->m_cloth->At(k));
                ASSERT_NE(o, nullptr);
                ASSERT_EQ(o->m_filledOutputs, o->m_outputCount) << c.model << " " << k;
                for (uint32_t i = 0; i < o->m_filledOutputs; ++i) {
                    const uint16_t bone = o->m_boneIndex[i];
                    ASSERT_LT(bone, kChestBones);
                    moved.push_back(bone);
                    // The drawn bone is the cloth's output in the person's frame...
                    float written[4][4];
                    vqd::MulMatrixAffine(written, o->m_outputs[i], d->m_cloth->m_worldInv);
                    for (int e = 0; e < 16; ++e)
                        EXPECT_NEAR(d->m_boneMatrices[bone][e], (&written[0][0])[e], 1e-5f)
                            << c.model << " " << frame << " " << bone << " " << e;
                }
            }
            // ...and the palette is skinned from it. The rest pose skinned puts every bone at the person's
            // matrix, as it leaves the base: the cloth's bones are away from there.
            // A body drawn through a map is skinned from its own copy, bone b from the skeleton's mapped b.
            const float (*bodyBones)[16] = d->m_boneMatrices;
            if (c.swappedBody) {
                const human_draw::CDrawObject* o = d->m_first;
                ASSERT_NE(o->bones, nullptr);
                for (uint32_t b = 0; b < kChestBones; ++b)
                    EXPECT_EQ(std::memcmp(o->bones[b], d->m_boneMatrices[kSwappedChestMap[b]], sizeof(float[16])), 0)
                        << frame << " " << b;
                bodyBones = o->bones;
            }
            float expected[kChestBones][12];
            ComputeSkinPalette(body->model, expected, bodyBones, d->m_world);
            for (uint32_t b = 0; b < kChestBones; ++b)
                EXPECT_EQ(Row(d->m_palette, b), Row(expected, b)) << c.model << " " << frame << " " << b;
            bool away = false;
            for (uint16_t bone : moved) away = away || Row(d->m_palette, bone) != Row(d->m_palette, 0);
            EXPECT_TRUE(away) << c.model << " " << frame;
            // A part of its own bones draws the tie through its map: bone b + 1 of the skeleton is its b.
            if (c.ownPart == nullptr) continue;
            const human_draw::CDrawObject* p = d->m_first->next;
            ASSERT_NE(p->palette, nullptr);
            ASSERT_NE(p->palette, d->m_palette);
            ASSERT_NE(p->bones, nullptr);
            float partExpected[4][12];
            for (uint32_t b = 0; b < 4; ++b)
                EXPECT_EQ(std::memcmp(p->bones[b], d->m_boneMatrices[b + 1], sizeof(float[16])), 0) << frame << " " << b;
            ComputeSkinPalette(p->Mesh()->model, partExpected, d->m_boneMatrices + 1, d->m_world);
            for (uint32_t b = 0; b < 4; ++b) EXPECT_EQ(Row(p->palette, b), Row(partExpected, b)) << frame << " " << b;
        }
    }
}

// A person the frame does not prepare while its cloth keeps running (just out of view) and that is prepared
// again the next frame: the cloth starts from the fresh pose, not from the bones it wrote against the old
// one, and a frame in which the cloth does not run draws the fresh pose itself. Once the cloth's bones are
// applied, its copy goes back to the pose: in the frame the person is not prepared, the cloth reads the
// pose it was last given, not its own output.
TEST_F(HumanClothFrame, BonesWrittenInAFrameThePersonWasNotPreparedAreDropped) {
    const uint32_t savedMode = manager_.m_gameMode;
    for (const bool clothRunsWhenBack : {true, false}) {
        SCOPED_TRACE(clothRunsWhenBack ? "cloth runs when back" : "cloth skipped when back");
        CHumanDraw* d = Person("c_am_solo", "c_ct_woman");
        ASSERT_NE(d->m_cloth, nullptr);
        auto* fulcrum = dynamic_cast<CClothObjBone*>(d->m_cloth->GetCloth(11, 0));
        ASSERT_NE(fulcrum, nullptr);
        const uint16_t bone = fulcrum->m_boneIndex[0];
        ASSERT_LT(bone, kChestBones);
        // The person's pose, as a frame without cloth draws it (the person stands still: the same every frame).
        manager_.m_gameMode = kClothSkipMode;
        GameFrame(d);
        manager_.m_gameMode = savedMode;
        std::vector<float> pose(&d->m_boneMatrices[0][0], &d->m_boneMatrices[0][0] + size_t(kChestBones) * 16);
        const float (*posed)[16] = reinterpret_cast<const float(*)[16]>(pose.data());
        // What the cloth reads for its breast bone when it starts from the pose.
        float poseInput[4][4];
        vqd::MulMatrixAffine(poseInput, reinterpret_cast<const float(*)[4]>(posed[bone]), d->m_cloth->m_world);
        auto readsPose = [&](const char* when) {
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR((&fulcrum->m_animated[0][0][0])[e], (&poseInput[0][0])[e], 1e-5f) << when << " " << e;
        };

        GameFrame(d);  // prepared: the cloth writes and the pass applies it
        readsPose("prepared");
        // Not prepared: the cloth runs and writes, nothing applies it.
        human_->drawnByTheFrame = false;
        manager_.RunFrame();
        d->WaitSkinning();
        vqd::job_frame_end();
        readsPose("not prepared");
        float stale[4][4];
        std::memcpy(stale, fulcrum->m_outputs[0], sizeof stale);
        float staleDrawn[4][4];
        vqd::MulMatrixAffine(staleDrawn, stale, d->m_cloth->m_worldInv);
        bool away = false;
        for (int e = 0; e < 16; ++e) away = away || std::abs((&staleDrawn[0][0])[e] - posed[bone][e]) > 1e-4f;
        ASSERT_TRUE(away) << "the cloth wrote nothing while the person was not prepared";

        // Back in view.
        if (!clothRunsWhenBack) manager_.m_gameMode = kClothSkipMode;
        GameFrame(d);
        manager_.m_gameMode = savedMode;
        if (clothRunsWhenBack) {
            readsPose("back");
            // The drawn bone is this frame's output; every bone the cloth does not write is the pose.
            float written[4][4];
            vqd::MulMatrixAffine(written, fulcrum->m_outputs[0], d->m_cloth->m_worldInv);
            for (int e = 0; e < 16; ++e) EXPECT_NEAR(d->m_boneMatrices[bone][e], (&written[0][0])[e], 1e-5f) << e;
        } else {
            for (uint32_t b = 0; b < kChestBones; ++b)
                EXPECT_EQ(std::memcmp(d->m_boneMatrices[b], posed[b], sizeof(float[16])), 0) << "bone " << b;
        }
    }
}

// A skirt skinned to the chest bone sits where the drawn palette puts the same rest point: its skinning
// puts each bone's inverse bind matrix first, as the palette does.
TEST_F(HumanClothFrame, MeshClothIsSkinnedWhereThePaletteDrawsTheBody) {
    zelk_test::ClothMeshSpec sheet;
    sheet.strands = 4;
    sheet.nodes = 4;
    sheet.bone = 1;  // mune_n
    g_clothFile = zelk_test::cloth_mesh_file(sheet);
    human_ = nullptr;
    CHumanDraw* d = Person("c_am_solo", "c_fm_man");
    ASSERT_NE(d->m_cloth, nullptr);
    ASSERT_EQ(d->m_cloth->Count(), 1u);
    auto* skirt = dynamic_cast<CClothObjMesh*>(d->m_cloth->At(0));
    ASSERT_NE(skirt, nullptr);
    human_->Place(EntityVec4{2, 0, -1, 1});
    for (int frame = 0; frame < 2; ++frame) {
        GameFrame(d);
        ASSERT_NE(d->m_palette, nullptr);
        const float* m = d->m_palette[1];
        for (uint32_t s = 0; s < sheet.strands; ++s) {
            // The strand's root, pinned on its skinned vertex, at the body's place for that vertex's rest point.
            const float rest[3] = {float(s) * sheet.crossSpacing, 0, 0};
            const float* at = skirt->Node(s, 0)->position;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(at[c], rest[0] * m[c * 4] + rest[1] * m[c * 4 + 1] + rest[2] * m[c * 4 + 2] + m[c * 4 + 3],
                            1e-5f)
                    << frame << " " << s << " " << c;
        }
    }
}

// The protagonist's suit drives two bones of his base part (a part of its own bones); the palette that part
// is drawn with is skinned from them.
TEST_F(HumanClothFrame, TheSuitsBodyBonesReachTheDrawnPalette) {
    zelk_test::ClothMeshSpec sheet;
    sheet.strands = 28;
    sheet.nodes = 5;
    sheet.bone = 1;
    g_clothFile = zelk_test::cloth_mesh_file(sheet);
    CHumanDraw* d = Person("c_cm_hodan", "c_cm_hodan", "b0_c_cm_hodan");
    ASSERT_NE(d->m_cloth, nullptr);
    ASSERT_EQ(d->m_cloth->Count(), 1u);
    auto* suit = dynamic_cast<CClothObjMeshSuit*>(d->m_cloth->At(0));
    ASSERT_NE(suit, nullptr);
    ASSERT_EQ(suit->HasLinkedModel(), 1);
    const human_draw::CDrawObject* base = d->m_first->next;
    for (int frame = 0; frame < 2; ++frame) {
        GameFrame(d);
        ASSERT_NE(base->palette, nullptr);
        ASSERT_NE(base->bones, nullptr);
        float expected[4][12];
        ComputeSkinPalette(base->Mesh()->model, expected, base->bones, d->m_world);
        for (uint32_t b = 0; b < 4; ++b) EXPECT_EQ(Row(base->palette, b), Row(expected, b)) << frame << " " << b;
        // Bones 2 and 3 follow the suit's grid, away from their rest places that skin to the person's matrix.
        for (uint32_t b : {2u, 3u}) EXPECT_NE(Row(base->palette, b), Row(base->palette, 0)) << frame << " " << b;
    }
}

}  // namespace human_draw_cloth_test
}  // namespace
