#include "src/mesh.h"

#include "engine/model/model_instance.h"

namespace {
namespace mesh_ids {
// Each mesh takes the next 4,096-wide block of part ids.
int32_t g_next = INT32_MIN;
CMesh* g_shared[kSharedMeshCount] = {};
}  // namespace mesh_ids
}  // namespace

CMesh::CMesh(int32_t modelSlot) {
    model = modelSlot > 0 ? vqd::gs_model_from_handle(static_cast<uint32_t>(modelSlot)) : nullptr;
    if (model != nullptr) vqd::cgs_model_add_ref(model);
    partIdBase = mesh_ids::g_next;
    mesh_ids::g_next = static_cast<int32_t>(static_cast<uint32_t>(mesh_ids::g_next) + 4096u);
}

CMesh::~CMesh() {
    if (model != nullptr) vqd::cgs_model_release(model);
    model = nullptr;
}

int32_t LoadModelFile(const void* image, size_t size, const char*, uint32_t flagsLow, int32_t, uint32_t flagsHigh) {
    const uint32_t flags = flagsHigh << 28 | flagsLow | 0x102800u;
    vqd::cgs_model* model = vqd::cgs_model_create(image, size, "", flags);
    return model != nullptr ? static_cast<int32_t>(model->handle) : -1;
}

void ReleaseModelSlotRef(int32_t slot) {
    if (slot <= 0) return;
    if (vqd::cgs_model* model = vqd::gs_model_from_handle(static_cast<uint32_t>(slot))) vqd::cgs_model_release(model);
}

CMesh* GetSharedMesh(int32_t index) {
    return index >= 0 && uint32_t(index) < kSharedMeshCount ? mesh_ids::g_shared[index] : nullptr;
}

void BuildBoneTable() {}
