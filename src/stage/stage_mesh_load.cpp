#include "src/stage/stage_mesh_load.h"

#include "engine/model/model_instance.h"
#include "engine/system/debug_output.h"
#include <cstring>

namespace stage {

void UseStageBuildRules(CAsyncMeshClient& client) {
    // A build the shared builder refuses would be refused again: the file ends failed, so its block settles.
    client.failWhenRefused = true;
    // The builder may still work on the file image after it has handed out the model early.
    client.keepImageInBackground = true;
}

CFileMeshStage::CFileMeshStage(const char* path, uint32_t heapCategory, uint32_t loadMode)
    : CFileMeshT<CStageMesh>(path, heapCategory, kStageMeshBuildArgument, nullptr, 0, loadMode, 1, 0,
                             kStageMeshFlags, nullptr) {
    UseStageBuildRules(*this);
    QueueStageMeshBuild(*this);
}

bool CFileMeshStage::CreateMeshOn(int32_t modelHandle) {
    if (vqd::cgs_model* model = modelHandle > 0 ? vqd::gs_model_from_handle(uint32_t(modelHandle)) : nullptr)
        model->kind = uint16_t(kStageModelKind);
    return CFileMeshT<CStageMesh>::CreateMeshOn(modelHandle);
}

void CFileMeshStage::NotifyMesh() { StageMeshFileNotify(GetMesh()); }

CFileMeshStageShadow::CFileMeshStageShadow(const char* path, uint32_t heapCategory, uint32_t loadMode)
    : CFileMeshT<CMesh>(path, heapCategory, kStageMeshBuildArgument, nullptr, 0, loadMode, 1, 0,
                        kStageShadowMeshFlags, nullptr) {
    // Built at once when the data arrives (build state 0); a load that could not start has failed.
    if (loaded && buildState == kMeshBuildAtOnce && (result != 1 || buffer == nullptr)) buildState = kMeshBuildFailed;
}

CFileMeshStagePart::CFileMeshStagePart(const char* path, uint32_t heapCategory, uint32_t loadMode)
    : CFileMeshT<CMesh>(path, heapCategory, kStageMeshBuildArgument, nullptr, 0, loadMode, 1, 0, kStagePartMeshFlags,
                        nullptr) {
    UseStageBuildRules(*this);
    QueueStageMeshBuild(*this);
}

void SetMeshTextureFolder(const char* path) {
    char* folder = g_MeshDefaultTextureDirectory;
    const size_t capacity = sizeof g_MeshDefaultTextureDirectory;
    folder[0] = '\0';
    if (path == nullptr) return;
    const size_t n = std::strlen(path);
    const bool slash = n > 0 && path[n - 1] == '/';
    // The whole path and its '/' must fit: a cut folder would name another place.
    if (n + (slash ? 0 : 1) >= capacity) {
        vqd::debug_printf_utf8("stage: a mesh texture folder of %llu characters does not fit, left empty\n",
                               static_cast<unsigned long long>(n));
        return;
    }
    std::memcpy(folder, path, n);
    size_t end = n;
    if (!slash) folder[end++] = '/';
    folder[end] = '\0';
}

const char* MeshTextureFolder() { return g_MeshDefaultTextureDirectory; }

}  // namespace stage
