/*
 * Tests the caches that share human colour sets and mesh containers between draw objects, and the
 * helpers around them. Entries are created and found by a 32-byte name key, move to state 3
 * through Update or ContinueLoad, and leave the cache on release, or at the collection when
 * release is deferred and their load has not finished. Further tests cover how a colour builds its
 * texture table from the model's own, and how the nodes of one model are mapped to those of
 * another. The cache flags are global, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/gs/texture_handle.h"
#include "src/circular_buffer.h"
#include "src/file/file_human_mesh.h"
#include "src/fighter/name_key.h"
#include "src/human_draw_object.h"
#include "src/mesh_human.h"
#include "tests/src/mesh_fixture.h"

namespace {
namespace human_cache_test {

using mesh_fixture::ModelBuilder;

std::vector<uint8_t> Key(const char* name) {
    std::vector<uint8_t> k(32);
    MakeNameKey(k.data(), name);
    return k;
}

TEST(HumanColourKey, ReplacesTheLeadingCOrPrefixesTheDigits) {
    struct Case {
        const char* part;
        int32_t colour;
        const char* want;
    };
    // A leading "c_" gives way to two digits, so "c_body" with colour 7 becomes "07body"; without
    // that prefix the digits go in front, as in "07hair". Colour 0 is still written out, as "00".
    constexpr Case kCases[] = {{"c_body", 7, "07body"}, {"hair", 7, "07hair"}, {"c_x", 42, "42x"}, {"face", 0, "00face"}};
    for (const Case& c : kCases) {
        uint8_t out[32];
        HumanColorCacheKey(Key(c.part).data(), c.colour, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 32), Key(c.want)) << c.part;
    }
}

TEST(HumanTextureModes, FixedKindsLoadBareOthersFollowTheFlags) {
    for (int32_t kind : {0, 1, 4, 6, 7, 8, 9, 10}) EXPECT_EQ(HumanTextureMode(0, kind), 2) << kind;
    // For kinds 2, 3 and 5 the mode comes from bits 10 and 11 of the flags: 0x400 gives 1, 0xC00
    // gives 3, and 0x3FF, which sets just the bits below them, gives 0.
    EXPECT_EQ(HumanTextureMode(0x400, 2), 1);
    EXPECT_EQ(HumanTextureMode(0xC00, 3), 3);
    EXPECT_EQ(HumanTextureMode(0x3FF, 5), 0);
}

class HumanCaches : public mesh_fixture::MeshGraphics {
protected:
    void TearDown() override {
        // A test that stops early may leave deferred release switched on, which would change how
        // the next test's releases behave.
        g_HumanCacheFlags = HumanCacheFlags{};
        mesh_fixture::MeshGraphics::TearDown();
    }
};

TEST_F(HumanCaches, ColoursAreFoundByTheirCacheKey) {
    const std::vector<uint8_t> part = Key("c_body");
    human_draw::CHumanColor* c = HumanColorCreate(part.data(), 3, 7, 2, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->colour, 7);
    EXPECT_EQ(HumanColorFind(part.data(), 7), c);
    EXPECT_EQ(HumanColorFind(part.data(), 8), nullptr);
    human_draw::CHumanColor* plain = HumanColorCreate(part.data(), 3, 7, 2, 1);  // variant flag below 2
    EXPECT_EQ(plain->colour, 0);
    EXPECT_EQ(plain->folder, nullptr);
    const uint32_t before = HumanColorCount();
    HumanColorRelease(c);  // not deferred: goes at once
    EXPECT_EQ(HumanColorCount(), before - 1);
    // The plain entry is still in the cache at this point, but it was stored with colour 0 and so
    // does not answer to 7.
    EXPECT_EQ(HumanColorFind(part.data(), 7), nullptr);
    HumanColorRelease(plain);
    EXPECT_EQ(HumanColorCount(), before - 2);
}

// Loaders whose read is still under way.
struct BusyTexLoader : CFileHumanTexInterface {
    BusyTexLoader() : CFileHumanTexInterface(7) {}
    bool IsLoaded() const override { return false; }
};
struct BusyMeshLoader : CFileHumanMeshInterface {
    bool IsLoaded() const override { return false; }
};

// While release is deferred, a draw object's last release deletes a colour set or a model at once only when
// its loader has finished; one still loading or without a loader waits for the collection, which then ends
// deferred release.
TEST_F(HumanCaches, DeferredReleaseKeepsEntriesWhoseLoadIsNotFinishedUntilTheCollection) {
    enum class LoaderKind { kNone, kBusy, kIdle };
    struct Case {
        const char* name;
        LoaderKind loader;
        bool keptUntilCollection;
    };
    constexpr Case kCases[] = {
        {"no loader", LoaderKind::kNone, true},
        {"busy loader", LoaderKind::kBusy, true},
        {"idle loader", LoaderKind::kIdle, false},
    };
    const std::vector<uint8_t> part = Key("c_body");
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        // Mode 2 gives the entry a loader that already counts as finished, which is the idle case.
        // The assertions below confirm that each case really starts with or without a loader as
        // its kind says.
        const int32_t mode = k.loader == LoaderKind::kIdle ? 2 : 0;  // 0: the load waits for StartLoad
        human_draw::CHumanColor* colour = HumanColorCreate(part.data(), 3, 7, mode, 2);
        human_draw::CHumanMeshContainer* model = HumanMeshContainerCreate(part.data(), 3, nullptr, mode);
        ASSERT_NE(colour, nullptr);
        ASSERT_NE(model, nullptr);
        if (k.loader == LoaderKind::kBusy) {
            colour->loader = new BusyTexLoader();
            model->loader = new BusyMeshLoader();
        }
        ASSERT_EQ(colour->loader != nullptr, k.loader != LoaderKind::kNone);
        ASSERT_EQ(model->loader != nullptr, k.loader != LoaderKind::kNone);
        const uint32_t colours = HumanColorCount();
        const uint32_t models = HumanMeshContainerCount();
        {
            human_draw::CDrawObjectBase object;
            object.colour = colour;
            object.model = model;
            // Deferral has to be on before the object lets go of its entries, since the release
            // itself decides whether they are deleted or kept.
            HumanCachesDeferRelease();
            object.Release();
        }
        // A kept entry leaves the count as it was (colours - 1 + 1), a deleted one lowers it by
        // one. A kept entry can also still be found by its key.
        const uint32_t kept = k.keptUntilCollection ? 1 : 0;
        EXPECT_EQ(HumanColorCount(), colours - 1 + kept);
        EXPECT_EQ(HumanMeshContainerCount(), models - 1 + kept);
        EXPECT_EQ(HumanColorFind(part.data(), 7), k.keptUntilCollection ? colour : nullptr);
        EXPECT_EQ(HumanMeshContainerFind(part.data()), k.keptUntilCollection ? model : nullptr);
        HumanCachesCollect();
        EXPECT_EQ(HumanColorCount(), colours - 1);
        EXPECT_EQ(HumanMeshContainerCount(), models - 1);
        EXPECT_EQ(HumanColorFind(part.data(), 7), nullptr);
        EXPECT_EQ(HumanMeshContainerFind(part.data()), nullptr);
        EXPECT_EQ(g_HumanCacheFlags.colourDefer, 0);
        EXPECT_EQ(g_HumanCacheFlags.containerDefer, 0);
    }
}

TEST_F(HumanCaches, ContainersExistOnlyForTheSixFoldersAndTakeTheirLoadersResult) {
    const std::vector<uint8_t> part = Key("c_arm");
    // Folder numbers run from 0 to 5, so 6 and -1 are the nearest values on either side that must
    // be refused.
    EXPECT_EQ(HumanMeshContainerCreate(part.data(), 6, nullptr, 2), nullptr);
    EXPECT_EQ(HumanMeshContainerCreate(part.data(), -1, nullptr, 2), nullptr);
    int owner = 0;
    human_draw::CHumanMeshContainer* c = HumanMeshContainerCreate(part.data(), 3, &owner, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->owner, &owner);
    EXPECT_EQ(HumanMeshContainerFind(part.data()), c);
    EXPECT_EQ(c->state, 1);
    c->Update();  // a bare interface is ready at once
    EXPECT_EQ(c->state, 3);
    // State 3 does not promise a mesh: the bare loader finishes without one, so users of a
    // container must check the pointer as well.
    EXPECT_EQ(c->mesh, nullptr);
    HumanMeshContainerRelease(c);
    EXPECT_EQ(HumanMeshContainerFind(part.data()), nullptr);
}

// A 32-bit RGBA DDS image of 4 x 4 texels.
std::string Dds() {
    std::string d = "DDS ";
    // Appends the value in the host's byte order, which has to be little-endian because DDS files
    // are.
    auto u32 = [&](uint32_t v) { d.append(reinterpret_cast<const char*>(&v), 4); };
    for (uint32_t w : {124u, 0x1007u, 4u, 4u, 0u, 0u, 1u}) u32(w);
    d.append(44, '\0');
    for (uint32_t w : {32u, 0x41u, 0u, 32u, 0xFFu, 0xFF00u, 0xFF0000u, 0xFF000000u, 0x1000u, 0u}) u32(w);
    d.append(12, '\0');
    // The header is 4 + 28 + 44 + 40 + 12 = 128 bytes and the 16 texels add 64. By the masks
    // above, each texel has red 0x80, green 0x40, blue 0x20 and alpha 0xFF.
    for (int i = 0; i < 16; ++i) u32(0xFF204080u);
    return d;
}

TEST_F(HumanCaches, AppliedColoursUseTheColouredTexturesWhereTheyExist) {
    ModelBuilder b;
    b.Material("s_b1d");
    const std::string longName = "c_a_texture_name_of_28_chars";  // 28 characters: never coloured
    ASSERT_EQ(longName.size(), 28u);
    b.spec.textures = {"c_body_di", "c_hand_di", longName};
    const int32_t handle = Build(b.spec);
    ASSERT_GT(handle, 0);
    vqd::cgs_model* model = vqd::gs_model_from_handle(uint32_t(handle));
    const std::string dds = Dds();
    const int32_t coloured = HumanCreateTexture(dds.data(), uint32_t(dds.size()), "c_body_di_07");
    // Given the name a coloured look-up would ask for, so that the base texture staying in place
    // comes from the length rule. Creation may fail here, hence the check before its release at
    // the end.
    const int32_t longColoured = HumanCreateTexture(dds.data(), uint32_t(dds.size()), (longName + "_07").c_str());
    ASSERT_GE(coloured, 0);
    CHumanMesh mesh(handle);
    const std::vector<uint8_t> part = Key("c_body");
    human_draw::CHumanColor* c = HumanColorCreate(part.data(), 3, 7, 2, 2);
    c->Update(&mesh);
    EXPECT_EQ(c->state, 3);
    ASSERT_EQ(c->textureCount, 3u);
    // Texture tables hold the handle returned by HumanCreateTexture plus one.
    EXPECT_EQ(c->newHandles[0], uint32_t(coloured) + 1);
    EXPECT_EQ(c->newHandles[1], model->texture_handles[1]);  // found by neither look-up
    EXPECT_EQ(c->newHandles[2], model->texture_handles[2]);  // too long to colour
    EXPECT_EQ(c->baseHandles[0], model->texture_handles[0]);
    HumanColorRelease(c);  // gives its texture reference back
    vqd::gs_release_texture(coloured);
    if (longColoured >= 0) vqd::gs_release_texture(longColoured);
    ReleaseModelHandle(handle);
}

// A colour is made from the part model's own textures even when another table is active on the model
// (another colour's or a damage table), and the model is left on its own table.
TEST_F(HumanCaches, AColourStartsFromTheModelsOwnTableWhateverTableIsActive) {
    ModelBuilder b;
    b.Material("s_b1d");
    b.spec.textures = {"c_body_di", "c_hand_di"};
    const int32_t handle = Build(b.spec);
    ASSERT_GT(handle, 0);
    const std::string dds = Dds();
    const int32_t coloured = HumanCreateTexture(dds.data(), uint32_t(dds.size()), "c_body_di_07");
    ASSERT_GE(coloured, 0);
    const std::vector<uint8_t> part = Key("c_body");
    // The part as its draw object holds it: a loaded container with the mesh, and the colour to apply.
    human_draw::CDrawObjectBase object;
    object.model = HumanMeshContainerCreate(part.data(), 3, nullptr, 2);
    ASSERT_NE(object.model, nullptr);
    auto* mesh = new CHumanMesh(handle);
    // ContinueLoad has to carry the mesh from the loader to the container before the colour can be
    // applied to it.
    object.model->loader->mesh = mesh;  // the container's loader owns it
    object.colour = HumanColorCreate(part.data(), 3, 7, 2, 2);
    // Copies the values and not the pointer, so the later comparison still shows what the table
    // held before the load.
    const std::vector<uint32_t> own(mesh->BaseTextures(), mesh->BaseTextures() + 2);
    // Both entries name the coloured texture. Had the colour started from this active table, its
    // second new handle would be this one and not own[1].
    uint32_t other[2] = {uint32_t(coloured) + 1, uint32_t(coloured) + 1};
    mesh->model->texture_handles = other;
    object.ContinueLoad();
    human_draw::CHumanColor* c = object.colour;
    ASSERT_EQ(c->state, 3);
    ASSERT_EQ(c->textureCount, 2u);
    EXPECT_EQ(std::vector<uint32_t>(c->baseHandles, c->baseHandles + 2), own);
    EXPECT_EQ(c->newHandles[0], uint32_t(coloured) + 1);
    EXPECT_EQ(c->newHandles[1], own[1]);
    EXPECT_EQ(mesh->model->texture_handles, mesh->BaseTextures());
    // The check above does not stop the test when it fails, so the table is put back here in any
    // case; otherwise the model could go on pointing at the local array.
    mesh->model->texture_handles = mesh->BaseTextures();
    object.Release();
    vqd::gs_release_texture(coloured);
    ReleaseModelHandle(handle);
}

// The hostesses' own textures (a custom hostess's mouth here) are chosen by her selections: a colour never
// swaps them for their coloured variants, while the part's other textures are coloured as usual.
TEST_F(HumanCaches, AppliedColoursLeaveTheHostessTexturesUncoloured) {
    ModelBuilder b;
    b.Material("s_b1d");
    b.spec.textures = {"c_body_di", "c_ac_com_mouth_di"};
    const int32_t handle = Build(b.spec);
    ASSERT_GT(handle, 0);
    vqd::cgs_model* model = vqd::gs_model_from_handle(uint32_t(handle));
    const std::string dds = Dds();
    const int32_t body = HumanCreateTexture(dds.data(), uint32_t(dds.size()), "c_body_di_07");
    const int32_t mouth = HumanCreateTexture(dds.data(), uint32_t(dds.size()), "c_ac_com_mouth_di_07");
    ASSERT_GE(body, 0);
    ASSERT_GE(mouth, 0);
    CHumanMesh mesh(handle);
    const std::vector<uint8_t> part = Key("c_body");
    human_draw::CHumanColor* c = HumanColorCreate(part.data(), 3, 7, 2, 2);
    c->Update(&mesh);
    ASSERT_EQ(c->textureCount, 2u);
    EXPECT_EQ(c->newHandles[0], uint32_t(body) + 1);
    // The coloured mouth texture does exist, so an unchanged handle means that the swap was
    // skipped and not that the look-up came up empty.
    EXPECT_NE(c->newHandles[1], uint32_t(mouth) + 1);
    EXPECT_EQ(c->newHandles[1], model->texture_handles[1]);
    HumanColorRelease(c);
    vqd::gs_release_texture(body);
    vqd::gs_release_texture(mouth);
    ReleaseModelHandle(handle);
}

TEST_F(HumanCaches, NodeRemapsAreMadeOnlyBetweenDifferentModelsWithOtherNodeOrders) {
    ModelBuilder a;
    a.Object("hip", {});
    a.Object("leg", {});
    a.Material("s_b1d");
    ModelBuilder b = a;
    b.spec.name = "c_other";
    // Object() adds its nodes after the root, giving root 0, hip 1, leg 2. After the swap hip is
    // node 2 and leg is node 1 in the other model, so the table reads 0, 2, 1.
    std::swap(b.spec.nodes[1].name, b.spec.nodes[2].name);
    ModelBuilder same = a;
    same.spec.name = "c_same";
    const int32_t ha = Build(a.spec), hb = Build(b.spec), hs = Build(same.spec);
    ASSERT_TRUE(ha > 0 && hb > 0 && hs > 0);
    const vqd::cgs_model* ma = vqd::gs_model_from_handle(uint32_t(ha));
    EXPECT_EQ(HumanNodeRemap(ma, ma), nullptr);  // two parts of the same model
    EXPECT_EQ(HumanNodeRemap(ma, vqd::gs_model_from_handle(uint32_t(hs))), nullptr);  // every node maps to itself
    uint8_t* remap = HumanNodeRemap(ma, vqd::gs_model_from_handle(uint32_t(hb)));
    ASSERT_NE(remap, nullptr);
    EXPECT_EQ(remap[0], 0);
    EXPECT_EQ(remap[1], 2);
    EXPECT_EQ(remap[2], 1);
    // The table belongs to the caller and goes back to the engine heap.
    vqd::heap_free(remap);
    for (int32_t h : {ha, hb, hs}) ReleaseModelHandle(h);
}

// A part with more nodes than a small table holds still gets one entry for each: the draw reads the entry of
// every bone, and nodes past 254 cannot be reached in the base (255 means none).
TEST_F(HumanCaches, ANodeRemapHasAnEntryForEveryNodeOfALargePart) {
    ModelBuilder a;
    // With the root this makes 1101 nodes.
    for (int i = 0; i < 1100; ++i) a.Object(("n" + std::to_string(i)).c_str(), {});
    a.Material("s_b1d");
    a.spec.bones = uint32_t(a.spec.nodes.size());
    ModelBuilder b = a;
    b.spec.name = "c_other";
    std::swap(b.spec.nodes[1].name, b.spec.nodes[2].name);
    const int32_t ha = Build(a.spec), hb = Build(b.spec);
    ASSERT_TRUE(ha > 0 && hb > 0);
    const vqd::cgs_model* ma = vqd::gs_model_from_handle(uint32_t(ha));
    ASSERT_GT(ma->bone_count, 1024u);
    uint8_t* remap = HumanNodeRemap(ma, vqd::gs_model_from_handle(uint32_t(hb)));
    ASSERT_NE(remap, nullptr);
    EXPECT_EQ(remap[1], 2);
    EXPECT_EQ(remap[2], 1);
    EXPECT_EQ(remap[254], 254);
    // The entries are single bytes, so a node found at 300 would be cut down to 44 and follow the
    // wrong bone. Node 255 is given up too, because its own number is the mark for none.
    for (uint32_t i = 255; i < ma->node_count; ++i) ASSERT_EQ(remap[i], 255) << i;
    vqd::heap_free(remap);
    for (int32_t h : {ha, hb}) ReleaseModelHandle(h);
}

TEST_F(HumanCaches, CommonDataStartsEmptyAndShutsDownClean) {
    HumanCommonInit();
    ASSERT_NE(circular_buffer::matrices(), nullptr);  // the shared matrix ring
    EXPECT_EQ(circular_buffer::matrices()->size(), kHumanScratchBytes);
    EXPECT_TRUE(HumanBoneArchiveReady());
    EXPECT_EQ(GetSharedMesh(1), nullptr);
    HumanCommonShutdown();
    // Shutdown also clears the shared pointer, so the accessor returns null and not a freed ring.
    EXPECT_EQ(circular_buffer::matrices(), nullptr);
}

}  // namespace human_cache_test
}  // namespace
