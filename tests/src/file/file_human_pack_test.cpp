/*
 * Loads character packs through CFileHumanPackASync and checks what they register in the shared
 * caches of model containers, colours and textures. A test writes a pack, creates the loader,
 * which only queues a request, and calls Pump so that the file manager delivers the bytes and the
 * members are walked. The pack holds references on what it registered, so its deletion is checked
 * as well: the cache counts must fall back. Those caches outlive a single pack, which is why each
 * test deletes its packs before it ends.
 */
#include "src/file/file_human_pack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "src/file/file_human_mesh.h"
#include "src/human_draw.h"
#include "tests/src/file/human_fixture.h"
#include "engine/gs/effect_file.h"
#include "engine/model/model_instance.h"
#include "src/mesh_human.h"
#include "tests/support/boot_data_character_models.h"
#include "tests/support/human_data_writer.h"

namespace {
namespace human_pack_test {

using zelk_test::ParMember;

// The parameter is the byte order of the written data: true for big-endian, false for
// little-endian. Pack, face table and name lists all follow it, so a loader that ignores the order
// fails in one of the two runs.
class HumanPack : public file_test::HumanData, public ::testing::WithParamInterface<bool> {
protected:
    // A pack with the texture, model, cloth, face table and both kinds of texture list of one model.
    std::vector<ParMember> ModelMembers(const std::string& cloth = "V1_body.cth") {
        const bool big = GetParam();
        // The tests rely on the numbers in these file names. V1_body.cth ends up in cloth slot 1
        // and 10.ifa in face table slot 5. The 99 list gives its textures to the model's own
        // loader, while the 03 list creates colour 3 of the same model. No .dds matches
        // not_loaded, so the 99 list yields one handle from two names.
        return {
            {"0/dds/c_man_skin.dds", zelk_test::small_dds(3)},
            {"adv/c_man/c_man.gmd", Model("c_man")},
            {"adv/c_man/" + cloth, "cloth bytes"},
            {"adv/c_man/10.ifa", zelk_test::write_face_table({{"head", "jaw", {1, 2, 3, 4, 5, 6, 7, 8}}}, big)},
            {"adv/c_man/99_model.thl", zelk_test::write_name_key_list({"c_man_skin", "not_loaded"}, big)},
            {"adv/c_man/03_red.thl", zelk_test::write_name_key_list({"c_man_skin"}, big)},
        };
    }
};

TEST_P(HumanPack, FillsTheContainerItCreatesAndHoldsOneReferencePerModelRun) {
    const std::string path = Pack("chara_arc/st01.par", ModelMembers(), GetParam());
    auto* pack = new CFileHumanPackASync(path.c_str(), 12);
    Pump();
    ASSERT_TRUE(pack->IsLoaded());
    EXPECT_EQ(pack->buffer, nullptr);  // let go after the walk
    const std::vector<uint8_t> key = Key("c_man");
    human_draw::CHumanMeshContainer* c = HumanMeshContainerFind(key.data());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->refCount, 1);  // created with one: the pack's
    EXPECT_EQ(c->folderIndex, 0);
    ASSERT_EQ(pack->models.count, 1u);  // five members of one model in a row
    EXPECT_EQ(pack->models.data[0], c);
    ASSERT_NE(c->loader, nullptr);
    EXPECT_TRUE(c->loader->IsLoaded());
    EXPECT_NE(c->loader->GetMesh(), nullptr);
    EXPECT_NE(c->loader->GetCloth(1), nullptr);
    EXPECT_EQ(c->loader->GetCloth(0), nullptr);
    // The human draw finds the model's cloth slots through the mesh registry, with their sizes.
    HumanClothMeshRecord record;
    ASSERT_TRUE(g_HumanClothMeshLookup(key.data(), 1, &record));
    EXPECT_EQ(record.data, c->loader->GetCloth(1));
    EXPECT_EQ(record.size, std::string("cloth bytes").size());
    EXPECT_FALSE(g_HumanClothMeshLookup(key.data(), 0, &record));
    EXPECT_FALSE(g_HumanClothMeshLookup(Key("c_nobody").data(), 1, &record));
    ASSERT_NE(c->loader->GetFaceTable(5), nullptr);  // "10" is the sixth slot
    ASSERT_EQ(pack->textures.count, 1u);
    const int32_t skin = pack->textures.data[0];
    EXPECT_EQ(Texture("c_man_skin"), skin);
    ASSERT_EQ(c->loader->textureHandles.count, 1u);  // the missing texture of the list is skipped
    EXPECT_EQ(c->loader->textureHandles.data[0], skin);
    human_draw::CHumanColor* red = HumanColorFind(key.data(), 3);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->refCount, 1);
    ASSERT_NE(red->loader, nullptr);
    ASSERT_EQ(red->loader->textureHandles.count, 1u);
    EXPECT_EQ(red->loader->textureHandles.data[0], skin);
    ASSERT_EQ(pack->colours.count, 1u);
    // No other pack refers to the model or the colour, and release is not deferred here, so
    // dropping the single reference removes both entries at once.
    delete pack;
    EXPECT_EQ(HumanMeshContainerCount(), 0u);
    EXPECT_EQ(HumanColorCount(), 0u);
}

TEST_P(HumanPack, ASecondPackOnlyReferencesTheModelButStillTakesItsColours) {
    auto* first = new CFileHumanPackASync(Pack("a.par", ModelMembers(), GetParam()).c_str(), 12);
    Pump();
    // Same model, but with its cloth named for slot 2. If the second pack loaded model files too,
    // that slot would be filled beside the first pack's slot 1.
    std::vector<ParMember> other = ModelMembers("V2_coat.cth");
    other.push_back({"adv/c_man/05_blue.thl", zelk_test::write_name_key_list({"c_man_skin"}, GetParam())});
    auto* second = new CFileHumanPackASync(Pack("b.par", other, GetParam()).c_str(), 12);
    Pump();
    const std::vector<uint8_t> key = Key("c_man");
    human_draw::CHumanMeshContainer* c = HumanMeshContainerFind(key.data());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->refCount, 2);
    EXPECT_EQ(second->ownsContainer, 0);
    EXPECT_EQ(c->loader->GetCloth(2), nullptr);  // the second pack loads none of the model's files
    EXPECT_EQ(c->loader->textureHandles.count, 1u);
    // Colours are counted apart from the container: both packs name colour 3, so it has two
    // references, while colour 5 has only the second pack's and goes with it.
    EXPECT_EQ(HumanColorFind(key.data(), 3)->refCount, 2);
    ASSERT_NE(HumanColorFind(key.data(), 5), nullptr);  // a colour only the second pack names
    delete second;
    // Reading c is still valid because the first pack keeps the container alive; once both packs
    // are deleted the pointer dangles.
    EXPECT_EQ(c->refCount, 1);
    EXPECT_EQ(HumanColorFind(key.data(), 5), nullptr);
    EXPECT_EQ(HumanColorFind(key.data(), 3)->refCount, 1);
    delete first;
}

TEST_P(HumanPack, LeavesFinishedEntriesToTheCollectionWhileReleaseIsDeferred) {
    auto* pack = new CFileHumanPackASync(Pack("a.par", ModelMembers(), GetParam()).c_str(), 12);
    Pump();
    // Deferral has to be on before the delete. The entries then lose their last reference but stay
    // in the caches, the pending flags record that, and the collection erases them and ends the
    // deferral.
    HumanCachesDeferRelease();
    delete pack;
    EXPECT_EQ(HumanMeshContainerCount(), 1u);
    EXPECT_EQ(HumanColorCount(), 1u);
    EXPECT_EQ(g_HumanCacheFlags.containerPending, 1);
    EXPECT_EQ(g_HumanCacheFlags.colourPending, 1);
    HumanCachesCollect();
    EXPECT_EQ(HumanMeshContainerCount(), 0u);
    EXPECT_EQ(HumanColorCount(), 0u);
    EXPECT_EQ(g_HumanCacheFlags.containerDefer, 0);
}

TEST_P(HumanPack, TakesTexturesUnderDdsAndSkipsMembersWithoutAModelFolder) {
    // Two of the four members count: the .dds and the face model. With loose.gmd there is no model
    // folder between adv and the file name, and misc is not a top folder the loader takes models
    // from, so neither creates a container.
    const std::string path = Pack("a.par",
                                  {
                                      {"adv/c_man/dds/c_extra.dds", zelk_test::small_dds(5)},  // a texture, in any folder
                                      {"adv/loose.gmd", Model()},                             // directly in a folder
                                      {"misc/c_man/c_man.gmd", Model()},                      // no known folder
                                      {"face/c_face/c_face.gmd", Model("c_face")},
                                  },
                                  GetParam());
    auto* pack = new CFileHumanPackASync(path.c_str(), 12);
    Pump();
    EXPECT_EQ(pack->textures.count, 1u);
    EXPECT_NE(Texture("c_extra"), -1);
    EXPECT_EQ(HumanMeshContainerFind(Key("c_man").data()), nullptr);
    human_draw::CHumanMeshContainer* face = HumanMeshContainerFind(Key("c_face").data());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->folderIndex, 4);
    EXPECT_EQ(HumanMeshContainerCount(), 1u);
    delete pack;
}

TEST_P(HumanPack, AKeptCompressedPackRegistersNothingAndKeepsItsIndex) {
    // The last argument asks for the index only. The members are not walked, so nothing is
    // registered, and the buffer is kept where a normal load lets it go.
    auto* pack = new CFileHumanPackASync(Pack("a.par", ModelMembers(), GetParam()).c_str(), 12, true);
    Pump();
    EXPECT_TRUE(pack->IsLoaded());
    EXPECT_TRUE(pack->indexOnly);
    EXPECT_NE(pack->buffer, nullptr);
    EXPECT_EQ(HumanMeshContainerCount(), 0u);
    EXPECT_EQ(pack->textures.count, 0u);
    delete pack;
}

// Holds the first read of the file whose path ends in the given name.
class HoldPackRead : public zelk_test::RecordingAccess {
public:
    explicit HoldPackRead(std::string name) : name_(std::move(name)) {}
    bool open_read(const char* path, uint32_t file) override {
        const std::string p(path);
        // The length test comes first, since the unsigned subtraction would wrap for a path
        // shorter than the name. The hold is placed before the base class opens the file, so no
        // read can slip past it.
        if (p.size() >= name_.size() && p.compare(p.size() - name_.size(), name_.size(), name_) == 0) hold(file);
        return RecordingAccess::open_read(path, file);
    }

private:
    std::string name_;
};

TEST_P(HumanPack, DestroyingAPendingPackCancelsItAndRegistersNothing) {
    auto* access = new HoldPackRead("a.par");
    // Installing an access object returns the previous one, which the caller deletes. The new one
    // is handed over, so the test keeps using the pointer but does not delete it.
    delete vqd::file_access_set(access);
    // Big enough to take many reads: one cancelled in its first read reads no further.
    std::vector<ParMember> members = ModelMembers();
    members.push_back({"adv/c_man/padding.bin", zelk_test::pattern_bytes(1u << 20)});
    const std::string path = Pack("a.par", members, GetParam());
    files->m_loadingMode = 0;  // plain frames: the request waits on its read
    auto* pack = new CFileHumanPackASync(path.c_str(), 12);
    ASSERT_TRUE(zelk_test::eventually([&] {
        files->Update();
        return !access->calls().empty();
    }));
    ASSERT_TRUE(access->wait_held());  // the pack's read waits in the reader
    files->Update();
    ASSERT_FALSE(pack->IsLoaded());
    // This thread is about to be inside delete, so the release comes from another one; a
    // destructor waiting for the held read could not return otherwise. The sleep lets the delete
    // begin while the read is still held.
    std::thread releaser([access] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        access->release();
    });
    delete pack;
    releaser.join();
    Pump();
    EXPECT_EQ(access->calls().size(), 1u);
    EXPECT_EQ(HumanMeshContainerCount(), 0u);
    EXPECT_EQ(HumanColorCount(), 0u);
}

TEST_P(HumanPack, ATextureListThatDoesNotFitItsFileAddsNothing) {
    std::string list = zelk_test::write_name_key_list({"c_man_skin"}, GetParam());
    // One missing byte is enough for the list to be refused whole: even its only name, whose
    // texture is loaded, gives no handle. The container and colour 7 are still created, with empty
    // handle lists.
    list.resize(list.size() - 1);
    auto* pack = new CFileHumanPackASync(
        Pack("a.par", {{"0/dds/c_man_skin.dds", zelk_test::small_dds(3)}, {"adv/c_man/99.thl", list}, {"adv/c_man/07.thl", list}},
             GetParam())
            .c_str(),
        12);
    Pump();
    human_draw::CHumanMeshContainer* c = HumanMeshContainerFind(Key("c_man").data());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->loader->textureHandles.count, 0u);
    ASSERT_NE(HumanColorFind(Key("c_man").data(), 7), nullptr);
    EXPECT_EQ(HumanColorFind(Key("c_man").data(), 7)->loader->textureHandles.count, 0u);
    delete pack;
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, HumanPack, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "LittleEndian"; });

}  // namespace human_pack_test
}  // namespace

namespace {
namespace common_character_pack_test {

class CommonCharacterPack : public file_test::HumanData {};

// The generated tree's common character pack: the model's container is created and filled by the pack,
// with its skeleton's bones, its section and the texture its texture list names.
TEST_F(CommonCharacterPack, FillsTheModelsContainerWithItsMeshAndTexture) {
    // The effect is created before the pack is requested, so it already exists when Pump builds
    // the pack's model.
    vqd::gs_create_effect_from_stages(vqd::gs_make_name_key(zelk_test::kCharacterModelsSkinEffect), 0, 0);
    const std::string path = dir.write("chara_arc/cmn1.par", zelk_test::character_models_common_pack("c_am_man"));
    auto* pack = new CFileHumanPackASync(path.c_str(), 12);
    Pump();
    ASSERT_TRUE(pack->IsLoaded());
    human_draw::CHumanMeshContainer* c = HumanMeshContainerFind(Key("c_am_man").data());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->folderIndex, 1);  // a cut-scene model's folder
    ASSERT_NE(c->loader, nullptr);
    CHumanMesh* mesh = c->loader->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->model->bone_count, zelk_test::kCharacterModelsBones.size());
    EXPECT_EQ(mesh->SectionCount(), 1u);
    ASSERT_EQ(c->loader->textureHandles.count, 1u);
    EXPECT_EQ(c->loader->textureHandles.data[0], Texture("c_am_man"));
    delete pack;
    HumanCachesCollect();
}

}  // namespace common_character_pack_test
}  // namespace
