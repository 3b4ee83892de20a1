/*
 * Presents a built CMesh to the stage parts, with a mesh object as the part and its sections as
 * the draw items. Part calls go through PartSections, which turns a part index into checked
 * section pointers; the first of these also supplies the part's material. For a posed copy, a
 * caller finds nodes by name or tree link, lets CalcNodeMatrices fill a palette and passes that
 * palette to the posed draw calls. StageFindPartMesh is the way in from a part record: it searches
 * an area's blocks for the view with the wanted id.
 */
#include "src/stage/stage_block_part_mesh.h"

#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/name_table.h"
#include "engine/model/material_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "src/mesh.h"
#include "src/stage/stage_area.h"
#include "src/stage/stage_data_block.h"

namespace stage {

namespace {
namespace stage_block_part_mesh {

constexpr uint32_t kClassBit = 0x10000;
// PartSections gets no array size from its caller, so every array passed to it must have room for
// this many pointers.
constexpr uint32_t kSectionsMax = 256;

// The section records of object `part` (their count), each index checked against the model.
uint32_t PartSections(const CMesh* mesh, uint32_t part, const vqd::cgs_model_mesh** out) {
    if (mesh == nullptr || mesh->model == nullptr || part >= mesh->ObjectCount()) return 0;
    uint16_t indices[kSectionsMax];
    const uint32_t n = mesh->ObjectSections(part, indices, kSectionsMax);
    uint32_t kept = 0;
    // Indices outside the model are dropped and the rest close up in order: with 20 meshes,
    // indices 5, 900, 7 give sections 5 and 7 and a count of 2.
    for (uint32_t i = 0; i < n; ++i)
        if (indices[i] < mesh->model->mesh_count) out[kept++] = &mesh->model->meshes[indices[i]];
    return kept;
}

// The first valid section speaks for the whole part; a part without one has no material, and the
// result is null.
const vqd::cgs_model_part* PartMaterial(const CMesh* mesh, uint32_t part) {
    const vqd::cgs_model_mesh* sections[kSectionsMax];
    const uint32_t n = PartSections(mesh, part, sections);
    return n != 0 ? mesh->SectionMaterial(sections[0]) : nullptr;
}

// Nesting the node walk allows (push flags of the model's bones); a deeper push is refused like the
// engine's own stack refuses it.
constexpr uint32_t kWalkDepth = 64;

// A matrix stack over the caller's own storage.
class LocalStack : public vqd::cmm_matrix_stack {
public:
    // Starts with one matrix in use but does not write it: the caller must load a matrix or the
    // identity before the first transform.
    explicit LocalStack(float (*storage)[16]) {
        base = top = storage[0];
        depth = 1;
        capacity = kWalkDepth;
    }
};

const StagePartNodePose* PoseOf(const StagePartNodePose* poses, uint32_t count, uint32_t node) {
    if (poses == nullptr) return nullptr;
    // The last pose given for a node wins.
    const StagePartNodePose* found = nullptr;
    for (uint32_t i = 0; i < count; ++i)
        if (poses[i].node == node) found = &poses[i];
    return found;
}

}  // namespace stage_block_part_mesh
}  // namespace

// Copies the part names once, so PartName later answers without touching the model. The mesh
// itself is only pointed to and must outlive this view.
CStageBlockPartMesh::CStageBlockPartMesh(CMesh* mesh) : mesh_(mesh) {
    const vqd::cgs_model* model = mesh_ != nullptr ? mesh_->model : nullptr;
    const uint32_t parts = PartCount();
    partNames_.resize(parts);
    for (uint32_t p = 0; p < parts; ++p) {
        std::array<char, 31>& name = partNames_[p];
        // The copy below fills at most 30 of the 31 bytes, so this zero fill also ends a
        // full-length name. A part whose node has no name keeps the empty string.
        name.fill('\0');
        const uint16_t node = model->volumes[p].node;
        if (model->node_names == nullptr || model->node_names->names == nullptr || node >= model->node_names->count)
            continue;
        // A name key holds up to 30 characters after its two checksum bytes, padded with zeros.
        std::memcpy(name.data(), model->node_names->names[node].bytes + 2, 30);
    }
}

uint32_t CStageBlockPartMesh::AttributeWord() const {
    if (mesh_ == nullptr || mesh_->materialMasks == nullptr) return 0;
    // A mesh with masks but no materials still reports the class bit, while one without masks
    // reports 0. Material masks 0x0001 and 0x0100 give 0x10101.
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
    MeshApplyNodeMaterial(mesh_, stage_block_part_mesh::PartMaterial(mesh_, part));
}

void CStageBlockPartMesh::ApplyPartTexture(uint32_t part) {
    MeshApplyNodeTexture(mesh_, stage_block_part_mesh::PartMaterial(mesh_, part));
}

int32_t CStageBlockPartMesh::PartTexture(uint32_t part) const {
    const vqd::cgs_model_part* m = stage_block_part_mesh::PartMaterial(mesh_, part);
    // A part without a material reports 0 as its texture.
    return m != nullptr && mesh_ != nullptr ? int32_t(vqd::gs_material_model_texture(mesh_->model, m)) : 0;
}

void CStageBlockPartMesh::OnMaterialSet(uint32_t part) {
    // A material is found only through a non-null mesh, so this one test also covers mesh_.
    if (const vqd::cgs_model_part* m = stage_block_part_mesh::PartMaterial(mesh_, part)) mesh_->OnMaterialSet(m);
}

// The fourth components are set to 0: bounds[0][3] holds the sphere's radius, which BoundingRadius
// returns, and is no part of the centre.
void CStageBlockPartMesh::GetBoundingBox(float centre[4], float halfExtents[4]) const {
    const vqd::cgs_model* model = mesh_ != nullptr ? mesh_->model : nullptr;
    for (int i = 0; i < 4; ++i) {
        centre[i] = model != nullptr && i < 3 ? model->bounds[0][i] : 0.0f;
        halfExtents[i] = model != nullptr && i < 3 ? model->bounds[1][i] : 0.0f;
    }
}

float CStageBlockPartMesh::BoundingRadius() const {
    const vqd::cgs_model* model = mesh_ != nullptr ? mesh_->model : nullptr;
    return model != nullptr ? model->bounds[0][3] : 0.0f;
}

void CStageBlockPartMesh::DrawOpaqueQueueTranslucent() {
    if (mesh_ != nullptr) mesh_->DrawStagePart();
}

void CStageBlockPartMesh::DrawLuminanceQueueTranslucent() {
    if (mesh_ != nullptr) mesh_->DrawStagePartShadow();
}

vqd::cgs_model* CStageBlockPartMesh::Model() const { return mesh_ != nullptr ? mesh_->model : nullptr; }

// Also 0 when the model has no node array, so the methods that check an index against this count
// can then read the nodes without null tests of their own.
uint32_t CStageBlockPartMesh::NodeCount() const {
    const vqd::cgs_model* model = Model();
    return model != nullptr && model->nodes != nullptr ? model->node_count : 0;
}

int32_t CStageBlockPartMesh::FindNode(const char* name) const {
    const vqd::cgs_model* model = Model();
    if (model == nullptr || model->node_names == nullptr || name == nullptr) return -1;
    const int32_t i = vqd::cgs_name_table_find(model->node_names, vqd::gs_make_name_key(name));
    // The name table may list more names than the model has nodes; a match beyond the last node
    // counts as not found.
    return i >= 0 && uint32_t(i) < NodeCount() ? i : -1;
}

uint16_t CStageBlockPartMesh::NodeFirstChild(uint32_t node) const {
    if (node >= NodeCount()) return kNone;
    const uint16_t child = Model()->nodes[node].first_child;
    // Any link outside the node array, whatever value marks its end, comes back as kNone, so
    // callers have a single end value to test.
    return child < NodeCount() ? child : kNone;
}

uint16_t CStageBlockPartMesh::NodeNextSibling(uint32_t node) const {
    if (node >= NodeCount()) return kNone;
    const uint16_t next = Model()->nodes[node].next_sibling;
    return next < NodeCount() ? next : kNone;
}

uint16_t CStageBlockPartMesh::NodeObject(uint32_t node) const {
    const uint32_t objects = PartCount();
    // The first object on the node wins. Stopping below kNone keeps a real object index from being
    // mistaken for the "none" answer.
    for (uint32_t o = 0; o < objects && o < kNone; ++o)
        if (Model()->volumes[o].node == node) return uint16_t(o);
    return kNone;
}

uint16_t CStageBlockPartMesh::ObjectPart(uint32_t object) const {
    return object < PartCount() && object < kNone ? uint16_t(object) : kNone;
}

void CStageBlockPartMesh::ObjectHalfExtents(uint32_t object, float out[4]) const {
    for (int i = 0; i < 4; ++i)
        out[i] = object < PartCount() && i < 3 ? Model()->volumes[object].bounds[1][i] : 0.0f;
}

// Nodes are visited in index order, and the push and pop flags alone carry the tree; the child and
// sibling links are not read. When the result goes to DrawPartItemsWithNodes, `out` must hold
// NodeCount() matrices, since that call assumes a whole palette.
void CStageBlockPartMesh::CalcNodeMatrices(const float top[4][4], const StagePartNodePose* poses, uint32_t poseCount,
                                           float (*out)[4][4]) const {
    using namespace stage_block_part_mesh;
    const vqd::cgs_model* model = Model();
    const uint32_t n = NodeCount();
    if (model == nullptr || out == nullptr || n == 0) return;
    float storage[kWalkDepth + 1][16];
    LocalStack stack(storage);
    if (top != nullptr)
        stack.load(&top[0][0]);
    else
        stack.load_identity();
    // The world matrices of the walk: storage of the calling thread, grown to the largest node count it has
    // met and reused (copies of one mesh may be posed on several threads at once).
    thread_local std::vector<float> world;
    // Only ever grows. The row pointer is taken after this because growing may move the storage.
    if (world.size() < size_t(n) * 16) world.resize(size_t(n) * 16);
    auto* worldRows = reinterpret_cast<float(*)[16]>(world.data());
    for (uint32_t i = 0; i < n; ++i) {
        // Nodes past the end of the bone flags neither push nor pop.
        const uint8_t flags = model->bone_flags != nullptr && i < model->bone_count ? model->bone_flags[i] : 0;
        // Flag 1 saves the parent's matrix before this node changes the top, and flag 2 below
        // restores it for what follows. If node 1 has both flags, node 2 starts again from node
        // 0's matrix.
        if (flags & 1) stack.push();
        const vqd::cgs_model_node& node = model->nodes[i];
        const StagePartNodePose* pose = PoseOf(poses, poseCount, i);
        // Position and rotation fall back to the rest values separately, so a pose that only turns
        // a node leaves it at its rest position.
        const float* position = pose != nullptr && pose->hasPosition != 0 ? pose->position : node.vectors[0];
        const float* rotation = pose != nullptr && pose->hasRotation != 0 ? pose->rotation : node.vectors[1];
        stack.translate(position[0], position[1], position[2]);
        stack.rotate_quat(rotation);
        // The matrix must be saved before the pop, which would bring back the parent's.
        std::memcpy(worldRows[i], stack.top, sizeof worldRows[i]);
        if (flags & 2) stack.pop();
    }
    vqd::gs_model_calc_node_matrices(model, reinterpret_cast<float(*)[16]>(&out[0][0][0]), worldRows);
}

void CStageBlockPartMesh::DrawPartItemsWithNodes(uint32_t part, const float (*nodes)[4][4]) {
    if (nodes == nullptr) return;
    DrawPartItemsPosed(part, reinterpret_cast<const float(*)[16]>(&nodes[0][0][0]), NodeCount());
}

void CStageBlockPartMesh::DrawPartItemsPosed(uint32_t part, const float (*palette)[16], uint32_t paletteCount) {
    if (palette == nullptr || mesh_ == nullptr) return;
    const vqd::cgs_model_mesh* sections[stage_block_part_mesh::kSectionsMax];
    const uint32_t n = stage_block_part_mesh::PartSections(mesh_, part, sections);
    const bool wholePalette = paletteCount >= NodeCount();
    for (uint32_t i = 0; i < n; ++i) {
        // With 10 nodes and a palette of 4, an item on node 3 without a bone remap is drawn; one
        // on node 4, or any item with a remap, is skipped.
        const vqd::cgs_model_mesh* s = sections[i];
        // A shorter palette serves only items that take their own node's matrix from inside it.
        if (!wholePalette && (s->bone_remap != nullptr || s->node >= paletteCount)) continue;
        // An item whose matrices cannot be set is left out rather than drawn with those of an
        // earlier item.
        if (mesh_->SetSectionMatrices(s, palette)) mesh_->DrawSection(s);
    }
}

const char* CStageBlockPartMesh::PartName(uint32_t part) const {
    return part < partNames_.size() ? partNames_[part].data() : "";
}

// A block makes its part meshes during set-up, so one not yet set up finds nothing. The result
// belongs to the block and ends when the block releases its files, so callers must not keep it
// longer.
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
