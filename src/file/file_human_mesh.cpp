/*
 * Builds the meshes, textures, cloth data and face tables of single characters from their model
 * and texture archives. Members are read into temporary blocks by path and sorted by extension;
 * the results are kept in the two interface classes, whose destructors release them. The
 * asynchronous loaders add the archive handling on top: they wait for a pending load before
 * destruction and free the archive buffer after its members were read. Every texture handle kept
 * stands for one reference, given back once on destruction.
 */
#include "src/file/file_human_mesh.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "engine/gs/texture_handle.h"
#include "engine/system/par_archive.h"
#include "src/face_table.h"
#include "src/file/file_manager.h"
#include "src/file/file_texture.h"
#include "src/mesh_human.h"
#include "src/mission/mission_flags.h"

// The place in this list is the index of the face table, not the number in the name: "10" is slot
// 5, "05" is slot 6 and "99" is slot 19. Reordering the names would change what GetFaceTable
// returns.
const char* const kHumanFaceSlotNames[kHumanFaceSlots] = {"00", "01", "02", "03", "04", "10", "05", "06", "07", "08",
                                                           "09", "20", "12", "13", "14", "15", "16", "21", "22", "99"};

namespace {
namespace human_mesh_files {

constexpr const char* kSource = "src/file/file_human_mesh";

// The part of the path that get_part gives for the mode.
struct PathPart {
    char text[vqd::kPathChars];
    PathPart(const char* path, int32_t mode) { vqd::path_get_part(text, vqd::kPathChars, path, mode); }
};

bool Join(char* out, const char* folder, const char* name) {
    const size_t a = std::strlen(folder), b = std::strlen(name);
    // Counts the slash and leaves room for the terminator; a path that does not fit is refused
    // whole, not cut.
    if (a + 1 + b >= vqd::kPathChars) return false;
    std::memcpy(out, folder, a);
    out[a] = '/';
    // One byte more than the length, to copy the terminator too.
    std::memcpy(out + a + 1, name, b + 1);
    return true;
}

void ReleaseHandles(HumanArray<int32_t, 16>& handles) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // Both 0 and -1 stand for no texture and are passed over.
    for (uint32_t i = 0; i < handles.count; ++i)
        if (handles.data[i] != 0 && handles.data[i] != -1) vqd::gs_release_texture(handles.data[i]);
    vqd::heap_pop_category();
    handles.Free();
}

}  // namespace human_mesh_files
}  // namespace

uint32_t HumanMemberCategory() {
    // The mission flag moves model and texture file bytes to the temporary heap; they are freed
    // right after use.
    return IsMissionFlagBit30() != 0 ? vqd::eHEAP_CATEGORY_TEMP : vqd::eHEAP_CATEGORY_CHARA;
}

void* HumanReadMember(const char* path, uint32_t category, bool allocFlag, uint32_t* size) {
    *size = 0;
    if (g_pFileManager == nullptr || path == nullptr) return nullptr;
    int32_t got = 0;
    // On success the block belongs to the caller, who must free it with heap_free.
    void* data = g_pFileManager->LoadWholeFile(path, category, allocFlag, false, nullptr, kFileSizeNoLimit, &got, true);
    // An empty file counts as a failure, so a non-null result has at least one byte and a matching
    // size.
    if (data == nullptr || got <= 0) {
        vqd::heap_free(data);
        return nullptr;
    }
    *size = static_cast<uint32_t>(got);
    return data;
}

int32_t HumanCreateTexture(const void* data, uint32_t size, const char* name) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // Runs before the creation, so that anything it frees can serve the new texture.
    HumanCachesCollect();
    const int32_t texture = FileCreateTexture(data, size, name, kHumanTextureRegistry);
    vqd::heap_pop_category();
    return texture;
}

// ---- CFileHumanMeshInterface

CFileHumanMeshInterface::~CFileHumanMeshInterface() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    for (uint32_t i = 0; i < textureHandles.count; ++i)
        if (textureHandles.data[i] != 0 && textureHandles.data[i] != -1) vqd::gs_release_texture(textureHandles.data[i]);
    delete mesh;
    mesh = nullptr;
    if (clothTable != nullptr) {
        // The blocks must go before the table that holds their pointers.
        for (uint32_t i = 0; i < kHumanClothSlots; ++i) vqd::heap_free(clothTable[i]);
        vqd::heap_free(clothTable);
        clothTable = nullptr;
    }
    for (void*& t : faceTables) {
        vqd::heap_free(t);
        t = nullptr;
    }
    vqd::heap_pop_category();
    textureHandles.Free();
}

void* CFileHumanMeshInterface::GetCloth(uint32_t index) {
    // Null covers three cases alike: no cloth at all, an index out of range and an empty slot.
    return clothTable != nullptr && index < kHumanClothSlots ? clothTable[index] : nullptr;
}

void* CFileHumanMeshInterface::GetFaceTable(uint32_t index) {
    return index < kHumanFaceSlots ? faceTables[index] : nullptr;
}

void CFileHumanMeshInterface::ApplyModelFolderMember(const char* memberPath) {
    using human_mesh_files::PathPart;
    const PathPart ext(memberPath, vqd::kPathExtension);
    const PathPart name(memberPath, vqd::kPathBaseName);
    uint32_t bytes = 0;
    if (std::strcmp(ext.text, "cth") == 0) {
        const char* n = name.text;
        // The name must start with V, one digit and an underscore: "V3_coat.cth" goes to slot 3.
        // The tests run left to right and stop at the first mismatch, so a short name is not read
        // past its terminator.
        if ((n[0] != 'V' && n[0] != 'v') || n[1] < '0' || n[1] > '9' || n[2] != '_') return;
        if (clothTable == nullptr) {
            // The table is made only when the first cloth file arrives, so models without cloth
            // keep a null pointer.
            clothTable = static_cast<void**>(vqd::heap_alloc_tagged(sizeof(void*) * kHumanClothSlots, human_mesh_files::kSource, __LINE__));
            if (clothTable == nullptr) return;
            std::memset(clothTable, 0, sizeof(void*) * kHumanClothSlots);
        }
        const uint32_t slot = uint32_t(n[1] - '0');
        // The first file for a slot stays; a later one is ignored before it is read, so no block
        // is lost.
        if (slot >= kHumanClothSlots || clothTable[slot] != nullptr) return;
        clothTable[slot] = HumanReadMember(memberPath, vqd::eHEAP_CATEGORY_CHARA, false, &bytes);
        // The size is 0 whenever the pointer is null, so the two always agree.
        clothSizes[slot] = clothTable[slot] != nullptr ? bytes : 0;
    } else if (std::strcmp(ext.text, "gmd") == 0) {
        // Only the first model is taken; further ones are skipped without being read.
        if (mesh != nullptr) return;
        void* data = HumanReadMember(memberPath, HumanMemberCategory(), false, &bytes);
        if (data == nullptr) return;
        HumanCachesCollect();
        const int32_t slot = LoadModelFile(data, bytes, nullptr, 8, -1, kHumanTextureRegistry);
        if (slot >= 0) {
            mesh = new CHumanMesh(slot);
            // The load's own reference is dropped only after the mesh has been built on the slot.
            ReleaseModelSlotRef(slot);
        }
        vqd::heap_free(data);
    } else if (std::strcmp(ext.text, "ifa") == 0) {
        for (uint32_t i = 0; i < kHumanFaceSlots; ++i) {
            // A filled slot is passed over, so a second file of the same name changes nothing.
            if (faceTables[i] != nullptr || std::strcmp(name.text, kHumanFaceSlotNames[i]) != 0) continue;
            void* data = HumanReadMember(memberPath, vqd::eHEAP_CATEGORY_INSTANCE, false, &bytes);
            // The table is kept in the block that was read, so on success that block is not freed
            // here but by the destructor.
            faceTables[i] = SwapFaceChannelData(data, bytes);
            // A table whose records do not fit its file is not kept.
            if (faceTables[i] == nullptr) vqd::heap_free(data);
            return;
        }
    }
}

// ---- CFileHumanMeshASync

CFileHumanMeshASync::CFileHumanMeshASync(const char* path)
    : CFileArchive(path, vqd::eHEAP_CATEGORY_READBUF, nullptr, kFileLoadAllocFlagged, 0, false, true) {}

CFileHumanMeshASync::~CFileHumanMeshASync() {
    // Waiting here, in the derived destructor, ends the load before the base destructors release
    // the meshes and textures it fills.
    if (!loaded) {
        CancelLoad();
        WaitLoaded();
    }
}

void CFileHumanMeshASync::RegisterMembers(const char* memberPath) {
    // A failed load registers nothing, and once the closing call has freed the buffer further
    // calls do nothing.
    if (result != 1 || buffer == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    if (memberPath != nullptr) {
        LoadMeshMember(memberPath);
    } else {
        vqd::heap_free(buffer);
        buffer = nullptr;
    }
    vqd::heap_pop_category();
}

void CFileHumanMeshASync::LoadMeshMember(const char* memberPath) {
    const human_mesh_files::PathPart ext(memberPath, vqd::kPathExtension);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // These three kinds are shared with the interface class; textures are handled here, and other
    // extensions are ignored.
    if (std::strcmp(ext.text, "cth") == 0 || std::strcmp(ext.text, "gmd") == 0 || std::strcmp(ext.text, "ifa") == 0) {
        ApplyModelFolderMember(memberPath);
    } else if (std::strcmp(ext.text, "dds") == 0) {
        uint32_t bytes = 0;
        if (void* data = HumanReadMember(memberPath, HumanMemberCategory(), false, &bytes)) {
            // The handle is stored for the destructor to release. The member's path serves as the
            // texture's name.
            textureHandles.Append(HumanCreateTexture(data, bytes, memberPath));
            vqd::heap_free(data);
        }
    }
    vqd::heap_pop_category();
}

// ---- CFileHumanTexInterface

CFileHumanTexInterface::~CFileHumanTexInterface() { human_mesh_files::ReleaseHandles(textureHandles); }

void CFileHumanTexInterface::AddTexturesFromArchive(uint32_t archive, const char* mountPath) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    const uint32_t directory = vqd::archive_dir_open(archive, mountPath);
    if (directory != 0) {
        vqd::archive_dir_entry entry{};
        // A return of 0 means that an entry was delivered; anything else ends the listing.
        while (vqd::archive_dir_read(directory, &entry) == 0) {
            char path[vqd::kPathChars];
            // An entry whose joined path would be too long is skipped and the listing goes on.
            if (human_mesh_files::Join(path, mountPath, entry.name)) AddTextureFile(path);
        }
        vqd::archive_dir_close(directory);
    }
    vqd::heap_pop_category();
}

void CFileHumanTexInterface::AddTextureFile(const char* path) {
    uint32_t bytes = 0;
    // Reads through the file manager by path, so an archive that holds the file must still be
    // mounted.
    void* data = HumanReadMember(path, HumanMemberCategory(), false, &bytes);
    if (data == nullptr) return;
    textureHandles.Append(HumanCreateTexture(data, bytes, path));
    vqd::heap_free(data);
}

void CFileHumanTexInterface::AddExistingTexture(int32_t handle) {
    if (handle == -1) return;
    // The reference is added only when the handle was stored, so that it matches the one release
    // on destruction.
    if (textureHandles.Append(handle)) vqd::gs_texture_add_ref(handle);
}

// ---- CFileHumanTexASync

CFileHumanTexASync::CFileHumanTexASync(const char* path, uint32_t colour)
    : CFileHumanTexInterface(colour), CFileBase(path, vqd::eHEAP_CATEGORY_READBUF, kFileLoadAllocFlagged, 0) {}

CFileHumanTexASync::~CFileHumanTexASync() {
    if (!loaded) {
        CancelLoad();
        WaitLoaded();
    }
}

void CFileHumanTexASync::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    char mountPath[vqd::kPathChars];
    // The mount point is the file's own path without its extension: "a/b.par" is mounted as "a/b".
    vqd::path_get_part(mountPath, vqd::kPathChars, path, vqd::kPathNoExtension);
    // The archive is mounted over the loaded buffer itself, so the buffer has to stay until the
    // unmount.
    const uint32_t archive = vqd::archive_mount(mountPath, buffer, size, 0, vqd::kArchiveOnMemory);
    if (archive != 0) {
        AddTexturesFromArchive(archive, mountPath);
        vqd::archive_unmount(archive);
    }
    // Freed even when the mount failed, in which case no texture was added.
    vqd::heap_free(buffer);
    buffer = nullptr;
    vqd::heap_pop_category();
}
