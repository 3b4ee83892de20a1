// CFileMeshT: the loader of one model file (".gmd") that builds its mesh (a CMesh or a kind derived from it)
// when the file has arrived, and owns that mesh.
// Minimal for now: the model is built from the file at once as it arrives, without the asynchronous mesh
// loader, and its textures are not read; the directories are kept for when they are.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "src/file/file_base.h"
#include "src/mesh.h"

// The program-wide default texture directory, the second directory of a mesh loader given none.
// Minimal for now: empty until the mesh subsystem sets it.
inline char g_MeshDefaultTextureDirectory[vqd::kPathChars] = {};

namespace file_mesh_detail {
// Copies a directory into a 260-character field, ending it in '/' when it is not empty and there is room.
inline void CopyDirectory(char* out, const char* directory) {
    std::memset(out, 0, vqd::kPathChars);
    if (directory == nullptr) return;
    size_t n = std::strlen(directory);
    if (n > size_t(vqd::kPathChars) - 2) n = size_t(vqd::kPathChars) - 2;
    std::memcpy(out, directory, n);
    if (n > 0 && out[n - 1] != '/') out[n] = '/';
}
}  // namespace file_mesh_detail

template <typename Mesh>
class CFileMeshT : public CFileBase {
public:
    // (path, heap category, kind value, texture directory or null: the path's directory, flag byte, load mode,
    // flag, blocking, value: the mesh-creation flags, second directory or null: the default one)
    CFileMeshT(const char* path, uint32_t category, int32_t kindValue, const char* textureDirectory, uint8_t flagByteArg,
               uint32_t mode, int32_t flag, int32_t blockingArg, uint32_t value, const char* secondDirectory)
        : CFileBase(path, category, mode, blockingArg),
          creationArgument(kindValue),
          flagByte(flagByteArg),
          flagSet(flag == 1 ? 1 : 0),
          creationFlags(value) {
        char own[vqd::kPathChars];
        if (textureDirectory == nullptr) {
            vqd::path_get_part(own, vqd::kPathChars, path != nullptr ? path : "", vqd::kPathDirectory);
            textureDirectory = own;
        }
        file_mesh_detail::CopyDirectory(this->textureDirectory, textureDirectory);
        file_mesh_detail::CopyDirectory(this->secondDirectory,
                                        secondDirectory != nullptr ? secondDirectory : g_MeshDefaultTextureDirectory);
    }
    // Deletes the mesh; the CFileBase teardown cancels a pending load.
    ~CFileMeshT() override {
        delete mesh;
        mesh = nullptr;
    }
    // Builds the mesh from the delivered model file and lets the file go; a file that is no model leaves the
    // loader without a mesh.
    void OnLoaded(uint32_t, int32_t, uint32_t) override {
        if (result != 1 || buffer == nullptr || mesh != nullptr) return;
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        const int32_t slot = LoadModelFile(buffer, size, textureDirectory, creationFlags, -1, 0);
        if (slot > 0) {
            mesh = new Mesh(slot);
            ReleaseModelSlotRef(slot);
        }
        vqd::heap_pop_category();
        if (!externalBuffer) {
            vqd::heap_free(buffer);
            buffer = nullptr;
        }
    }
    Mesh* GetMesh() const { return mesh; }

    Mesh* mesh = nullptr;
    int32_t creationArgument;
    char textureDirectory[vqd::kPathChars];
    char secondDirectory[vqd::kPathChars];
    uint8_t flagByte;
    uint8_t flagSet;
    uint32_t creationFlags;
};
