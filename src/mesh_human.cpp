/*
 * Caches the meshes and texture colours of human models so they can be found by key and shared
 * under a reference count. An entry sits in a newest-to-oldest list for sweeping and a hash bucket
 * for lookup. Its state goes from 0 to 1 in StartLoad and to 3 in Update once loading is done. A
 * release reaching zero destroys the entry or, under deferral, may leave it for
 * HumanCachesCollect. The common files and scratch ring are set up and torn down here too. No lock
 * guards this state, so calls must not overlap.
 */
#include "src/mesh_human.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_human_common.h"
#include "src/file/file_human_mesh.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/name_table.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/model_instance.h"
#include "src/circular_buffer.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/human_draw_hostess.h"
#include "src/scene/culling.h"

// Indexed by folderIndex, so the order matters. Entries end in a slash because paths join them
// directly to a name; entry 0 also holds common.par.
const char* g_HumanFolders[kHumanFolderCount] = {"data/chara/adv/",  "data/chara/auth/", "data/chara/old/",
                                                 "data/chara/body/", "data/chara/face/", "data/chara/accessory/"};
// A pending flag records that Release left a zero-count entry behind, which lets
// HumanCachesCollect skip the walk when nothing waits.
HumanCacheFlags g_HumanCacheFlags;
HumanCommonFiles g_HumanCommonFiles;

namespace {
namespace human_caches {

// The scratch ring made by HumanCommonInit over a block of its own, and that block.
circular_buffer* g_scratchRing = nullptr;
void* g_scratchBlock = nullptr;

// newest is untyped so one struct serves both caches; the templates cast it back, so a list may
// hold entries of one type only.
struct List {
    void* newest = nullptr;
    uint32_t count = 0;
};
List g_containers;
List g_colours;
// Has to stay a power of two, because BucketOf masks with kBuckets - 1.
constexpr uint32_t kBuckets = 1024;
human_draw::CHumanMeshContainer* g_containerBuckets[kBuckets] = {};
// Chained by cacheKey, which includes the colour, whereas containers are chained by nameKey.
human_draw::CHumanColor* g_colourBuckets[kBuckets] = {};
constexpr const char* kSource = "src/mesh_human";

// Whether a texture name key is one of the eleven texture keys of any hostess entry: those textures are
// chosen by the hostess's own selections, so a colour variant never replaces them.
bool IsHostessTextureKey(const uint8_t key[32]) {
    for (int32_t h = 0; h < kHostessCount; ++h) {
        const HostessParam& p = GetHostessParam(h);
        for (const auto& texture : p.textures)
            if (std::memcmp(texture, key, 32) == 0) return true;
        if (std::memcmp(p.spareKey, key, 32) == 0) return true;
    }
    return false;
}

// Takes the low ten bits of the key's first two bytes: 0x34 and 0x12 form 0x1234, which masks to
// bucket 564.
uint32_t BucketOf(const uint8_t key[32]) { return uint32_t(key[0] | key[1] << 8) & (kBuckets - 1); }

// New entries go to the head, so of two entries with the same key a find returns the later one.
template <typename T>
void BucketLink(T** buckets, T* entry, const uint8_t key[32]) {
    T*& head = buckets[BucketOf(key)];
    entry->bucketNext = head;
    entry->bucketPrev = nullptr;
    if (head != nullptr) head->bucketPrev = entry;
    head = entry;
}

// The key must be the one used at linking, since it selects the bucket whose head may need
// replacing.
template <typename T>
void BucketUnlink(T** buckets, T* entry, const uint8_t key[32]) {
    if (entry->bucketPrev != nullptr) entry->bucketPrev->bucketNext = entry->bucketNext;
    else if (buckets[BucketOf(key)] == entry) buckets[BucketOf(key)] = entry->bucketNext;
    if (entry->bucketNext != nullptr) entry->bucketNext->bucketPrev = entry->bucketPrev;
    entry->bucketPrev = entry->bucketNext = nullptr;
}

// An entry whose count reached zero goes now. While release is deferred only an entry whose loader has
// finished goes now; one still loading, or without a loader yet, waits for the collection so that a read
// under way is not cancelled.
template <typename T, typename Loader>
void Release(T* entry, uint8_t defer, uint8_t* pending, Loader* loader, void (*destroy)(T*)) {
    if (entry == nullptr) return;
    // A count already at zero stays there, and the entry still goes on to the destroy decision.
    if (entry->refCount > 0) --entry->refCount;
    if (entry->refCount != 0) return;
    // A waiting entry stays in its list and bucket, so a find can still return it; if its count is
    // raised before the collection, Collect passes it over.
    if (defer != 0 && (loader == nullptr || !loader->IsLoaded())) {
        *pending = 1;
        return;
    }
    destroy(entry);
}

template <typename T>
void Link(List& list, T* entry) {
    entry->older = static_cast<T*>(list.newest);
    if (entry->older != nullptr) entry->older->newer = entry;
    list.newest = entry;
    ++list.count;
}

template <typename T>
void Unlink(List& list, T* entry) {
    if (entry->newer != nullptr) entry->newer->older = entry->older;
    if (entry->older != nullptr) entry->older->newer = entry->newer;
    if (list.newest == entry) list.newest = entry->older;
    entry->newer = entry->older = nullptr;
    --list.count;
}

template <typename T>
void Collect(List& list, void (*destroy)(T*)) {
    for (T* e = static_cast<T*>(list.newest); e != nullptr;) {
        // Read before destroy, which unlinks and deletes e.
        T* older = e->older;
        if (e->refCount == 0) destroy(e);
        e = older;
    }
}

}  // namespace human_caches
}  // namespace


namespace human_draw {

// Only registers the entry; loading waits for StartLoad. The key is copied first because
// BucketLink gets its bucket from nameKey.
CHumanMeshContainer::CHumanMeshContainer(const uint8_t key[32], int32_t index, const char* folderArg)
    : folderIndex(index), folder(folderArg) {
    std::memcpy(nameKey, key, sizeof nameKey);
    human_caches::Link(human_caches::g_containers, this);
    human_caches::BucketLink(human_caches::g_containerBuckets, this, nameKey);
}

// Does not unlink, so deletion has to go through HumanMeshContainerDestroy, or the list and bucket
// would keep a dangling pointer.
CHumanMeshContainer::~CHumanMeshContainer() {
    delete loader;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    vqd::heap_free(nodeRemap);
    vqd::heap_pop_category();
}

void CHumanMeshContainer::Update() {
    if (state != 1 || loader == nullptr || !loader->IsLoaded()) return;
    // Set before the null test, so a load that gave no mesh also counts as finished and
    // AttachToDraw can return true for it.
    state = 3;
    mesh = loader->GetMesh();
    if (mesh == nullptr) return;
    for (uint32_t i = 0; i < 20; ++i) parts[i] = loader->GetFaceTable(i);
}

// False means the entry is not ready yet; true can also mean there was nothing to attach. The
// first mesh with bones becomes the skeleton of a draw that has none, and other meshes are mapped
// onto it by node name.
bool CHumanMeshContainer::AttachToDraw(CHumanDraw* draw) {
    if (state != 3 || (loader != nullptr && !loader->IsLoaded())) return false;
    if (loader == nullptr || mesh == nullptr || draw == nullptr) return true;
    if (draw->m_skeleton == nullptr && mesh->model != nullptr && mesh->model->bone_count != 0) draw->SetSkeleton(mesh);
    if (mesh->model != nullptr) draw->GrowBounds(mesh->model->bounds[0]);
    if (nodeRemap == nullptr && draw->m_skeleton != nullptr && draw->m_skeleton != mesh) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        nodeRemap = HumanNodeRemap(mesh->model, draw->m_skeleton->model);
        vqd::heap_pop_category();
    }
    return true;
}

// Works once per entry, since any state but 0 returns. Mode 2 makes a loader without a path;
// otherwise the face folder and name "abc" give data/chara/face/abc/mesh.par.
void CHumanMeshContainer::StartLoad(int32_t mode) {
    if (state != 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    if (mode == 2) {
        loader = new CFileHumanMeshInterface();
    } else if (folder != nullptr) {
        char name[31] = {};
        std::memcpy(name, nameKey + 2, 30);
        char path[260];
        std::snprintf(path, sizeof path, "%s%s/mesh.par", folder, name);
        loader = new CFileHumanMeshASync(path);
    }
    vqd::heap_pop_category();
    state = 1;
}

CHumanColor::CHumanColor(const uint8_t key[32], int32_t colourArg, int32_t mode, const char* folderArg)
    : folder(folderArg), colour(static_cast<uint8_t>(colourArg)) {
    std::memcpy(nameKey, key, sizeof nameKey);
    HumanColorCacheKey(nameKey, colourArg, cacheKey);
    human_caches::Link(human_caches::g_colours, this);
    human_caches::BucketLink(human_caches::g_colourBuckets, this, cacheKey);
    // With no folder and mode 0, StartLoad makes no loader but moves the state to 1, so Update can
    // run as soon as a model exists. With a folder and mode 0 the entry stays idle until StartLoad
    // is called.
    if (mode != 0 || folder == nullptr) StartLoad(mode);
}

CHumanColor::~CHumanColor() {
    // Gives back the references Update took, which are the slots that differ from baseHandles. A
    // handle is the texture id plus one, hence the - 1 and the skipped 0.
    for (uint32_t i = 0; newHandles != nullptr && i < textureCount; ++i)
        if (newHandles[i] != baseHandles[i] && newHandles[i] != 0) vqd::gs_release_texture(int32_t(newHandles[i]) - 1);
    // baseHandles points into this same block, so one free covers both arrays.
    vqd::heap_free(newHandles);
    newHandles = baseHandles = nullptr;
    delete loader;
}

// A null model leaves the state at 1, so the call can be repeated until the mesh is in. After that
// it runs once, even when there are no textures or the allocation fails.
void CHumanColor::Update(const CHumanMesh* mesh) {
    vqd::cgs_model* model = mesh != nullptr ? mesh->model : nullptr;
    if (state != 1 || (loader != nullptr && !loader->IsLoaded()) || model == nullptr) return;
    state = 3;
    textureCount = model->texture_handles != nullptr ? model->texture_count : 0;
    if (textureCount == 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    // One block holds both arrays: 5 textures take 10 entries, with baseHandles starting at entry
    // 5.
    newHandles = static_cast<uint32_t*>(vqd::heap_alloc_tagged(sizeof(uint32_t) * 2 * textureCount, human_caches::kSource, __LINE__));
    vqd::heap_pop_category();
    if (newHandles == nullptr) {
        textureCount = 0;
        return;
    }
    baseHandles = newHandles + textureCount;
    // Another colour's or a damage table may still be the model's active one: the colour starts from the
    // model's own handles.
    if (mesh->BaseTextures() != nullptr) model->texture_handles = mesh->BaseTextures();
    std::memcpy(newHandles, model->texture_handles, sizeof(uint32_t) * textureCount);
    std::memcpy(baseHandles, model->texture_handles, sizeof(uint32_t) * textureCount);
    for (uint32_t i = 0; i < textureCount; ++i) {
        const vqd::gs_name_key& k = model->texture_keys[i];
        int32_t id = -1;
        if (colour != 0 && !human_caches::IsHostessTextureKey(k.bytes)) {
            char name[31];
            std::memcpy(name, k.bytes + 2, 30);
            name[30] = 0;
            // A two-digit colour adds three characters, and 27 + 3 fills the key's 30 name bytes.
            // "abc" in colour 7 becomes "abc_07"; longer names go straight to the plain lookup.
            if (std::strlen(name) <= 27) {
                char coloured[40];
                std::snprintf(coloured, sizeof coloured, "%s_%02d", name, int(colour));
                uint8_t key[32];
                MakeNameKey(key, coloured);
                id = vqd::gs_find_resource_by_key(key, kHumanTextureRegistry);
            }
        }
        if (id < 0) id = vqd::gs_find_resource_by_key(k.bytes, kHumanTextureRegistry);
        if (id < 0) continue;  // found by neither: keeps the model's handle
        newHandles[i] = uint32_t(id) + 1;
        // Has to match the comparison in the destructor, or references would leak or be dropped
        // twice.
        if (newHandles[i] != baseHandles[i]) vqd::gs_texture_add_ref(id);
    }
}

// Name "abc" in colour 7 reads abc/tex07.par under the folder. Without a folder, and with a mode
// other than 2, loader stays null, which Update treats as nothing to wait for.
void CHumanColor::StartLoad(int32_t mode) {
    if (state != 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    if (mode == 2) {
        loader = new CFileHumanTexInterface(colour);
    } else if (folder != nullptr) {
        char name[31] = {};
        std::memcpy(name, nameKey + 2, 30);
        char path[260];
        std::snprintf(path, sizeof path, "%s%s/tex%02d%s", folder, name, int(colour), ".par");
        loader = new CFileHumanTexASync(path, colour);
    }
    vqd::heap_pop_category();
    state = 1;
}

}  // namespace human_draw

human_draw::CHumanMeshContainer* HumanMeshContainerFind(const uint8_t key[32]) {
    for (auto* c = human_caches::g_containerBuckets[human_caches::BucketOf(key)]; c != nullptr; c = c->bucketNext)
        if (std::memcmp(c->nameKey, key, 32) == 0) return c;
    return nullptr;
}

// Neither looks for an existing entry nor raises refCount, so a caller that wants sharing finds
// first. A bad folder index gives null.
human_draw::CHumanMeshContainer* HumanMeshContainerCreate(const uint8_t key[32], int32_t folderIndex, void* owner, int32_t mode) {
    if (folderIndex < 0 || folderIndex >= kHumanFolderCount || g_HumanFolders[folderIndex] == nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* c = new human_draw::CHumanMeshContainer(key, folderIndex, g_HumanFolders[folderIndex]);
    vqd::heap_pop_category();
    c->owner = owner;
    if (mode != 0) c->StartLoad(mode);
    return c;
}

human_draw::CHumanColor* HumanColorFind(const uint8_t key[32], int32_t colour) {
    uint8_t cache[32];
    HumanColorCacheKey(key, colour, cache);
    for (auto* c = human_caches::g_colourBuckets[human_caches::BucketOf(cache)]; c != nullptr; c = c->bucketNext)
        if (std::memcmp(c->cacheKey, cache, 32) == 0) return c;
    return nullptr;
}

void HumanColorCacheKey(const uint8_t key[32], int32_t colour, uint8_t out[32]) {
    char name[31];
    std::memcpy(name, key + 2, 30);
    name[30] = 0;
    // The unsigned cast keeps this within 0 to 99: 107 gives 7 and -1 gives 95.
    const int digits = int(uint32_t(colour) % 100);
    char text[40];
    // Names starting with 'c' lose their first two characters: "cxabc" in colour 7 gives "07abc",
    // while "face" gives "07face". The length test keeps name + 2 from passing the end of a bare
    // "c".
    if (name[0] == 'c') std::snprintf(text, sizeof text, "%02d%s", digits, name[0] != 0 && name[1] != 0 ? name + 2 : "");
    else std::snprintf(text, sizeof text, "%02d%s", digits, name);
    MakeNameKey(out, text);
}

human_draw::CHumanColor* HumanColorCreate(const uint8_t key[32], int32_t folderIndex, int32_t colour, int32_t mode,
                                          int32_t variantFlag) {
    // Below 2 the colour is forced to 0 and the entry is filed under "00", so HumanColorFind meets
    // it only when asked for a colour whose last two digits are 00.
    const bool variant = variantFlag >= 2;
    const char* folder = variant && folderIndex >= 0 && folderIndex < kHumanFolderCount ? g_HumanFolders[folderIndex] : nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* c = new human_draw::CHumanColor(key, variant ? colour : 0, mode, folder);
    vqd::heap_pop_category();
    return c;
}

// Ignores refCount. Unlinking comes before delete because it reads the entry's links and nameKey.
void HumanMeshContainerDestroy(human_draw::CHumanMeshContainer* c) {
    if (c == nullptr) return;
    human_caches::Unlink(human_caches::g_containers, c);
    human_caches::BucketUnlink(human_caches::g_containerBuckets, c, c->nameKey);
    delete c;
}

void HumanColorDestroy(human_draw::CHumanColor* c) {
    if (c == nullptr) return;
    human_caches::Unlink(human_caches::g_colours, c);
    human_caches::BucketUnlink(human_caches::g_colourBuckets, c, c->cacheKey);
    delete c;
}

void HumanMeshContainerRelease(human_draw::CHumanMeshContainer* c) {
    HumanCacheFlags& f = g_HumanCacheFlags;
    human_caches::Release(c, f.containerDefer, &f.containerPending, c != nullptr ? c->loader : nullptr,
                          &HumanMeshContainerDestroy);
}

void HumanColorRelease(human_draw::CHumanColor* c) {
    HumanCacheFlags& f = g_HumanCacheFlags;
    human_caches::Release(c, f.colourDefer, &f.colourPending, c != nullptr ? c->loader : nullptr, &HumanColorDestroy);
}

int32_t HumanTextureMode(uint32_t flags, int32_t kind) {
    switch (kind) {
        case 0: case 1: case 4: case 6: case 7: case 8: case 9: case 10: return 2;
        // Bits 10 and 11 of flags: 0x400 gives 1, 0xC00 gives 3.
        default: return int32_t((flags >> 10) & 3);
    }
}

// Maps each node of a to the node of b with the same name: nodes (hip, arm) against (hip, spine,
// arm) give {0, 2}. The caller frees the table. Null means no table is needed or none could be
// made.
uint8_t* HumanNodeRemap(const vqd::cgs_model* a, const vqd::cgs_model* b) {
    if (a == nullptr || b == nullptr || a->handle == b->handle || a->node_count == 0) return nullptr;
    auto nameOf = [](const vqd::cgs_model* m, uint32_t i) -> const vqd::gs_name_key& {
        return m->node_names != nullptr && i < m->node_names->count ? m->node_names->names[i]
                                                                    : vqd::g_gs_context->default_name_key;
    };
    // One entry per node of the part, however many it has: the draw reads the entry of every bone, and the
    // bones are the first nodes.
    const uint32_t n = a->node_count;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* remap = static_cast<uint8_t*>(vqd::heap_alloc_tagged(n, human_caches::kSource, __LINE__));
    vqd::heap_pop_category();
    if (remap == nullptr) return nullptr;
    bool identity = true;
    for (uint32_t i = 0; i < n; ++i) {
        remap[i] = 255;
        // 255 stands for no match, so b is searched only up to index 254. The first of several
        // equal names wins, and unnamed nodes match each other through the default key.
        for (uint32_t j = 0; j < b->node_count && j < 255; ++j)
            if (nameOf(a, i) == nameOf(b, j)) {
                remap[i] = uint8_t(j);
                break;
            }
        if (remap[i] != i) identity = false;
    }
    if (identity) {
        vqd::heap_free(remap);
        return nullptr;
    }
    return remap;
}

void HumanCachesCollect() {
    HumanCacheFlags& f = g_HumanCacheFlags;
    // With deferral off, later releases destroy at zero again.
    f.containerDefer = 0;
    f.colourDefer = 0;
    if (f.containerPending != 0) {
        f.containerPending = 0;
        human_caches::Collect<human_draw::CHumanMeshContainer>(human_caches::g_containers, &HumanMeshContainerDestroy);
    }
    if (f.colourPending != 0) {
        f.colourPending = 0;
        human_caches::Collect<human_draw::CHumanColor>(human_caches::g_colours, &HumanColorDestroy);
    }
}

void HumanCachesDeferRelease() {
    g_HumanCacheFlags.containerDefer = 1;
    g_HumanCacheFlags.colourDefer = 1;
}

uint32_t HumanMeshContainerCount() { return human_caches::g_containers.count; }
uint32_t HumanColorCount() { return human_caches::g_colours.count; }

void HumanBoneArchiveLoad() {
    if (g_HumanCommonFiles.bones != nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    g_HumanCommonFiles.bones = new CFileHumanBoneASync("data/chara_common/bone.par");
    vqd::heap_pop_category();
}

// The null tests make repeated calls load only what is absent. The bone archive is requested
// separately by HumanBoneArchiveLoad.
void HumanCommonFilesLoad() {
    HumanCommonFiles& f = g_HumanCommonFiles;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    if (f.commonTex == nullptr) {
        char path[260];
        std::snprintf(path, sizeof path, "%scommon.par", g_HumanFolders[0]);
        f.commonTex = new CFileHumanCommonTex(path, vqd::eHEAP_CATEGORY_CHARA);
    }
    if (f.colours == nullptr) f.colours = new CFileColorListASync("data/chara_common/color.par");
    if (f.info == nullptr) f.info = new CFileHumanInfoASync("data/chara_common/info.bin");
    if (f.lists == nullptr) f.lists = new CFileHumanListASync("data/chara_common/list.par");
    vqd::heap_pop_category();
}

void HumanCommonFilesRelease() {
    HumanCommonFiles& f = g_HumanCommonFiles;
    delete f.lists;
    delete f.info;
    delete f.colours;
    delete f.commonTex;
    delete f.bones;
    // Nulls the pointers so that a later load starts afresh.
    f = HumanCommonFiles{};
    HumanCachesCollect();
}

void HumanCommonInit() {
    using namespace human_caches;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    // The ring is the process-wide matrix ring the after-images (and other per-frame users) take their
    // blocks from.
    if (g_scratchRing == nullptr) {
        g_scratchBlock = vqd::heap_alloc_aligned_tagged(kHumanScratchBytes, 16, "src/alloc", __LINE__);
        if (g_scratchBlock != nullptr) {
            g_scratchRing = new circular_buffer(g_scratchBlock, kHumanScratchBytes);
            circular_buffer::matrices() = g_scratchRing;
        }
    }
    vqd::heap_pop_category();
    for (int32_t i = 0; i < int32_t(kSharedMeshCount); ++i) delete SetSharedMesh(i, nullptr);
    // Overwrites the pointers without deleting, so files loaded earlier must have been released
    // before this runs.
    g_HumanCommonFiles = HumanCommonFiles{};
}

void HumanCommonShutdown() {
    using namespace human_caches;
    // Clears the shared pointer only while it still names this ring; one installed by someone else
    // stays.
    if (circular_buffer::matrices() == g_scratchRing) circular_buffer::matrices() = nullptr;
    // The ring goes before the block it was built over.
    delete g_scratchRing;
    g_scratchRing = nullptr;
    vqd::heap_free(g_scratchBlock);
    g_scratchBlock = nullptr;
    // The shared meshes stand on the bone models, so they go before HumanCommonFilesRelease
    // deletes the bone archive.
    ReleaseSharedMeshes();
    HumanCommonFilesRelease();
    HumanCachesCollect();
}

// Also true when the archive was never requested, so true alone does not prove that bones are
// loaded.
bool HumanBoneArchiveReady() {
    return g_HumanCommonFiles.bones == nullptr || g_HumanCommonFiles.bones->IsLoaded();
}

int32_t HumanSphereVisible(const float* sphere, float* depth) {
    // The centre goes through the thread's current transform; a uniform placement keeps the radius.
    float centre[4] = {sphere[0], sphere[1], sphere[2], 1.0f};
    if (const vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack(); stack != nullptr && stack->top != nullptr) {
        const float* m = stack->top;
        // Row-vector form with the translation in m[12] to m[14]: centre (1, 2, 3) moved by 10
        // along x becomes (11, 2, 3).
        for (int c = 0; c < 3; ++c) centre[c] = sphere[0] * m[c] + sphere[1] * m[4 + c] + sphere[2] * m[8 + c] + m[12 + c];
    }
    // Without a render context this identity view stays, and the depth in the branch below is then
    // the centre's own z.
    float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (const vqd::render_context* c = vqd::gs_current_render_context())
        std::memcpy(view, c->transform.view.m, sizeof view);
    if (g_pCullingFOV == nullptr) {
        // Without a view volume nothing is culled; the depth is still the centre's view z.
        if (depth != nullptr) *depth = centre[0] * view[0][2] + centre[1] * view[1][2] + centre[2] * view[2][2] + view[3][2];
        return 1;
    }
    return g_pCullingFOV->IsSphereVisible(depth, centre, sphere[3], view);
}
