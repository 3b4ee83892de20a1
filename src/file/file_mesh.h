// CFileMeshT: the loader of one model file (".gmd") that builds its mesh (a CMesh or a kind derived from it)
// once the file has arrived, and owns that mesh. The build runs either at once on the thread that receives
// the file (build state 0, the default) or, for a loader put into the queued state (1), through the game's
// one asynchronous mesh loader: each call of IsLoaded advances the build by one step, so an owner that asks
// its loaders once a frame drives them; the loaders take turns with the shared builder.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "src/async_mesh_loader.h"
#include "src/file/file_base.h"
#include "src/mesh.h"

// The program-wide default texture directory, the second directory of a mesh loader given none: empty
// until a stage block's memory archive sets it (SetMeshTextureFolder).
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

// Build states of a mesh-file loader.
constexpr uint8_t kMeshBuildAtOnce = 0;      // built on arrival on the receiving thread
constexpr uint8_t kMeshBuildQueued = 1;      // waits for its data, then for the shared builder
constexpr uint8_t kMeshBuildWaiting = 2;     // data in, waiting for the shared builder
constexpr uint8_t kMeshBuildRunning = 3;     // the builder works on it; polled each step
constexpr uint8_t kMeshBuildBackground = 4;  // the mesh exists; its textures finish in the builder's update
constexpr uint8_t kMeshBuildDone = 5;
constexpr uint8_t kMeshBuildFailed = 6;      // no mesh; reports loaded so its owner settles

template <typename Mesh>
class CFileMeshT : public CFileBase, public CAsyncMeshClient {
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
    // Gives the shared builder back when this loader holds it, then deletes the mesh; the CFileBase teardown
    // cancels a pending load.
    ~CFileMeshT() override {
        CancelMeshLoad();
        delete mesh;
        mesh = nullptr;
    }
    // The file's cancel; a loader that held the shared builder gives it back and ends failed.
    void CancelLoad() override {
        CFileBase::CancelLoad();
        CancelMeshLoad();
        buildState = kMeshBuildFailed;
    }
    // The file has arrived: build at once, or take the first step of a queued build.
    void OnLoaded(uint32_t, int32_t, uint32_t) override {
        loaded = true;
        if (result != 1 || buffer == nullptr) {
            CancelMeshLoad();
            buildState = kMeshBuildFailed;
            return;
        }
        if (buildState == kMeshBuildAtOnce) {
            BuildNow();
        } else if (buildState == kMeshBuildQueued) {
            buildState = kMeshBuildWaiting;
            Advance();
        } else if (buildState == kMeshBuildFailed) {
            Advance();
        }
    }
    // Loaded once the mesh exists (its textures may still be arriving) or the build has failed; a queued
    // build advances by one step per call. (Loaders are always created with new, never as const objects.)
    bool IsLoaded() const override { return const_cast<CFileMeshT*>(this)->Advance(); }
    Mesh* GetMesh() const { return mesh; }
    // Runs once the mesh and its textures are complete; nothing here.
    virtual void NotifyMesh() {}

    // CAsyncMeshClient: the mesh over the builder's model, the file image and the ready hook.
    bool CreateMeshOn(int32_t modelHandle) override {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        Mesh* made = new Mesh(modelHandle);
        vqd::heap_pop_category();
        if (made->model == nullptr) {
            delete made;
            return false;
        }
        mesh = made;
        return true;
    }
    void FreeFileImage() override {
        if (!externalBuffer && buffer != nullptr) vqd::heap_free(buffer);
        buffer = nullptr;
        image = nullptr;
        imageSize = 0;
    }
    void OnMeshReady() override {
        buildState = kMeshBuildDone;
        NotifyMesh();
    }

    Mesh* mesh = nullptr;
    int32_t creationArgument;
    char textureDirectory[vqd::kPathChars];
    char secondDirectory[vqd::kPathChars];
    uint8_t flagByte;
    uint8_t flagSet;
    uint8_t buildState = kMeshBuildAtOnce;
    uint32_t creationFlags;

private:
    // Builds the model from the delivered file on this thread; a file that is no model leaves the loader
    // without a mesh.
    void BuildNow() {
        if (mesh == nullptr) {
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
            const int32_t slot =
                LoadModelFile(buffer, size, textureDirectory, creationFlags, -1, uint32_t(creationArgument));
            vqd::heap_pop_category();
            // The mesh is made the way the shared builder makes it (a kind may mark its model), and takes
            // its own reference: the build's goes.
            if (slot > 0) {
                CreateMeshOn(slot);
                ReleaseModelHandle(slot);
            }
        }
        FreeFileImage();
        buildState = mesh != nullptr ? kMeshBuildDone : kMeshBuildFailed;
        if (mesh != nullptr) NotifyMesh();
    }
    // One step of a queued build; whether the loader counts as loaded after it.
    bool Advance() {
        if (!loaded) return false;
        if (buildState == kMeshBuildWaiting || buildState == kMeshBuildRunning) {
            CAsyncMeshLoader* builder = AsyncMeshLoader();
            if (builder == nullptr) {
                // No shared builder in this program state: build here rather than wait for ever.
                BuildNow();
            } else if (buildState == kMeshBuildRunning || builder->current == nullptr) {
                image = buffer;
                imageSize = size;
                CAsyncMeshClient::textureFolder = textureDirectory;
                buildFlags = creationFlags;
                // The build argument names the model's registry, as in a build on arrival (where it is the
                // high nibble of the load flags): a model lands in the same registry whichever way it is
                // built.
                creationValue = 0xFFFFFFFFu;
                registry = creationArgument;
                alternateFolder = secondDirectory;
                switch (StepMeshLoad()) {
                    case kMeshLoadWaiting: buildState = kMeshBuildWaiting; break;
                    case kMeshLoadPolling: buildState = kMeshBuildRunning; break;
                    case kMeshLoadBackground: buildState = kMeshBuildBackground; break;
                    case kMeshLoadDone: buildState = kMeshBuildDone; break;
                    default: buildState = kMeshBuildFailed; break;
                }
            }
        }
        if (buildState == kMeshBuildFailed) FreeFileImage();
        return buildState == kMeshBuildAtOnce || buildState >= kMeshBuildBackground;
    }
};
