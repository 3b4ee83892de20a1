#include "src/mesh_human.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_human_common.h"
#include "src/file/file_human_mesh.h"

const char* g_HumanFolders[kHumanFolderCount] = {"data/chara/adv/",  "data/chara/auth/", "data/chara/old/",
                                                 "data/chara/body/", "data/chara/face/", "data/chara/accessory/"};
HumanCacheFlags g_HumanCacheFlags;
HumanCommonFiles g_HumanCommonFiles;

namespace {
namespace human_caches {

struct List {
    void* newest = nullptr;
    uint32_t count = 0;
};
List g_containers;
List g_colours;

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
        T* older = e->older;
        if (e->refCount == 0) destroy(e);
        e = older;
    }
}

}  // namespace human_caches
}  // namespace


namespace human_draw {

CHumanMeshContainer::CHumanMeshContainer(const uint8_t key[32], int32_t index, const char* folderArg)
    : folderIndex(index), folder(folderArg) {
    std::memcpy(nameKey, key, sizeof nameKey);
    human_caches::Link(human_caches::g_containers, this);
}

CHumanMeshContainer::~CHumanMeshContainer() { delete loader; }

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
    human_caches::Link(human_caches::g_colours, this);
    if (mode != 0 || folder == nullptr) StartLoad(mode);
}

CHumanColor::~CHumanColor() { delete loader; }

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
    for (auto* c = static_cast<human_draw::CHumanMeshContainer*>(human_caches::g_containers.newest); c != nullptr;
         c = c->older)
        if (std::memcmp(c->nameKey, key, 32) == 0) return c;
    return nullptr;
}

human_draw::CHumanMeshContainer* HumanMeshContainerCreate(const uint8_t key[32], int32_t folderIndex, void*, int32_t mode) {
    if (folderIndex < 0 || folderIndex >= kHumanFolderCount || g_HumanFolders[folderIndex] == nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* c = new human_draw::CHumanMeshContainer(key, folderIndex, g_HumanFolders[folderIndex]);
    vqd::heap_pop_category();
    if (mode != 0) c->StartLoad(mode);
    return c;
}

human_draw::CHumanColor* HumanColorFind(const uint8_t key[32], int32_t colour) {
    for (auto* c = static_cast<human_draw::CHumanColor*>(human_caches::g_colours.newest); c != nullptr; c = c->older)
        if (c->colour == uint8_t(colour) && std::memcmp(c->nameKey, key, 32) == 0) return c;
    return nullptr;
}

human_draw::CHumanColor* HumanColorCreate(const uint8_t key[32], int32_t folderIndex, int32_t colour, int32_t mode,
                                          int32_t variantFlag) {
    const bool variant = variantFlag >= 2;
    const char* folder = variant && folderIndex >= 0 && folderIndex < kHumanFolderCount ? g_HumanFolders[folderIndex] : nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* c = new human_draw::CHumanColor(key, variant ? colour : 0, mode, folder);
    vqd::heap_pop_category();
    return c;
}

void HumanMeshContainerDestroy(human_draw::CHumanMeshContainer* c) {
    if (c == nullptr) return;
    human_caches::Unlink(human_caches::g_containers, c);
    delete c;
}

void HumanColorDestroy(human_draw::CHumanColor* c) {
    if (c == nullptr) return;
    human_caches::Unlink(human_caches::g_colours, c);
    delete c;
}

void HumanCachesCollect() {
    HumanCacheFlags& f = g_HumanCacheFlags;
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
    f = HumanCommonFiles{};
    HumanCachesCollect();
}
