/*
 * Sorts each member of a character pack by its path: a loose texture is created at once, while a
 * file of a model folder goes on into a mesh container or colour that several packs can share by
 * reference count. lastModelKey and ownsContainer carry state from one member to the next, so the
 * members of one model have to arrive as a run. If another model's members split that run, the
 * pack would take a second reference and stop filling the container it had created. The destructor
 * gives back what the three arrays hold.
 */
#include "src/file/file_human_pack.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "engine/gs/texture_handle.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/human_info.h"
#include "src/mesh_human.h"

namespace {
namespace human_pack {

struct Folder {
    const char* name;
    int32_t kind;
};
// Tested in this order; the first the path contains gives the folder kind.
constexpr Folder kFolders[] = {{"/adv/", 0}, {"/auth/", 1}, {"/face/", 4}, {"/body/", 3}, {"/accessory/", 5}};

// Colours the pack makes keep their number (variant flag 2).
constexpr int32_t kKeepColourNumber = 2;

// Lowers a reference the pack holds; at zero the entry goes now, or waits for the caches' collection while
// release is deferred and its loader has finished.
template <typename T, typename Loader>
void Drop(T* entry, uint8_t defer, uint8_t* pending, Loader* loader, void (*destroy)(T*)) {
    // RegisterModelMember appends its container even when creation returned null, so null entries
    // do reach this point.
    if (entry == nullptr) return;
    if (entry->refCount > 0) --entry->refCount;
    if (entry->refCount != 0) return;
    // A null loader counts as finished. An entry whose loader is still busy is destroyed at once,
    // even while release is deferred.
    if (defer != 0 && (loader == nullptr || loader->IsLoaded())) {
        *pending = 1;
        return;
    }
    destroy(entry);
}

}  // namespace human_pack
}  // namespace

CFileHumanPackASync::CFileHumanPackASync(const char* path, uint32_t category, bool keepCompressed)
    : CFileArchive(path, category, nullptr, kFileLoadAlloc, 0, keepCompressed, true) {}

CFileHumanPackASync::~CFileHumanPackASync() {
    using human_pack::Drop;
    // RegisterMembers appends to the three arrays, so the load has to be over before they are
    // walked and freed.
    if (!loaded) {
        CancelLoad();
        WaitLoaded();
    }
    // The same category is pushed around RegisterModelMember, so containers and colours are
    // destroyed under the category they were created under.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    HumanCacheFlags& f = g_HumanCacheFlags;
    for (uint32_t i = 0; i < models.count; ++i) {
        human_draw::CHumanMeshContainer* c = models.data[i];
        Drop(c, f.containerDefer, &f.containerPending, c != nullptr ? c->loader : nullptr, &HumanMeshContainerDestroy);
        models.data[i] = nullptr;
    }
    for (uint32_t i = 0; i < colours.count; ++i) {
        human_draw::CHumanColor* c = colours.data[i];
        Drop(c, f.colourDefer, &f.colourPending, c != nullptr ? c->loader : nullptr, &HumanColorDestroy);
        colours.data[i] = nullptr;
    }
    // HumanCreateTexture returns -1 on failure and its result is appended unchecked, so such
    // entries hold no reference to release.
    for (uint32_t i = 0; i < textures.count; ++i)
        if (textures.data[i] != 0 && textures.data[i] != -1) vqd::gs_release_texture(textures.data[i]);
    vqd::heap_pop_category();
    models.Free();
    colours.Free();
    textures.Free();
}

void CFileHumanPackASync::RegisterMembers(const char* memberPath) {
    // A null path names no member; it is the call on which the archive bytes are freed. An
    // index-only pack keeps its buffer, because its members stay packed.
    if (memberPath == nullptr) {
        if (!indexOnly && buffer != nullptr) {
            vqd::heap_free(buffer);
            buffer = nullptr;
        }
        return;
    }
    if (indexOnly) return;
    uint32_t bytes = 0;
    // This test comes before the folder table, so a path with both "/dds/" and "/face/" in it
    // counts as a loose texture and never touches a model.
    if (std::strstr(memberPath, "/dds/") != nullptr) {
        void* data = HumanReadMember(memberPath, HumanMemberCategory(), true, &bytes);
        if (data == nullptr) return;
        textures.Append(HumanCreateTexture(data, bytes, memberPath));
        vqd::heap_free(data);
        return;
    }
    const human_pack::Folder* folder = nullptr;
    const char* at = nullptr;
    for (const human_pack::Folder& f : human_pack::kFolders) {
        at = std::strstr(memberPath, f.name);
        if (at != nullptr) {
            folder = &f;
            break;
        }
    }
    if (folder == nullptr) return;
    // The model name is the path segment right after the folder; a member directly in the folder has none.
    const char* name = at + std::strlen(folder->name);
    // For "x/face/abc/m.gmd" name points at "abc/m.gmd" and end at the slash behind "abc", which
    // gives a three-character model name. The length must stay below kPathChars to leave room for
    // the terminator.
    const char* end = std::strchr(name, '/');
    if (end == nullptr || end == name || end - name >= vqd::kPathChars) return;
    char model[vqd::kPathChars];
    std::memcpy(model, name, size_t(end - name));
    model[end - name] = '\0';
    uint8_t key[32];
    MakeNameKey(key, model);
    const int32_t same = std::memcmp(key, lastModelKey, sizeof key) == 0 ? 1 : 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    RegisterModelMember(memberPath, folder->kind, key, same);
    vqd::heap_pop_category();
    // Loose textures and members outside the known folders return earlier and leave the key alone,
    // so they do not break a model's run.
    if (same == 0) std::memcpy(lastModelKey, key, sizeof key);
}

// Finds or creates the container for a model key. The pack passes on a loader to fill only if it
// created the container during the current run; a container that already existed is just
// referenced, and its null mesh keeps this pack from adding the same data twice.
void CFileHumanPackASync::RegisterModelMember(const char* memberPath, int32_t folderKind, const uint8_t key[32],
                                              int32_t same) {
    human_draw::CHumanMeshContainer* c = HumanMeshContainerFind(key);
    if (same == 0) ownsContainer = 0;
    if (c != nullptr) {
        if (same == 0) ++c->refCount;
        LoadModelMember(memberPath, key, folderKind, ownsContainer == 1 ? c->loader : nullptr);
    } else {
        c = HumanMeshContainerCreate(key, folderKind, nullptr, 0);
        if (c != nullptr) {
            ownsContainer = 1;
            c->StartLoad(2);
            LoadModelMember(memberPath, key, folderKind, c->loader);
        }
    }
    // One entry per run matches the single reference taken, which the destructor drops once.
    if (same == 0) models.Append(c);
}

// Chooses by extension, in lower case only; other extensions are ignored. With a null mesh the
// model files are skipped, but a texture list is still read, since it may describe a colour.
void CFileHumanPackASync::LoadModelMember(const char* memberPath, const uint8_t key[32], int32_t folderKind,
                                          CFileHumanMeshInterface* mesh) {
    char ext[vqd::kPathChars];
    vqd::path_get_part(ext, vqd::kPathChars, memberPath, vqd::kPathExtension);
    if (std::strcmp(ext, "cth") == 0 || std::strcmp(ext, "gmd") == 0 || std::strcmp(ext, "ifa") == 0) {
        if (mesh != nullptr) mesh->ApplyModelFolderMember(memberPath);
    } else if (std::strcmp(ext, "thl") == 0) {
        LoadTextureList(memberPath, key, folderKind, mesh);
    }
}

// Resolves the name keys behind the list's header to textures that are already registered, so a
// texture must exist before the list that names it is read.
void CFileHumanPackASync::LoadTextureList(const char* memberPath, const uint8_t key[32], int32_t folderKind,
                                          CFileHumanMeshInterface* mesh) {
    uint32_t bytes = 0;
    void* list = HumanReadMember(memberPath, HumanMemberCategory(), false, &bytes);
    if (list == nullptr) return;
    const uint32_t entries = SwapNameKeyList(list, bytes);
    const uint8_t* entry = static_cast<const uint8_t*>(list) + kHumanFileHeaderBytes;
    char name[vqd::kPathChars];
    vqd::path_get_part(name, vqd::kPathChars, memberPath, vqd::kPathBaseName);
    // The first two characters of the name, as digits (not checked).
    const int c0 = name[0];
    const int c1 = c0 != 0 ? name[1] : 0;
    // "05_a" gives 5 and "99_a" gives 99, the model's own list. Letters also yield a number: "ab"
    // gives 49 * 10 + 50 = 540, which the mask cuts to 28.
    const uint32_t number = uint32_t((c0 - '0') * 10 + (c1 - '0')) & 0xFFu;
    if (number == kHumanModelTextureList) {
        for (uint32_t i = 0; mesh != nullptr && i < entries; ++i) {
            const int32_t handle = vqd::gs_find_resource_by_key(entry + i * kHumanNameKeyBytes, kHumanTextureRegistry);
            // The reference is added only after the append succeeded, so each stored handle owns
            // exactly one.
            if (handle != -1 && mesh->textureHandles.Append(handle)) vqd::gs_texture_add_ref(handle);
        }
    } else {
        human_draw::CHumanColor* colour = HumanColorFind(key, int32_t(number));
        // A colour found in the cache is not filled again; its textures come from the list that
        // created it.
        if (colour != nullptr) {
            ++colour->refCount;
        } else {
            colour = HumanColorCreate(key, folderKind, int32_t(number), 2, human_pack::kKeepColourNumber);
            colour->StartLoad(2);
            for (uint32_t i = 0; colour->loader != nullptr && i < entries; ++i)
                colour->loader->AddExistingTexture(
                    vqd::gs_find_resource_by_key(entry + i * kHumanNameKeyBytes, kHumanTextureRegistry));
        }
        colours.Append(colour);
    }
    vqd::heap_free(list);
}
