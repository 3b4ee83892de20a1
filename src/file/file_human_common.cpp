/*
 * Loads the character data that is shared between models: info, human lists, colours, skeletons
 * and common textures. The list, colour and bone loaders receive archive members one at a time
 * through RegisterMembers, copy each out of the archive, and hand it to a global registry or their
 * own array. A call with a null path closes the sequence: it frees the archive buffer, and the
 * colour and bone loaders then build their combined tables. The texture loader also keeps variant
 * counts, which GetVariantCounts looks up by base name.
 */
#include "src/file/file_human_common.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/human_info.h"
#include "src/mesh.h"
#include "src/mesh_human.h"

namespace {
namespace human_common {

constexpr uint32_t kCommonTextureKind = 4;

// A name that ends in '_' and two digits, longer than three characters: the base name and the number.
uint32_t SplitVariant(char* name) {
    // The length test keeps at least one character in front of the suffix, so "_07" stays whole.
    const size_t n = std::strlen(name);
    if (n <= 3 || name[n - 3] != '_' || name[n - 2] < '0' || name[n - 2] > '9' || name[n - 1] < '0' || name[n - 1] > '9')
        return 0;
    const uint32_t number = uint32_t(name[n - 2] - '0') * 10 + uint32_t(name[n - 1] - '0');
    // Cuts the suffix off in the caller's buffer: "skin_07" becomes "skin" and gives 7. A result
    // of 0 stands for both "_00" and no suffix.
    name[n - 3] = '\0';
    return number;
}

bool IsNameList(const char* memberPath) {
    char name[vqd::kPathChars];
    vqd::path_get_part(name, vqd::kPathChars, memberPath, vqd::kPathBaseName);
    return std::strcmp(name, "name_list") == 0;
}

// Keeps a "name_list" member as the list when none is held yet, else frees it.
void KeepNameList(HumanNameList& list, void* data, uint32_t size) {
    // Takes over data in either case, so the caller must not free it afterwards.
    if (list.buffer != nullptr) {
        vqd::heap_free(data);
        return;
    }
    list.buffer = data;
    list.size = size;
    SwapNameKeyList(data, size);
}

void FreeNameList(HumanNameList& list) {
    vqd::heap_free(list.buffer);
    // The null buffer lets a later load keep a new list.
    list = HumanNameList{};
}

}  // namespace human_common
}  // namespace

// ---- CFileHumanInfoASync

CFileHumanInfoASync::CFileHumanInfoASync(const char* path)
    : CFileBase(path, vqd::eHEAP_CATEGORY_CHARA, kFileLoadAllocFlagged, 0) {}

CFileHumanInfoASync::~CFileHumanInfoASync() {
    // A load still in flight could write into this object, so it is cancelled and waited for
    // before anything is released.
    if (!loaded) {
        CancelLoad();
        WaitLoaded();
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    ReleaseHumanInfoFile(info);
    info = nullptr;
    vqd::heap_pop_category();
}

void CFileHumanInfoASync::OnLoaded(uint32_t, int32_t, uint32_t) {
    // The outcome is read from the object's own result, buffer and size; the arguments are
    // ignored.
    if (result != 1 || buffer == nullptr) return;
    info = ParseHumanInfoFile(buffer, size);
}

// ---- CFileHumanListASync

CFileHumanListASync::CFileHumanListASync(const char* path)
    : CFileArchive(path, vqd::eHEAP_CATEGORY_CHARA, nullptr, kFileLoadAlloc, 0, false, true) {}

CFileHumanListASync::~CFileHumanListASync() {
    if (!loaded) {
        CancelLoad();
        WaitLoaded();
    }
    // The lists and the name list are global, so destroying this loader removes them for every
    // user.
    ReleaseAllHumanLists();
    human_common::FreeNameList(g_HumanNameList);
}

void CFileHumanListASync::RegisterMembers(const char* memberPath) {
    // After the closing call the buffer is null, so any later call ends here.
    if (result != 1 || buffer == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    // The archive bytes are no longer needed, since each member was read into a block of its own.
    if (memberPath == nullptr) {
        vqd::heap_free(buffer);
        buffer = nullptr;
    } else {
        uint32_t bytes = 0;
        void* data = HumanReadMember(memberPath, vqd::eHEAP_CATEGORY_CHARA, true, &bytes);
        if (data != nullptr && human_common::IsNameList(memberPath)) {
            human_common::KeepNameList(g_HumanNameList, data, bytes);
        } else if (data != nullptr) {
            char name[vqd::kPathChars];
            vqd::path_get_part(name, vqd::kPathChars, memberPath, vqd::kPathBaseName);
            uint8_t key[32];
            MakeNameKey(key, name);
            // A list already registered under this name gains a reference and the new bytes are
            // dropped; otherwise the new list receives them.
            if (human_draw::CHumanList* list = FindHumanList(key)) {
                ++list->refCount;
                vqd::heap_free(data);
            } else {
                // The pushed value holds only for the creation and must be popped before leaving,
                // here and in the loaders below.
                vqd::bool_stack_push(1);
                CreateHumanList(key, data, bytes);
                vqd::bool_stack_pop();
            }
        }
    }
    vqd::heap_pop_category();
}

// ---- CFileColorListASync

CFileColorListASync::CFileColorListASync(const char* path)
    : CFileArchive(path, vqd::eHEAP_CATEGORY_CHARA, nullptr, kFileLoadAlloc, 0, false, true) {}

CFileColorListASync::~CFileColorListASync() {
    if (!loaded) {
        CancelLoad();
        WaitLoaded();
    }
    human_common::FreeNameList(g_ColorNameList);
    ReleaseElementLists();
}

void CFileColorListASync::RegisterMembers(const char* memberPath) {
    if (result != 1 || buffer == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    if (memberPath == nullptr) {
        vqd::heap_free(buffer);
        buffer = nullptr;
        // Must wait for the closing call, when the colour table and the other members have been
        // handled.
        BuildElementLists();
    } else {
        uint32_t bytes = 0;
        void* data = HumanReadMember(memberPath, vqd::eHEAP_CATEGORY_CHARA, true, &bytes);
        if (data != nullptr && human_common::IsNameList(memberPath)) {
            human_common::KeepNameList(g_ColorNameList, data, bytes);
        } else if (data != nullptr) {
            vqd::bool_stack_push(1);
            const bool taken = CreateColorList(data, bytes);
            vqd::bool_stack_pop();
            // A second colour table is not taken: its bytes go here rather than being lost.
            if (!taken) vqd::heap_free(data);
        }
    }
    vqd::heap_pop_category();
}

// ---- CFileHumanBoneASync

CFileHumanBoneASync::CFileHumanBoneASync(const char* path)
    : CFileArchive(path, vqd::eHEAP_CATEGORY_CHARA, nullptr, kFileLoadAlloc, 0, false, true) {}

CFileHumanBoneASync::~CFileHumanBoneASync() {
    if (!loaded) {
        CancelLoad();
        WaitLoaded();
    }
    for (uint32_t i = 0; i < meshes.count; ++i) {
        // The array owns its meshes, so each is deleted before the array's storage is freed.
        delete meshes.data[i];
        meshes.data[i] = nullptr;
    }
    meshes.Free();
}

void CFileHumanBoneASync::RegisterMembers(const char* memberPath) {
    if (result != 1 || buffer == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    if (memberPath == nullptr) {
        vqd::heap_free(buffer);
        buffer = nullptr;
        // Runs after the last member, so that it can take in all the skeletons loaded.
        BuildBoneTable();
    } else {
        uint32_t bytes = 0;
        if (void* data = HumanReadMember(memberPath, HumanMemberCategory(), false, &bytes)) {
            // Comes before the load, so that whatever it gives back is available to the new model.
            HumanCachesCollect();
            const int32_t slot = LoadModelFile(data, bytes, nullptr, 1, -1, kHumanTextureRegistry);
            if (slot >= 0) {
                vqd::bool_stack_push(1);
                auto* mesh = new CMesh(slot);
                // A mesh that finds no room in the array has no other owner and is deleted at
                // once.
                if (!meshes.Append(mesh)) delete mesh;
                vqd::bool_stack_pop();
                // Gives up the reference the load returned; it comes after the mesh is built, so
                // the slot is still held while CMesh takes it.
                ReleaseModelSlotRef(slot);
            }
            // The file bytes go whether or not a slot was gained; the model must not depend on
            // them.
            vqd::heap_free(data);
        }
    }
    vqd::heap_pop_category();
}

// ---- CFileHumanCommonTex

CFileHumanCommonTex::CFileHumanCommonTex(const char* path, uint32_t category)
    : CFileArchiveTex(path, category, human_common::kCommonTextureKind, nullptr, 0, false, true) {}

CFileHumanCommonTex::~CFileHumanCommonTex() { variants.Free(); }

void CFileHumanCommonTex::RegisterMembers(const char* memberPath) {
    // The null closing call names no texture; it goes only to the base class.
    if (memberPath != nullptr) CountVariant(memberPath);
    CFileArchiveTex::RegisterMembers(memberPath);
}

bool CFileHumanCommonTex::CountVariant(const char* memberPath) {
    if (memberPath == nullptr) return false;
    char name[vqd::kPathChars];
    vqd::path_get_part(name, vqd::kPathChars, memberPath, vqd::kPathBaseName);
    // Strips the suffix first, so that all variants of a texture share one key and one entry.
    const uint32_t n = human_common::SplitVariant(name);
    if (name[0] == '\0') return false;
    uint8_t key[32];
    MakeNameKey(key, name);
    HumanTextureVariant* entry = nullptr;
    // Keys are compared over all 32 bytes, and an entry is added only when none matches, so each
    // base name occurs once.
    for (uint32_t i = 0; i < variants.count && entry == nullptr; ++i)
        if (std::memcmp(variants.data[i].baseKey, key, sizeof key) == 0) entry = &variants.data[i];
    if (entry == nullptr) {
        HumanTextureVariant fresh{};
        std::memcpy(fresh.baseKey, key, sizeof key);
        if (!variants.Append(fresh)) return false;
        // Fetched from the array after the append, because the local copy is not the stored entry.
        entry = &variants.data[variants.count - 1];
    }
    // Counts only grow, so the order of members does not matter and gaps in the numbering are
    // counted in.
    auto raise = [](uint8_t& count, uint32_t value) {
        if (value > count) count = uint8_t(value);
    };
    // Each count is the highest number's place within its range, from 1: "skin_03" raises the low
    // count to 4, "skin_23" the middle one to 4 and "skin_50" the high one to 1. A bare "skin"
    // counts like "skin_00". The largest value is 50, so a byte is enough.
    if (n < 20) {
        raise(entry->lowCount, n + 1);
    } else if (n < 50) {
        raise(entry->middleCount, n - 19);
    } else {
        raise(entry->highCount, n - 49);
    }
    return true;
}

void CFileHumanCommonTex::GetVariantCounts(const uint8_t nameKey[32], uint8_t* low, uint8_t* middle, uint8_t* high) const {
    // Zeroing first means that an unknown name or a null key reads as no variants.
    if (low != nullptr) *low = 0;
    if (middle != nullptr) *middle = 0;
    if (high != nullptr) *high = 0;
    if (nameKey == nullptr) return;
    char name[31] = {};
    // The name starts after the first two bytes of the key.
    std::memcpy(name, nameKey + 2, 30);  // a name that fills all 30 bytes is read through this terminated copy
    human_common::SplitVariant(name);
    if (name[0] == '\0') return;
    uint8_t key[32];
    // The key has to be made anew, since the name may have lost its suffix.
    MakeNameKey(key, name);
    for (uint32_t i = 0; i < variants.count; ++i) {
        const HumanTextureVariant& v = variants.data[i];
        if (std::memcmp(v.baseKey, key, sizeof key) != 0) continue;
        if (low != nullptr) *low = v.lowCount;
        if (middle != nullptr) *middle = v.middleCount;
        if (high != nullptr) *high = v.highCount;
    }
}
