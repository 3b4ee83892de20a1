// The human hands its motion's pose, frame and eyelids to its draw's preparation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/base/heap.h"
#include "src/effect/effect_play_human.h"
#include "src/fighter/name_key.h"
#include "src/file/file_face.h"
#include "src/file/file_human_mesh.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_draw_skin.h"
#include "src/human_info.h"
#include "src/mesh_human.h"
#include "src/stage/stage_wind.h"
#include "tests/src/mesh_fixture.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/human_data_writer.h"

namespace {
namespace human_draw_motion_test {

constexpr float kWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};

zelk_test::gmd_node Node(const std::string& name, uint16_t child, uint16_t sibling, float x, float y, float z) {
    zelk_test::gmd_node n;
    n.name = name;
    n.first_child = child;
    n.next_sibling = sibling;
    n.custom_rest = true;
    const float rest[3][4] = {{x, y, z, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}};
    std::memcpy(n.rest, rest, sizeof rest);
    return n;
}

// A base, the face 1.6 above it, and below the face two eyes and two eyelids (rest 0.07 above the face).
zelk_test::gmd_spec FaceSkeleton(const std::string& name, bool eyelids) {
    zelk_test::gmd_spec s;
    s.name = name;
    s.nodes = {Node("base", 1, 0xFFFF, 0, 0, 0), Node("face", 2, 0xFFFF, 0, 1.6f, 0),
               Node("_eye_r", 0xFFFF, 3, -0.03f, 0.05f, 0.08f), Node("_eye_l", 0xFFFF, eyelids ? 4 : 0xFFFF, 0.03f, 0.05f, 0.08f)};
    if (eyelids) {
        s.nodes.push_back(Node("_eyelid_r", 0xFFFF, 5, -0.03f, 0.07f, 0.08f));
        s.nodes.push_back(Node("_eyelid_l", 0xFFFF, 0xFFFF, 0.03f, 0.07f, 0.08f));
    }
    s.bones = uint32_t(s.nodes.size());
    for (uint32_t b = 0; b < s.bones; ++b) s.bone_matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    return s;
}

// What the motion shows through the services: a pose whose root stands 2 to the side, its eyelids' local
// records, its world matrix and whether it carries face data.
struct FakeMotion {
    float pose[6][16];
    uint32_t count = 6;
    bool faceData = true;
    float eyelidT[2][4] = {{-0.03f, 0.2f, 0.08f, 1}, {0.03f, 0.25f, 0.08f, 1}};
    float eyelidQ[4] = {0, 0, 0, 1};
};
FakeMotion g_fake;
Motion::HumanMotion* FakeHandle() { return reinterpret_cast<Motion::HumanMotion*>(&g_fake); }

const float (*FakePose(Motion::HumanMotion*, uint32_t* count))[16] {
    *count = g_fake.count;
    return g_fake.pose;
}
bool FakeFace(Motion::HumanMotion*, HumanMotionFace* out) {
    out->hasFaceData = g_fake.faceData;
    return true;
}
bool FakeLocal(Motion::HumanMotion*, int32_t bone, float t[4], float q[4]) {
    if (bone != 4 && bone != 5) return false;
    std::memcpy(t, g_fake.eyelidT[bone - 4], 16);
    std::memcpy(q, g_fake.eyelidQ, 16);
    return true;
}
void FakeWorld(Motion::HumanMotion*, float out[16]) { std::memcpy(out, kWorld, sizeof kWorld); }

class HumanDrawMotion : public mesh_fixture::MeshGraphics {
protected:
    void SetUp() override {
        MeshGraphics::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        g_HumanMotionServices = HumanMotionServices{};
        g_HumanMotionServices.boneMatrices = FakePose;
        g_HumanMotionServices.faceState = FakeFace;
        g_HumanMotionServices.boneLocal = FakeLocal;
        g_HumanMotionServices.worldMatrix = FakeWorld;
        g_fake = FakeMotion{};
        for (auto& m : g_fake.pose) {
            const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            std::memcpy(m, id, sizeof id);
        }
        g_fake.pose[0][12] = 2.0f;
        g_fake.pose[1][12] = 2.0f, g_fake.pose[1][13] = 1.6f;
        g_pStageWind = nullptr;
        ClearSkinJobs();
        skeleton_ = Make<CMesh>(FaceSkeleton("c_wire_skel", true));
        ASSERT_NE(skeleton_, nullptr);
    }
    void TearDown() override {
        for (auto& h : humans_) {
            h->m_motion = nullptr;
            h->m_humanDraw = nullptr;
        }
        humans_.clear();
        draws_.clear();
        HumanCachesCollect();
        delete skeleton_;
        g_HumanMotionServices = saved_;
        MeshGraphics::TearDown();
    }
    // A human drawn in the main passes whose draw has one loaded part of the given model.
    Human* NewHuman(const zelk_test::gmd_spec& part) {
        draws_.push_back(std::make_unique<CHumanDraw>());
        CHumanDraw* d = draws_.back().get();
        d->m_bodyClass = 1;
        d->m_detailLevel = 1;
        d->SetSkeleton(skeleton_);
        uint8_t key[32];
        MakeNameKey(key, part.name.c_str());
        human_draw::CDrawObject* o = human_draw::CDrawObject::Create(2, key, nullptr, 255, 1, 0, 2, 0x80000000u);
        EXPECT_NE(o->model, nullptr);
        if (o->model->state != 3) {
            o->model->StartLoad(2);
            o->model->loader->mesh = Make<CHumanMesh>(part);
        }
        d->m_first = d->m_last = o;
        d->m_objectCount = 1;
        d->m_hasPartList = true;
        for (int i = 0; i < 4 && o->loadState != 3; ++i) o->StepLoad(d);
        EXPECT_EQ(o->loadState, 3);
        humans_.push_back(std::make_unique<Human>());
        Human* h = humans_.back().get();
        h->m_humanDraw = d;
        h->m_motion = FakeHandle();
        h->m_passFlags = 7;
        return h;
    }
    CMesh* skeleton_ = nullptr;
    HumanMotionServices saved_;
    std::vector<std::unique_ptr<CHumanDraw>> draws_;
    std::vector<std::unique_ptr<Human>> humans_;
};

TEST_F(HumanDrawMotion, TheEyelidRecordCarriesTheMotionsEyelidsRightFirstBelowTheFace) {
    Human* h = NewHuman(FaceSkeleton("c_wire_head", true));
    alignas(16) uint8_t record[kHumanEyelidRecordBytes];
    ASSERT_TRUE(h->BuildEyelidRecord(record));
    uint32_t count;
    std::memcpy(&count, record + 16, 4);
    EXPECT_EQ(count, 2u);
    uint8_t faceKey[32], lidKey[2][32];
    MakeNameKey(faceKey, "face");
    MakeNameKey(lidKey[0], "_eyelid_r");
    MakeNameKey(lidKey[1], "_eyelid_l");
    for (int e = 0; e < 2; ++e) {
        const uint8_t* r = record + 32 + 112 * e;
        EXPECT_EQ(std::memcmp(r, lidKey[e], 32), 0) << e;
        EXPECT_EQ(std::memcmp(r + 32, faceKey, 32), 0) << e;
        EXPECT_EQ(std::memcmp(r + 64, g_fake.eyelidQ, 16), 0) << e;  // rotation first
        EXPECT_EQ(std::memcmp(r + 80, g_fake.eyelidT[e], 16), 0) << e;
        int32_t bone, face;
        std::memcpy(&bone, r + 96, 4);
        std::memcpy(&face, r + 100, 4);
        EXPECT_EQ(bone, 4 + e);
        EXPECT_EQ(face, 1);
    }
    // Frozen expressions, a model without eyelids, or a motion without the eyelid bones: no record.
    h->m_humanDraw->m_flags |= CHumanDraw::kFlagFreezeExpressions;
    EXPECT_FALSE(h->BuildEyelidRecord(record));
    h->m_humanDraw->m_flags &= ~CHumanDraw::kFlagFreezeExpressions;
    Human* plain = NewHuman(FaceSkeleton("c_wire_noeyelid", false));
    EXPECT_FALSE(plain->BuildEyelidRecord(record));
    g_HumanMotionServices.boneLocal = nullptr;
    EXPECT_FALSE(h->BuildEyelidRecord(record));
}

// The draw is posed from the motion's model-space matrices under the motion's world matrix; a motion with
// face data places the eyelids where it poses them, one without leaves them at rest below the face.
TEST_F(HumanDrawMotion, PreparationPosesTheDrawFromTheMotionWithItsEyelids) {
    struct Case {
        bool faceData;
        float rightLidY, leftLidY;
    };
    constexpr Case kCases[] = {{true, 1.8f, 1.85f}, {false, 1.67f, 1.67f}};
    for (const Case& c : kCases) {
        Human* h = NewHuman(FaceSkeleton("c_wire_head", true));
        CHumanDraw* d = h->m_humanDraw;
        d->m_face.extraB = 1.0f;  // the blink channel opens the eyelids to the face skinning
        g_fake.faceData = c.faceData;
        h->PrepareDraw();
        d->WaitSkinning();
        EXPECT_FLOAT_EQ(d->m_boneMatrices[0][12], 2.0f);  // the motion's pose, not the rest pose
        EXPECT_FLOAT_EQ(d->m_world[12], 3.0f);            // the motion's world matrix
        EXPECT_FLOAT_EQ(d->m_position[0], 5.0f);          // the root in the world
        EXPECT_FLOAT_EQ(d->m_position[1], 4.0f);
        EXPECT_NEAR(d->m_boneMatrices[4][13], c.rightLidY, 1e-5f) << c.faceData;
        EXPECT_NEAR(d->m_boneMatrices[5][13], c.leftLidY, 1e-5f) << c.faceData;
        EXPECT_NEAR(d->m_boneMatrices[4][12], 2.0f - 0.03f, 1e-5f);
    }
}

// A struck face: the face-hit event takes the face named by the person's info (its first part), finds that
// face's face-hit table for the event's pattern and puts it on the event's slot of the person's first part.
// The face's own name picks the table group: some faces have none, some take the fourth group.
TEST_F(HumanDrawMotion, AFaceHitEventPutsTheFacesFaceHitTableOnItsSlot) {
    const struct {
        const char* face;
        int32_t table;  // the face-hit slot whose table lands on the person, -1 none
    } cases[] = {{"c_ft_struck", 3}, {kFaceHitGroup4Names[0], 23}, {kFaceHitNoTableNames[0], -1}};
    std::vector<std::string> names;
    std::vector<zelk_test::HumanInfoRecord> records;
    for (const auto& c : cases) {
        zelk_test::HumanInfoRecord person;
        person.name_index = uint16_t(names.size());
        person.value2 = uint16_t(names.size() + 1);  // the face part
        person.value4 = 0xFFFF;
        records.push_back(person);
        names.push_back(std::string("c_am_struck_") + char('a' + records.size()));
        names.push_back(c.face);
    }
    std::string info = zelk_test::write_human_info(records, names, false);
    ASSERT_NE(ParseHumanInfoFile(info.data(), uint32_t(info.size())), nullptr);

    LoadFaceHitFile();
    CFileFaceHit* hit = GetFaceHitFile();
    ASSERT_NE(hit, nullptr);
    hit->loaded = true;
    const std::string table = zelk_test::write_face_table({{"face", "_eye_r", {1, 2, 3, 4, 5, 6, 7, 8}}}, false);
    for (int32_t slot : {3, 23}) {
        hit->tables[slot] = vqd::heap_alloc_tagged(table.size(), "test", 0);
        std::memcpy(hit->tables[slot], table.data(), table.size());
    }
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        uint8_t key[32];
        MakeNameKey(key, names[2 * i].c_str());
        Human* h = NewHuman(FaceSkeleton(c.face, false));
        CHumanDraw* d = h->m_humanDraw;
        d->m_info = human_draw::CHumanInfo::FindByName(key);
        ASSERT_NE(d->m_info, nullptr) << c.face;
        d->m_flags |= CHumanDraw::kFlagKeepChannelSpeeds;
        // Slot 13, no fades, the face-hit flag, pattern 3.
        const std::vector<uint8_t> bytes =
            zelk_test::write_effect_elements({zelk_test::effect_cmn_element(1013, 0, 10, {13, 0, 0, 1, 0, 3})});
        CEffectPlayBase* player = CreateEffectPlay(bytes.data());
        ASSERT_NE(player, nullptr);
        auto* cmn = dynamic_cast<CEffectPlayCmn*>(player);
        ASSERT_NE(cmn, nullptr);
        cmn->SetHumanDraw(d);
        player->Update(5.0f, nullptr, nullptr, 0, nullptr, 1);
        void* const expected = c.table >= 0 ? hit->tables[c.table] : nullptr;
        EXPECT_EQ(d->m_first->model->parts[13], expected) << c.face;
        // Without a table the element stays unapplied and leaves the face as it was.
        EXPECT_EQ(d->m_flags & (1u << 14), c.table >= 0 ? (1u << 14) : 0u) << c.face;
        EXPECT_FLOAT_EQ(d->m_face.values[13], c.table >= 0 ? 1.0f : 0.0f) << c.face;
        if (expected != nullptr) {
            int32_t bone;
            std::memcpy(&bone, static_cast<const uint8_t*>(expected) + 32 + 96, 4);
            EXPECT_EQ(bone, 1) << c.face;  // bound to the face model: its "face" node
        }
        DestroyEffectPlay(player);
        d->m_first->model->parts[13] = nullptr;
    }
    ReleaseFaceHitFile();
    ReleaseHumanInfoFile(info.data());
}

}  // namespace human_draw_motion_test
}  // namespace
