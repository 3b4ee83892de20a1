/*
 * Checks how face tables are converted to native order, bound to a model's nodes and handed out by
 * two kinds of loader. Packs are written on the fly, Pump() runs the load requests, and the tests
 * then look at the slots or call the lookup functions. Conversion comes before binding, because
 * binding writes node indexes into the converted table. The hit file and the special-face registry
 * are global, so the fixture releases both after each test.
 */
#include "src/file/file_face.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/face_table.h"
#include "src/file/resident_managers.h"
#include "tests/src/file/converted_words.h"
#include "tests/src/file/human_fixture.h"
#include "tests/support/human_data_writer.h"

namespace {
namespace face_test {

using file_test::Signed;

// One record with two node names. The second is fixed, so tests tell tables apart by the first
// name.
std::string Table(const std::string& first, bool big = false) {
    return zelk_test::write_face_table({{first, "jaw", {1, 2, 3, 4, 5, 6, 7, 8}}}, big);
}

class FaceFiles : public file_test::HumanData {
protected:
    // The model is a root (node 0) with the children head (1) and jaw (2). The binding tests
    // expect exactly these indexes, so reordering the nodes changes their results.
    void SetUp() override {
        HumanData::SetUp();
        zelk_test::gmd_spec spec;
        spec.name = "c_face";
        spec.nodes.resize(3);
        spec.nodes[0].name = "root";
        spec.nodes[0].first_child = 1;
        spec.nodes[1].name = "head";
        spec.nodes[1].next_sibling = 2;
        spec.nodes[2].name = "jaw";
        const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
        model = vqd::cgs_model_create(bytes.data(), bytes.size(), "", vqd::kModelNoTextures);
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override {
        // Both globals go first, while the model and the base fixture's file manager still exist.
        ReleaseFaceHitFile();
        DestroySpecialFaceRegistry();
        vqd::cgs_model_release(model);
        HumanData::TearDown();
    }
    vqd::cgs_model* model = nullptr;
};

TEST(FaceTable, PreparesBothByteOrdersAlike) {
    // The eighth value has its top and bottom bits set, so a wrong swap or a lost high bit shows
    // up in the comparison.
    std::string big = zelk_test::write_face_table({{"head", "limit", {1, 2, 3, 4, 5, 6, 7, 0x80000001u}, {9, 8}}}, true);
    std::string little = zelk_test::write_face_table({{"head", "limit", {1, 2, 3, 4, 5, 6, 7, 0x80000001u}, {9, 8}}}, false);
    ASSERT_EQ(SwapFaceChannelData(big.data(), uint32_t(big.size())), big.data());
    ASSERT_EQ(SwapFaceChannelData(little.data(), uint32_t(little.size())), little.data());
    EXPECT_EQ(big[5], 1);  // the flag stays
    // Byte 5 is still 1 in the table written big-endian, so it is cleared before the two whole
    // tables are compared.
    big[5] = 0;
    big.replace(32 + 96, 8, little.substr(32 + 96, 8));  // node indexes are written when bound, not prepared
    EXPECT_EQ(big, little);
    EXPECT_EQ(SwapFaceChannelData(nullptr, 10), nullptr);
    EXPECT_EQ(SwapFaceChannelData(little.data(), 0), nullptr);
    std::string cut = zelk_test::write_face_table({{"a", "b"}}, true);
    // The only record is now one byte short. The refusal must come before any word is swapped,
    // which the unchanged copy proves.
    cut.resize(cut.size() - 1);
    const std::string before = cut;
    EXPECT_EQ(SwapFaceChannelData(cut.data(), uint32_t(cut.size())), nullptr);
    EXPECT_EQ(cut, before);
}

TEST_F(FaceFiles, BindingWritesTheModelsNodeIndexes) {
    std::string t = zelk_test::write_face_table({{"head", "jaw"}, {"limit", "nose"}}, false);
    ASSERT_NE(SwapFaceChannelData(t.data(), uint32_t(t.size())), nullptr);
    // Records follow a 32-byte header and take 112 bytes each, with the two node indexes at +96
    // and +100. The second record's first index is therefore at 32 + 112 + 96 = 240. The name
    // "limit" gets its own marker value, while "nose", which the model lacks, gets kFaceNodeNone.
    ResolveFaceChannelBones(t.data(), model);
    EXPECT_EQ(Signed(t, 32 + 96), 1);
    EXPECT_EQ(Signed(t, 32 + 100), 2);
    EXPECT_EQ(Signed(t, 32 + 112 + 96), kFaceNodeLimit);
    EXPECT_EQ(Signed(t, 32 + 112 + 100), kFaceNodeNone);
}

TEST_F(FaceFiles, FaceHitMembersGoToTheirGroupAndPart) {
    // The slot is group x 5 + part. fh_04_leftunder gives 4 x 5 + 0 = 20 and its right-hand
    // partner would be 21; fh_plain names neither group nor part and lands in slot 0.
    const std::string path = Pack("chara_common/face_hit.par",
                                  {
                                      {"fh_02_rightside.bin", Table("head")},
                                      {"fh_plain.bin", Table("jaw")},
                                      {"fh_01_03_upper.bin", Table("root")},
                                      {"fh_04_leftunder.bin", Table("head", true)},
                                      {"fh_04_rightunder.bin", std::string(40, 'x')},  // does not fit: slot stays empty
                                  });
    auto* hit = new CFileFaceHit(path.c_str());
    Pump();
    EXPECT_NE(hit->tables[13], nullptr);  // 5 x 2 + 3
    EXPECT_NE(hit->tables[0], nullptr);
    EXPECT_NE(hit->tables[9], nullptr);  // "01" is tested first: group 1, part 4
    EXPECT_NE(hit->tables[20], nullptr);
    EXPECT_EQ(hit->tables[21], nullptr);
    delete hit;
}

TEST_F(FaceFiles, FaceHitLookupsFollowTheExceptionLists) {
    EXPECT_EQ(FindFaceHitTable("c_any", 0, model), nullptr);  // no loader yet
    LoadFaceHitFile();
    CFileFaceHit* hit = GetFaceHitFile();
    Pump();  // the fixed path does not exist: an empty archive
    std::string a = Table("head");
    std::string b = Table("jaw");
    // The empty archive filled no slot, so two tables are copied to heap blocks and placed by
    // hand: slot 3 is group 0 part 3, slot 23 is group 4 part 3.
    void* t3 = vqd::heap_alloc_tagged(a.size(), "test", 0);
    void* t23 = vqd::heap_alloc_tagged(b.size(), "test", 0);
    std::memcpy(t3, a.data(), a.size());
    std::memcpy(t23, b.data(), b.size());
    hit->tables[3] = t3;
    hit->tables[23] = t23;
    EXPECT_EQ(FindFaceHitTable("c_any", 3, model), t3);
    EXPECT_EQ(FaceTableCount(t3), 1u);
    EXPECT_EQ(Signed(std::string(static_cast<char*>(t3), a.size()), 32 + 96), 1);  // bound on lookup
    // The same part 3 leads to another slot for a name on the group 4 list: 4 x 5 + 3 = 23. A name
    // on the no-table list gets null even though slot 3 is filled.
    EXPECT_EQ(FindFaceHitTable(kFaceHitGroup4Names[5], 3, model), t23);
    EXPECT_EQ(FindFaceHitTable(kFaceHitNoTableNames[2], 3, model), nullptr);
    EXPECT_EQ(FindFaceHitTable("c_any", 3, nullptr), nullptr);
    EXPECT_EQ(FindFaceHitTable("c_any", 4, model), nullptr);
    // Slots run from 0 to 24, so these two calls step just outside each end.
    EXPECT_EQ(FindFaceHitTable("c_any", 25, model), nullptr);
    EXPECT_EQ(FindFaceHitTable("c_any", -1, model), nullptr);
    EXPECT_EQ(FindFaceHitTable(kFaceHitGroup4Names[0], 5, model), nullptr);  // 25 is past the slots
}

TEST_F(FaceFiles, SpecialFacesLiveWhileTheyAreUsed) {
    EXPECT_EQ(AreSpecialFacesLoaded(), 1);  // no registry
    const std::vector<uint8_t> key = Key(kSpecialFaceModelNames[4]);
    EXPECT_EQ(RequestSpecialFace(key.data()), 0);  // no registry either
    CreateSpecialFaceRegistry();
    EXPECT_EQ(FindSpecialFaceIndex(key.data()), 4);
    EXPECT_EQ(FindSpecialFaceIndex(Key("c_nobody").data()), -1);
    EXPECT_EQ(RequestSpecialFace(Key("c_nobody").data()), 0);
    // Two requests for one model count two uses of the same loader, so it takes two releases
    // before a purge may drop it.
    EXPECT_EQ(RequestSpecialFace(key.data()), 1);
    EXPECT_EQ(RequestSpecialFace(key.data()), 1);
    ASSERT_NE(GetSpecialFaceLoader(4), nullptr);
    EXPECT_STREQ(GetSpecialFaceLoader(4)->path, (std::string("data/chara_common/face_sp/") + kSpecialFaceModelNames[4] + ".par").c_str());
    // This test does not pump frames, so the request stays unfinished and both the loaded check
    // and the table lookup report that.
    EXPECT_EQ(AreSpecialFacesLoaded(), 0);
    EXPECT_EQ(FindSpecialFaceTable(key.data(), 0, model), nullptr);  // still loading
    ReleaseSpecialFace(key.data());
    PurgeSpecialFaces();
    EXPECT_NE(GetSpecialFaceLoader(4), nullptr);  // one use is left
    ReleaseSpecialFace(key.data());
    ReleaseSpecialFace(key.data());  // not below zero
    EXPECT_EQ(GetSpecialFaceUses(4), 0);
    // The uses went 2, 1, 0 and stayed at 0 on the extra release. With none left, the purge drops
    // the loader, and an empty registry counts as loaded.
    PurgeSpecialFaces();
    EXPECT_EQ(GetSpecialFaceLoader(4), nullptr);
    EXPECT_EQ(AreSpecialFacesLoaded(), 1);
}

// The special-face manager (action 233) owns the registry: made with the action, purged of unused faces
// each update, gone with the action.
TEST_F(FaceFiles, TheSpecialFaceManagerOwnsAndPurgesTheRegistry) {
    CActionManager manager;
    g_pActionManager = &manager;
    const std::vector<uint8_t> used = Key(kSpecialFaceModelNames[2]);
    const std::vector<uint8_t> dropped = Key(kSpecialFaceModelNames[7]);
    // Creating the action also creates the registry, so the requests must come after this line;
    // without a registry they return 0.
    CActionBase* owner = CreateAction(233, nullptr);
    ASSERT_NE(dynamic_cast<CActFaceSpecialFileManager*>(owner), nullptr);
    EXPECT_EQ(RequestSpecialFace(used.data()), 1);
    EXPECT_EQ(RequestSpecialFace(dropped.data()), 1);
    ReleaseSpecialFace(dropped.data());
    // Index 7 was requested and released, so it has no uses and this update purges it. Index 2
    // still has one use and stays.
    owner->Update();
    EXPECT_NE(GetSpecialFaceLoader(2), nullptr);
    EXPECT_EQ(GetSpecialFaceLoader(7), nullptr);
    manager.DestroyAll();
    EXPECT_EQ(RequestSpecialFace(used.data()), 0);  // no registry after the manager
    // The manager is a local, so the global must not keep pointing at it after the test.
    g_pActionManager = nullptr;
}

TEST_F(FaceFiles, SpecialFaceMembersGoToTheSlotOfTheirNumber) {
    const std::string path = Pack("sp.par", {{"12_smile.bin", Table("head")},
                                             {"75_x.bin", Table("head")},
                                             {"x.bin", Table("head")},
                                             {"a_x.bin", Table("jaw", true)},
                                             {"12_zz.bin", Table("jaw")}});
    CFileFaceSpecial sp(path.c_str());
    Pump();
    ASSERT_NE(sp.tables[12], nullptr);
    EXPECT_NE(sp.tables[0], nullptr);  // no leading digits: number 0
    // Five members fill just two slots: two share number 12, two have no leading number, and the
    // one numbered 75 gets no slot.
    uint32_t used = 0;
    for (void* t : sp.tables) used += t != nullptr ? 1 : 0;
    EXPECT_EQ(used, 2u);
    // The later member of slot 12 (walked in name order) replaced the first, whose table was freed.
    std::string second(static_cast<char*>(sp.tables[12]) + 34, 3);
    // Offset 34 is the 32-byte header plus 2, where record 0's first node name starts. 12_smile
    // has "head" there and 12_zz has "jaw", so the text shows which member won.
    EXPECT_EQ(second, "jaw");
    // Slot 0 is the member without digits before its '_'; the name without any '_' (walked last) is skipped.
    EXPECT_EQ(std::string(static_cast<char*>(sp.tables[0]) + 34, 3), "jaw");
}

}  // namespace face_test
}  // namespace
