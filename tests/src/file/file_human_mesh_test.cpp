#include "src/file/file_human_mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/gs/effect_file.h"
#include "engine/model/model_instance.h"
#include "src/face_table.h"
#include "tests/src/file/human_fixture.h"
#include "tests/support/boot_data_character_models.h"
#include "tests/support/human_data_writer.h"

namespace {
namespace human_mesh_test {

class HumanMeshFiles : public file_test::HumanData {};

TEST_F(HumanMeshFiles, TheMeshArchiveAppliesTheModelFolderRules) {
    const std::string face = zelk_test::write_face_table({{"limit", "jaw"}}, true);
    const std::string path = Pack("c_man/mesh.par",
                                  {
                                      {"a.gmd", Model("first")},
                                      {"b.gmd", Model("second")},
                                      {"V1_a.cth", "first cloth"},
                                      {"v1_b.cth", "second cloth"},
                                      {"V8_c.cth", "no slot"},
                                      {"X1_d.cth", "not cloth"},
                                      {"V1x.cth", "not cloth"},
                                      {"10.ifa", face},
                                      {"11.ifa", face},
                                      {"17.ifa", face},
                                      {"99_list.thl", zelk_test::write_name_key_list({"c_tex"}, false)},
                                      {"c_tex.dds", zelk_test::small_dds(2)},
                                  });
    CFileHumanMeshASync m(path.c_str());
    EXPECT_FALSE(m.IsLoaded());
    Pump();
    ASSERT_TRUE(m.IsLoaded());
    ASSERT_NE(m.GetMesh(), nullptr);
    EXPECT_EQ(m.GetMesh()->model->name, vqd::gs_make_name_key("first"));  // the first model is kept
    ASSERT_NE(m.clothTable, nullptr);
    ASSERT_NE(m.GetCloth(1), nullptr);
    EXPECT_EQ(std::memcmp(m.GetCloth(1), "first cloth", 11), 0);  // an occupied slot keeps its data
    for (uint32_t i = 0; i < kHumanClothSlots; ++i) {
        if (i == 1) continue;
        EXPECT_EQ(m.GetCloth(i), nullptr) << i;
    }
    EXPECT_EQ(m.GetCloth(8), nullptr);
    ASSERT_NE(m.GetFaceTable(5), nullptr);
    EXPECT_EQ(FaceTableCount(m.GetFaceTable(5)), 1u);  // prepared: the big-endian count swapped
    for (uint32_t i = 0; i < kHumanFaceSlots; ++i) {
        if (i == 5) continue;
        EXPECT_EQ(m.GetFaceTable(i), nullptr) << i;
    }
    EXPECT_EQ(m.GetFaceTable(20), nullptr);
    ASSERT_EQ(m.textureHandles.count, 1u);  // the texture list is not the mesh archive's
    EXPECT_EQ(m.textureHandles.data[0], Texture("c_tex"));
    EXPECT_EQ(m.buffer, nullptr);
}

TEST_F(HumanMeshFiles, ClothNamesNeedAVDigitAndUnderscore) {
    CFileHumanMeshInterface bare;
    EXPECT_EQ(bare.GetCloth(0), nullptr);  // no cloth table at all
    EXPECT_TRUE(bare.IsLoaded());
    // No slot past the last, and a digit without its underscore names no cloth.
    const std::string path = Pack("c/mesh.par", {{"V9_a.cth", "x"}, {"V8_b.cth", "y"}, {"V2x.cth", "z"}});
    CFileHumanMeshASync m(path.c_str());
    Pump();
    ASSERT_NE(m.clothTable, nullptr);  // made by the first cloth member, though nothing is stored
    for (uint32_t i = 0; i < kHumanClothSlots; ++i) EXPECT_EQ(m.GetCloth(i), nullptr);
}

TEST_F(HumanMeshFiles, AFaceTableThatDoesNotFitItsFileIsNotKept) {
    std::string face = zelk_test::write_face_table({{"a", "b"}, {"c", "d"}}, false);
    face.resize(face.size() - 4);
    CFileHumanMeshASync m(Pack("c/mesh.par", {{"00.ifa", face}}).c_str());
    Pump();
    EXPECT_EQ(m.GetFaceTable(0), nullptr);
}

TEST_F(HumanMeshFiles, TheTextureArchiveMakesOneTextureForEachEntryInItsOrder) {
    const std::string path =
        Pack("c_man/tex03.par", {{"c_b.dds", zelk_test::small_dds(1)}, {"c_a.dds", zelk_test::small_dds(2)}, {"c_c.dds", zelk_test::small_dds(3)}});
    auto* t = new CFileHumanTexASync(path.c_str(), 3);
    EXPECT_FALSE(t->IsLoaded());
    Pump();
    ASSERT_TRUE(t->IsLoaded());
    EXPECT_EQ(t->colourNumber, 3u);
    ASSERT_EQ(t->textureHandles.count, 3u);
    EXPECT_EQ(t->textureHandles.data[0], Texture("c_a"));
    EXPECT_EQ(t->textureHandles.data[1], Texture("c_b"));
    EXPECT_EQ(t->textureHandles.data[2], Texture("c_c"));
    EXPECT_EQ(t->buffer, nullptr);
    const int32_t a = t->textureHandles.data[0];
    delete t;
    EXPECT_EQ(Texture("c_a"), -1);  // its only reference went with the interface
    (void)a;
    CFileHumanTexASync missing(dir.file("none/tex01.par").c_str(), 1);
    Pump();
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_EQ(missing.textureHandles.count, 0u);
}

}  // namespace human_mesh_test
}  // namespace

namespace {
namespace character_model_pack_test {

class CharacterModelPack : public file_test::HumanData {};

// The generated tree's character model: its texture and its model, which keeps the skeleton's bones and
// its one section.
TEST_F(CharacterModelPack, ItsModelLoadsWithItsBonesSectionAndTexture) {
    vqd::gs_create_effect_from_stages(vqd::gs_make_name_key(zelk_test::kCharacterModelsSkinEffect), 0, 0);
    const std::string path = dir.write("c_cm_hodan/mesh.par", zelk_test::character_models_mesh_pack("c_cm_hodan"));
    CFileHumanMeshASync m(path.c_str());
    Pump();
    ASSERT_TRUE(m.IsLoaded());
    ASSERT_NE(m.GetMesh(), nullptr);
    const vqd::cgs_model* model = m.GetMesh()->model;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name, vqd::gs_make_name_key("c_cm_hodan"));
    EXPECT_EQ(model->bone_count, zelk_test::kCharacterModelsBones.size());
    EXPECT_EQ(m.GetMesh()->SectionCount(), 1u);
    // The model is made without its textures; the draw takes them by the model's texture names from the
    // registry the pack's texture went to.
    ASSERT_EQ(m.textureHandles.count, 1u);
    EXPECT_EQ(m.textureHandles.data[0], Texture("c_cm_hodan"));
    ASSERT_EQ(model->texture_count, 1u);
    EXPECT_EQ(model->texture_keys[0], vqd::gs_make_name_key("c_cm_hodan"));
}

}  // namespace character_model_pack_test
}  // namespace
