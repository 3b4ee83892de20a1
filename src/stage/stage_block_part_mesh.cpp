#include "src/stage/stage_block_part_mesh.h"

#include "engine/model/model_instance.h"
#include "src/mesh.h"
#include "src/stage/stage_area.h"
#include "src/stage/stage_data_block.h"

namespace stage {

namespace {
namespace stage_block_part_mesh {

constexpr uint32_t kClassBit = 0x10000;
constexpr uint32_t kSectionsMax = 256;

// The section records of object `part` (their count), each index checked against the model.
uint32_t PartSections(const CMesh* mesh, uint32_t part, const vqd::cgs_model_mesh** out) {
    if (mesh == nullptr || mesh->model == nullptr || part >= mesh->ObjectCount()) return 0;
    uint16_t indices[kSectionsMax];
    const uint32_t n = mesh->ObjectSections(part, indices, kSectionsMax);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (indices[i] < mesh->model->mesh_count) out[kept++] = &mesh->model->meshes[indices[i]];
    return kept;
}

const vqd::cgs_model_part* PartMaterial(const CMesh* mesh, uint32_t part) {
    const vqd::cgs_model_mesh* sections[kSectionsMax];
    const uint32_t n = PartSections(mesh, part, sections);
    return n != 0 ? mesh->SectionMaterial(sections[0]) : nullptr;
}

}  // namespace stage_block_part_mesh
}  // namespace

uint32_t CStageBlockPartMesh::AttributeWord() const {
    if (mesh_ == nullptr || mesh_->materialMasks == nullptr) return 0;
    uint32_t word = stage_block_part_mesh::kClassBit;
    for (uint32_t m = 0; m < mesh_->MaterialCount(); ++m) word |= mesh_->materialMasks[m];
    return word;
}

uint32_t CStageBlockPartMesh::PartCount() const { return mesh_ != nullptr ? mesh_->ObjectCount() : 0; }

uint16_t CStageBlockPartMesh::PartMaterialAttribute(uint32_t part) const {
    if (mesh_ == nullptr || mesh_->objectMasks == nullptr || part >= mesh_->ObjectCount()) return 0;
    return mesh_->objectMasks[part];
}

void CStageBlockPartMesh::DrawPartItems(uint32_t part) {
    const vqd::cgs_model_mesh* sections[stage_block_part_mesh::kSectionsMax];
    const uint32_t n = stage_block_part_mesh::PartSections(mesh_, part, sections);
    for (uint32_t i = 0; i < n; ++i) mesh_->DrawSection(sections[i]);
}

void CStageBlockPartMesh::ApplyPartMaterial(uint32_t part) {
    if (const vqd::cgs_model_part* m = stage_block_part_mesh::PartMaterial(mesh_, part)) mesh_->OnMaterialBegin(m);
}

void CStageBlockPartMesh::ApplyPartTexture(uint32_t part) {
    if (const vqd::cgs_model_part* m = stage_block_part_mesh::PartMaterial(mesh_, part)) mesh_->OnMaterialTexture(m);
}

void CStageBlockPartMesh::OnMaterialSet(uint32_t part) {
    if (const vqd::cgs_model_part* m = stage_block_part_mesh::PartMaterial(mesh_, part)) mesh_->OnMaterialSet(m);
}

void CStageBlockPartMesh::GetBoundingBox(float centre[4], float halfExtents[4]) const {
    const vqd::cgs_model* model = mesh_ != nullptr ? mesh_->model : nullptr;
    for (int i = 0; i < 4; ++i) {
        centre[i] = model != nullptr && i < 3 ? model->bounds[0][i] : 0.0f;
        halfExtents[i] = model != nullptr && i < 3 ? model->bounds[1][i] : 0.0f;
    }
}

void CStageBlockPartMesh::DrawOpaqueQueueTranslucent() {
    if (mesh_ != nullptr) mesh_->DrawStagePart();
}

void CStageBlockPartMesh::DrawLuminanceQueueTranslucent() {
    if (mesh_ != nullptr) mesh_->DrawStagePartShadow();
}

vqd::cgs_model* CStageBlockPartMesh::Model() const { return mesh_ != nullptr ? mesh_->model : nullptr; }

IStagePartMesh* StageFindPartMesh(CActionStage*, uint16_t id, CStageArea* area) {
    if (area == nullptr) return nullptr;
    for (const auto& block : area->blocks) {
        CStageData* data = block ? block->AsStageData() : nullptr;
        if (data == nullptr) continue;
        if (IStagePartMesh* mesh = data->PartMeshById(id)) return mesh;
    }
    return nullptr;
}

}  // namespace stage
