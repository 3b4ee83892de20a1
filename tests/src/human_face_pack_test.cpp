/*
 * Checks how a person's draw borrows a special face pack and puts the pack's records into the
 * slots of a part. The fixture builds a small skeleton, a draw and one part, and creates the
 * registry that counts the users of each pack. One test mounts a pack in memory, requests it,
 * pumps the loading and then tries record and slot numbers at and beyond their limits. The other
 * follows the use count through repeated acquires and releases and through the draw's destructor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/model_instance.h"
#include "src/file/file_face.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/mission/mission_flags.h"
#include "tests/src/file/human_fixture.h"
#include "tests/support/human_data_writer.h"
#include "tests/support/par_writer.h"

namespace {
namespace human_face_pack_test {

// A person of a model with a unique face pack, whose one bare part and skeleton are ready to take records.
class UniqueFace : public file_test::HumanData {
protected:
    void SetUp() override {
        HumanData::SetUp();
        zelk_test::gmd_spec spec;
        spec.name = "c_face";
        spec.nodes.resize(2);
        spec.nodes[0].name = "root";
        spec.nodes[0].first_child = 1;
        // The face tables written below name this same node, "head".
        spec.nodes[1].name = "head";
        const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
        vqd::cgs_model* model = vqd::cgs_model_create(bytes.data(), bytes.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(model, nullptr);
        skeleton = new CMesh(model);
        name = kSpecialFaceModelNames[3];
        key = Key(name.c_str());
        CreateSpecialFaceRegistry();
    }
    void TearDown() override {
        if (draw != nullptr) {
            // The fixture deletes the skeleton and the part itself, so the draw is cut loose from
            // both before it is deleted.
            draw->m_skeleton = nullptr;
            draw->m_first = draw->m_last = nullptr;
            delete draw;
        }
        if (part != nullptr) {
            part->Release();
            delete part;
        }
        delete skeleton;
        DestroySpecialFaceRegistry();
        HumanCachesCollect();
        MissionAttributeStandIn = 0;
        VoiceTalkMacroRunning = 0;
        HumanData::TearDown();
    }
    // The person's draw; with the mission's attribute bit 27 it holds the pack.
    void MakeDraw() {
        draw = new CHumanDraw();
        // The draw carries the same 32-byte key under which the pack is requested and counted.
        std::memcpy(draw->m_modelKey, key.data(), 32);
        draw->m_skeleton = skeleton;
        part = human_draw::CDrawObject::Create(0, key.data(), nullptr, 255, 1, 0, 2, 0xFFFFFFFFu);
        // The part's model is loaded here, so its slots exist before a test writes to them.
        part->model->StartLoad(2);
        part->model->Update();
        draw->m_first = draw->m_last = part;
    }
    std::string name, folder;
    std::vector<uint8_t> key;
    CMesh* skeleton = nullptr;
    CHumanDraw* draw = nullptr;
    human_draw::CDrawObject* part = nullptr;
};

TEST_F(UniqueFace, RecordNumbersAndSlotsOutOfRangeAreRefused) {
    // The pack, inside a folder archive mounted where the face packs are looked for.
    const std::string inner = zelk_test::write_par(
        {{"0_a.bin", zelk_test::write_face_table({{"head", "jaw", {1, 2, 3, 4, 5, 6, 7, 8}}}, true)},
         {"49_b.bin", zelk_test::write_face_table({{"head", "jaw", {1, 2, 3, 4, 5, 6, 7, 8}}}, false)}});
    folder = zelk_test::write_par({{name + ".par", inner}});
    ASSERT_NE(MountInMemory("data/chara_common/face_sp", folder), 0u);
    MakeDraw();
    ASSERT_EQ(RequestSpecialFace(key.data()), 1);
    // The request only queues the pack; it counts as loaded once the pump has run.
    Pump();
    ASSERT_EQ(AreSpecialFacesLoaded(), 1);
    struct Case {
        int32_t record, slot, want;
    };
    const Case cases[] = {
        {0, 17, 1}, {49, 19, 1}, {0, 0, 1},
        {50, 17, 0},  // past the pack's 50 records
        {-1, 17, 0}, {0, 20, 0},  // slot 20 is the part's bone map
        {0, -1, 0}, {0, 1000, 0},
        {7, 17, 0},  // a record the pack does not have
    };
    for (const Case& c : cases) {
        // Emptied before each call, so whatever is found afterwards was put there by this case
        // alone.
        for (void*& p : part->model->parts) p = nullptr;
        EXPECT_EQ(draw->SetSpecialFaceChannel(c.record, c.slot), c.want) << c.record << " " << c.slot;
        // Stays -1 when slots 0 to 19 are all empty. Record 49 into slot 19 must give 19, while
        // the refused record 50 must give -1, so a refusal may not leave anything behind.
        int32_t filled = -1;
        for (int32_t i = 0; i < 20; ++i)
            if (part->model->parts[i] != nullptr) filled = i;
        EXPECT_EQ(filled, c.want != 0 ? c.slot : -1) << c.record << " " << c.slot;
    }
    // Balances the request above. The last case was refused, so no slot still points into the
    // pack.
    ReleaseSpecialFace(key.data());
}

TEST_F(UniqueFace, ADrawHoldsThePackOnlyWhileTheMissionAsksAndLetsGoOnce) {
    const uint32_t index = uint32_t(FindSpecialFaceIndex(key.data()));
    MakeDraw();
    MissionAttributeStandIn = 0;
    draw->AcquireFaceSpecialPack();
    EXPECT_EQ(draw->m_faceSpecialHeld, 0);
    EXPECT_EQ(GetSpecialFaceUses(index), 0);
    MissionAttributeStandIn = 1u << 27;
    draw->AcquireFaceSpecialPack();
    draw->AcquireFaceSpecialPack();  // one hold per person
    EXPECT_EQ(draw->m_faceSpecialHeld, 1);
    EXPECT_EQ(GetSpecialFaceUses(index), 1);
    draw->ReleaseFacePack();
    // The second release finds nothing held and must not count down again: the uses go 1, 0, 0.
    draw->ReleaseFacePack();
    EXPECT_EQ(GetSpecialFaceUses(index), 0);
    // A voice-talk macro asks for it too; the destructor lets go.
    MissionAttributeStandIn = 0;
    // The mission bit is cleared first, so the hold that follows can only come from the macro.
    VoiceTalkMacroRunning = 1;
    draw->AcquireFaceSpecialPack();
    EXPECT_EQ(GetSpecialFaceUses(index), 1);
    draw->m_skeleton = nullptr;
    draw->m_first = draw->m_last = nullptr;
    delete draw;
    // Keeps TearDown from deleting the draw a second time.
    draw = nullptr;
    EXPECT_EQ(GetSpecialFaceUses(index), 0);
}

}  // namespace human_face_pack_test
}  // namespace
