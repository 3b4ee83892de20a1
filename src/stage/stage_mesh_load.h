// The mesh files of a stage-data block: stage meshes queued on the shared model builder, shadow meshes
// built as soon as their data arrives, the plain part meshes, and the one shared mesh texture folder that
// every mesh file created afterwards copies.
#pragma once

#include <cstdint>

#include "src/file/file_mesh.h"
#include "src/mesh_stage.h"
#include "src/stage/stage_draw_nodes.h"

namespace stage {

// Model-build flags of the three mesh file classes; handed to the builder unchanged.
constexpr uint32_t kStageMeshFlags = 880;
constexpr uint32_t kStageShadowMeshFlags = 800;
constexpr uint32_t kStagePartMeshFlags = 16;
// The build argument of every stage mesh.
constexpr int32_t kStageMeshBuildArgument = 1;

// A stage mesh ("MDLNRM", "MDLSKY", "MDLGND", "MDLGNR", "MDLFAR", "MDLWAT", "MDLRF1", "MDLRF2"): queued on
// the shared builder, so its build advances each time it is asked whether it is loaded.
class CFileMeshStage : public CFileMeshT<CStageMesh>, public IStageMeshLoader {
public:
    CFileMeshStage(const char* path, uint32_t heapCategory, uint32_t loadMode);
    CStageMesh* GetStageMesh() const override { return GetMesh(); }
    // The model a stage mesh file builds is a stage model (the file has no field saying so).
    bool CreateMeshOn(int32_t modelHandle) override;
    // The built mesh sets up its render-texture slots (screens the stage puts pictures on).
    void NotifyMesh() override;
};

// A shadow mesh ("MDLSDV", "MDLSDM"): built on arrival, never on the shared builder.
class CFileMeshStageShadow : public CFileMeshT<CMesh> {
public:
    CFileMeshStageShadow(const char* path, uint32_t heapCategory, uint32_t loadMode);
};

// The plain mesh of stage parts ("MDLPRG"): queued on the shared builder like the stage meshes.
class CFileMeshStagePart : public CFileMeshT<CMesh> {
public:
    CFileMeshStagePart(const char* path, uint32_t heapCategory, uint32_t loadMode);
};

// The shared-builder rules of the stage's queued mesh files: a refused build fails the file, and the file
// image is kept until the builder has finished with it.
void UseStageBuildRules(CAsyncMeshClient& client);

// Puts a mesh file created by a block into its first build state: queued, or failed when its load has
// already ended without data (no file request could be made), so that it still reports loaded.
template <typename Mesh>
void QueueStageMeshBuild(CFileMeshT<Mesh>& file) {
    if (file.loaded && (file.result != 1 || file.buffer == nullptr))
        file.buildState = kMeshBuildFailed;
    else if (!file.loaded)
        file.buildState = kMeshBuildQueued;
}

// The shared mesh texture folder (the second texture folder every mesh file copies at construction when
// given none): the path, with a '/' appended when it does not end with one. A path that does not fit
// leaves the folder empty.
void SetMeshTextureFolder(const char* path);
const char* MeshTextureFolder();

}  // namespace stage
