/*
 * Checks the loaders of shared character data: the info table, name key lists, lists found by
 * name, the colour table, the skeleton models and the common texture archive. The first three
 * tests hand byte strings straight to the parsers, which convert big-endian data in place, so the
 * same strings are what gets compared afterwards. The HumanCommon tests write a file or pack an
 * archive, construct its loader with the path, and call Pump before they read a loaded result.
 * Many results are read through global lookups, so what a parse or a loader registers stays
 * visible until it is released or deleted, and each test has to undo its own.
 */
#include "src/file/file_human_common.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/file/file_human_mesh.h"
#include "src/file/texture_variation_table.h"
#include "src/human_info.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "tests/src/file/converted_words.h"
#include "tests/src/file/human_fixture.h"
#include "tests/support/human_data_writer.h"

namespace {
namespace human_common_test {

using zelk_test::HumanInfoRecord;

// The records deliberately name their entries out of order: record 0 takes name 1 and record 1
// takes name 0, so a lookup that confused record and name indices would return the wrong record.
// With two names in the table, index 5 lies past its end and must be skipped without failing the
// whole file.
std::vector<HumanInfoRecord> InfoRecords() {
    HumanInfoRecord a;
    a.name_index = 1;
    a.value2 = 0x1234;
    a.value4 = 0xBEEF;
    a.bytes[16] = 7;
    a.bytes[22] = 3;
    HumanInfoRecord b;
    b.name_index = 0;
    b.bytes[27] = 9;  // voice kind
    HumanInfoRecord c;
    c.name_index = 5;  // outside the name table: no info object
    return {a, b, c};
}

// Parses the same content in both byte orders and requires identical bytes afterwards, apart from
// the flag. The parser returns its own input pointer on success, because the tables are used where
// they lie in the file's memory.
TEST(HumanInfoFile, BothByteOrdersGiveTheSameTables) {
    const std::vector<std::string> names = {"c_am_man", "c_cw_woman"};
    std::string big = zelk_test::write_human_info(InfoRecords(), names, true);
    std::string little = zelk_test::write_human_info(InfoRecords(), names, false);
    ASSERT_EQ(ParseHumanInfoFile(big.data(), uint32_t(big.size())), big.data());
    // Copied after the parse, so it holds the converted bytes. Comparing it with the other buffer
    // works only because stored offsets are relative; absolute pointers would differ between the
    // two strings.
    std::string copy = big;
    copy[5] = 0;  // the flag is left as it is; everything else must match
    std::vector<uint8_t> manKey(32);
    MakeNameKey(manKey.data(), "c_am_man");
    human_draw::CHumanInfo* man = FindHumanInfo(manKey.data());
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(man->record, reinterpret_cast<const uint8_t*>(big.data()) + 32 + 32);  // record 1 names entry 0
    EXPECT_EQ(man->GetVoiceKind(), 9);
    // Released before the second file registers the same names, so the later lookups can only be
    // answered by the little-endian data. The string must also stay alive until here, since the
    // registered record points into it.
    ReleaseHumanInfoFile(big.data());
    EXPECT_EQ(FindHumanInfo(manKey.data()), nullptr);
    ASSERT_EQ(ParseHumanInfoFile(little.data(), uint32_t(little.size())), little.data());
    EXPECT_EQ(copy, little);
    EXPECT_EQ(file_test::Native(little, 16), 3u);
    EXPECT_EQ(file_test::Native(little, 20), 2u);
    // The offset field sits at byte 24 and holds 8 + 96 = 104, so it leads to byte 128: the
    // 32-byte header plus three 32-byte records.
    EXPECT_EQ(file_test::Native(little, 24), 8u + 3 * 32);  // from the field: the name table after the records
    EXPECT_EQ(file_test::Follow(little, 32 + 12), 32 + 3 * 32);
    EXPECT_EQ(file_test::Follow(little, 64 + 12), 32 + 3 * 32);
    uint16_t v2;
    std::memcpy(&v2, little.data() + 32 + 2, 2);
    EXPECT_EQ(v2, 0x1234);
    std::vector<uint8_t> womanKey(32);
    MakeNameKey(womanKey.data(), "c_cw_woman");
    // The woman is name 1, which record 0 refers to, so the height class comes from the 3 set in
    // that record.
    ASSERT_NE(FindHumanInfo(womanKey.data()), nullptr);
    EXPECT_EQ(FindHumanInfo(womanKey.data())->GetHeightClass(), 3);  // byte 22
    ReleaseHumanInfoFile(little.data());
    EXPECT_EQ(FindHumanInfo(womanKey.data()), nullptr);
}

// A refused file must be left byte for byte as it was, so the sizes have to be checked before the
// first swap. One byte short is enough to refuse, and 20 bytes end before the name count at offset
// 20 can be read.
TEST(HumanInfoFile, RefusesCountsThatDoNotFitTheFile) {
    std::string bytes = zelk_test::write_human_info(InfoRecords(), {"a", "b"}, true);
    EXPECT_EQ(ParseHumanInfoFile(nullptr, 100), nullptr);
    EXPECT_EQ(ParseHumanInfoFile(bytes.data(), 0), nullptr);
    std::string cut = bytes.substr(0, bytes.size() - 1);
    const std::string before = cut;
    EXPECT_EQ(ParseHumanInfoFile(cut.data(), uint32_t(cut.size())), nullptr);
    EXPECT_EQ(cut, before);
    std::string shortHeader = bytes.substr(0, 20);
    EXPECT_EQ(ParseHumanInfoFile(shortHeader.data(), uint32_t(shortHeader.size())), nullptr);
}

TEST(NameKeyList, SwapsABigEndianListOnceAndRefusesOneThatDoesNotFit) {
    std::string big = zelk_test::write_name_key_list({"abc", "de"}, true);
    EXPECT_EQ(SwapNameKeyList(big.data(), uint32_t(big.size())), 2u);
    EXPECT_EQ(big, zelk_test::write_name_key_list({"abc", "de"}, false));
    EXPECT_EQ(SwapNameKeyList(big.data(), uint32_t(big.size())), 2u);  // cleared flag: nothing more to do
    EXPECT_EQ(big, zelk_test::write_name_key_list({"abc", "de"}, false));
    std::string cut = zelk_test::write_name_key_list({"abc", "de"}, true);
    cut.resize(cut.size() - 1);
    const std::string before = cut;
    EXPECT_EQ(SwapNameKeyList(cut.data(), uint32_t(cut.size())), 0u);
    EXPECT_EQ(cut, before);
}

// Adds nothing to the shared fixture and only gives these tests a suite name of their own.
class HumanCommon : public file_test::HumanData {};

TEST_F(HumanCommon, TheInfoLoaderParsesAndReleasesItsFile) {
    const std::string path = dir.write("chara_common/info.bin", zelk_test::write_human_info(InfoRecords(), {"x", "y"}, true));
    auto* info = new CFileHumanInfoASync(path.c_str());
    Pump();
    // The parser works in place, so the loader's table pointer equals its file buffer; deleting
    // the loader must therefore also unregister the records.
    EXPECT_EQ(info->info, info->buffer);
    ASSERT_NE(FindHumanInfo(Key("y").data()), nullptr);
    delete info;
    EXPECT_EQ(FindHumanInfo(Key("y").data()), nullptr);
    auto* empty = new CFileHumanInfoASync(dir.write("empty.bin", "").c_str());
    Pump();
    EXPECT_EQ(empty->info, nullptr);
    delete empty;
}

// Both archives carry grp_police.bin with different content. The second load only raises the
// reference count to 2, and the data stays "first"; the global name list likewise stays that of
// the first archive.
TEST_F(HumanCommon, ListArchivesShareAListOfOneName) {
    const std::string a = Pack("list_a.par", {{"grp_police.bin", "first"}, {"name_list.bin", zelk_test::write_name_key_list({"grp_police"}, true)}});
    const std::string b = Pack("list_b.par", {{"grp_police.bin", "second"}, {"name_list.bin", zelk_test::write_name_key_list({"other"}, false)}});
    auto* first = new CFileHumanListASync(a.c_str());
    auto* second = new CFileHumanListASync(b.c_str());
    Pump();
    human_draw::CHumanList* list = FindHumanList(Key("grp_police").data());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->refCount, 2);
    EXPECT_EQ(std::string(static_cast<char*>(list->buffer), list->size), "first");
    ASSERT_NE(g_HumanNameList.buffer, nullptr);
    const std::string kept(static_cast<char*>(g_HumanNameList.buffer), g_HumanNameList.size);
    EXPECT_EQ(kept, zelk_test::write_name_key_list({"grp_police"}, false));  // the first, swapped
    EXPECT_EQ(first->buffer, nullptr);
    delete second;
    EXPECT_EQ(FindHumanList(Key("grp_police").data()), nullptr);  // every list goes with a list loader
    EXPECT_EQ(g_HumanNameList.buffer, nullptr);
    // By now the shared lists are already gone, so this delete has to cope with finding nothing
    // left to release.
    delete first;
}

TEST_F(HumanCommon, TheColourArchiveKeepsTheFirstTableAndItsNameList) {
    const std::string path = Pack("color.par", {{"a_table.bin", "table one"},
                                                {"b_table.bin", "table two"},
                                                {"name_list.bin", zelk_test::write_name_key_list({"red"}, true)}});
    auto* colours = new CFileColorListASync(path.c_str());
    Pump();
    ASSERT_NE(GetColorList(), nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(GetColorList()->buffer), GetColorList()->size), "table one");
    EXPECT_EQ(GetColorList()->elementLists, 1u);
    EXPECT_EQ(g_ColorNameList.size, 64u);
    delete colours;
    EXPECT_EQ(GetColorList(), nullptr);
    EXPECT_EQ(g_ColorNameList.buffer, nullptr);
}

// A member that is no valid model is skipped without leaving a gap or stopping the archive: three
// members give two meshes.
TEST_F(HumanCommon, TheBoneArchiveMakesOneMeshPerModel) {
    auto* bones = new CFileHumanBoneASync(Pack("bone.par", {{"c_aa_bone.gmd", Model("c_aa_bone")},
                                                            {"broken.gmd", "not a model"},
                                                            {"c_ab_bone.gmd", Model("c_ab_bone")}})
                                              .c_str());
    Pump();
    ASSERT_EQ(bones->meshes.count, 2u);
    EXPECT_NE(bones->meshes.data[0]->model, nullptr);
    EXPECT_EQ(bones->buffer, nullptr);
    ASSERT_NE(GetSharedMesh(1), nullptr);  // the pack's end builds the skeleton meshes from its models
    // The numbering differs: shared mesh 1 uses the model of entry 0. It is the same model
    // pointer, not a second copy.
    EXPECT_EQ(GetSharedMesh(1)->model, bones->meshes.data[0]->model);
    delete bones;
}

// Each count is the highest variant number within its range plus one, not the number of files:
// hair_01 and hair_07 give 7 + 1 = 8. The ranges start at 0, 20 and 50, so variant 25 gives a
// middle count of 25 - 20 + 1 = 6 and variant 99 a high count of 99 - 50 + 1 = 50.
TEST_F(HumanCommon, TheCommonTexturesCountTheirVariants) {
    const std::string path = Pack("common.par", {{"hair.dds", zelk_test::small_dds(1)},
                                                 {"hair_01.dds", zelk_test::small_dds(2)},
                                                 {"hair_07.dds", zelk_test::small_dds(3)}});
    auto* common = new CFileHumanCommonTex(path.c_str(), 5);
    Pump();
    // Starting at 9 shows that a count of 0 is really written and not just left untouched.
    uint8_t low = 9, middle = 9, high = 9;
    common->GetVariantCounts(Key("hair").data(), &low, &middle, &high);
    EXPECT_EQ(low, 8);
    EXPECT_EQ(middle, 0);
    EXPECT_EQ(high, 0);
    EXPECT_NE(common->first, nullptr);  // the texture archive's own registration ran too
    EXPECT_TRUE(common->CountVariant("x/hair_25.dds"));
    EXPECT_TRUE(common->CountVariant("x/hair_99.dds"));
    common->GetVariantCounts(Key("hair_03").data(), &low, &middle, &high);  // the key's suffix is stripped
    EXPECT_EQ(low, 8);
    EXPECT_EQ(middle, 6);
    EXPECT_EQ(high, 50);
    EXPECT_TRUE(common->CountVariant("x/face_a.dds"));
    EXPECT_TRUE(common->CountVariant("x/x_05.dds"));
    EXPECT_TRUE(common->CountVariant("x/_05.dds"));
    EXPECT_FALSE(common->CountVariant(nullptr));
    EXPECT_FALSE(common->CountVariant("x/.dds"));
    struct Case {
        const char* key;
        uint8_t low;
    } cases[] = {{"face_a", 1}, {"x", 6}, {"_05", 1}, {"nothing", 0}};
    // A name without a number counts as one variant, and "_05" keeps its whole name because
    // nothing stands before the underscore. The unknown key runs last, when low still holds 1, so
    // reading 0 proves it was overwritten. Null is accepted for the counts a caller does not want.
    for (const Case& c : cases) {
        common->GetVariantCounts(Key(c.key).data(), &low, nullptr, nullptr);
        EXPECT_EQ(low, c.low) << c.key;
    }
    delete common;
}

// The character drawing's texture-variation table is the common texture archive's variant table.
TEST_F(HumanCommon, TheTextureVariationTableAnswersFromTheCommonTextures) {
    EXPECT_EQ(FindTextureVariation(Key("hair").data()), nullptr);  // no common textures yet
    const std::string path = Pack("common.par", {{"hair.dds", zelk_test::small_dds(1)},
                                                 {"hair_02.dds", zelk_test::small_dds(2)},
                                                 {"face_a.dds", zelk_test::small_dds(3)}});
    auto* common = new CFileHumanCommonTex(path.c_str(), 5);
    // The lookup reads this global, so the old value is kept and put back before the archive is
    // deleted; otherwise the global would point at a destroyed object for later tests.
    CFileHumanCommonTex* const before = g_HumanCommonFiles.commonTex;
    g_HumanCommonFiles.commonTex = common;
    Pump();
    struct Case {
        const char* key;
        bool found;
        int32_t count, second;
        bool direct;
    };
    const Case cases[] = {{"hair", true, 3, 0, false}, {"face_a", true, 1, 0, false}, {"nothing", false, 0, 0, false}};
    for (const Case& c : cases) {
        const TextureVariationEntry* e = FindTextureVariation(Key(c.key).data());
        ASSERT_EQ(e != nullptr, c.found) << c.key;
        if (e == nullptr) continue;
        EXPECT_EQ(e->count, c.count) << c.key;
        EXPECT_EQ(e->second, c.second) << c.key;
        EXPECT_EQ(e->direct, c.direct) << c.key;
    }
    // Variants from 20 give the second value, from 50 the direct flag.
    EXPECT_TRUE(common->CountVariant("x/hair_24.dds"));
    EXPECT_TRUE(common->CountVariant("x/hair_51.dds"));
    // Looked up again because the counts changed after the loop: variant 24 gives a second value
    // of 24 - 20 + 1 = 5, variant 51 sets the direct flag, and the first count stays at 2 + 1 = 3.
    const TextureVariationEntry* e = FindTextureVariation(Key("hair").data());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 3);
    EXPECT_EQ(e->second, 5);
    EXPECT_TRUE(e->direct);
    g_HumanCommonFiles.commonTex = before;
    delete common;
}

// A character's face texture takes its damage overlays from the common texture archive: each of the nine
// damage levels gets its texture there, every other texture the archive's blank one.
TEST_F(HumanCommon, TheDamageTablesOfACharacterTakeTheCommonArchivesDamageTextures) {
    // The order matters: levels[k] is the texture expected in damageTextures[k], so A takes tables
    // 0 to 2, B 3 to 5 and C 6 to 8.
    const char* const levels[kHumanDamageTables] = {"c_cm_damageA01", "c_cm_damageA02", "c_cm_damageA03",
                                                    "c_cm_damageB01", "c_cm_damageB02", "c_cm_damageB03",
                                                    "c_cm_damageC01", "c_cm_damageC02", "c_cm_damageC03"};
    std::vector<zelk_test::ParMember> members = {{"dummy_zero.dds", zelk_test::small_dds(1)}};
    for (uint32_t k = 0; k < kHumanDamageTables; ++k)
        members.push_back({std::string(levels[k]) + ".dds", zelk_test::small_dds(2 + k)});
    auto* common = new CFileHumanCommonTex(Pack("common.par", members).c_str(), 5);
    // The archive's textures must be registered before the mesh is built, because the damage
    // tables are read right after construction with no further Pump.
    Pump();
    const int32_t blank = Texture("dummy_zero");
    ASSERT_GE(blank, 0);
    zelk_test::gmd_spec spec;
    spec.name = "c_model";
    spec.textures = {"c_model_body", "c_model_face_di"};
    const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
    const int32_t slot = LoadModelFile(bytes.data(), bytes.size(), nullptr, 8, -1, kHumanTextureRegistry);
    ASSERT_GT(slot, 0);
    auto* mesh = new CHumanMesh(slot);
    // Drops the test's own reference only once the mesh exists; the mesh is still used below, so
    // it has to hold the model by itself.
    ReleaseModelSlotRef(slot);
    for (uint32_t k = 0; k < kHumanDamageTables; ++k) {
        ASSERT_NE(mesh->damageTextures[k], nullptr) << levels[k];
        const int32_t damage = Texture(levels[k]);
        ASSERT_GE(damage, 0) << levels[k];
        // Entries store the texture handle plus one, so handle 4 would appear as 5 and a filled
        // entry is never 0. The second index follows the model's texture list: 0 is the body, 1
        // the face.
        EXPECT_EQ(mesh->damageTextures[k][0], uint32_t(blank) + 1) << levels[k];  // the body
        EXPECT_EQ(mesh->damageTextures[k][1], uint32_t(damage) + 1) << levels[k];  // the face
    }
    delete mesh;
    delete common;
}

}  // namespace human_common_test
}  // namespace
