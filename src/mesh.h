// CMesh: the game's drawable object over one loaded engine model, and the model helpers of the meshes.
// A mesh draws ranges of the model's materials, or of its objects through a per-section callback, and sets
// up materials through its material hooks.
// Minimal for now: pass masks are not derived from shader names yet (every material and object is in every
// pass) and the shared skeleton table stays empty.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {
struct cgs_model;
struct cgs_model_part;
struct cgs_model_mesh;
}  // namespace vqd

class CMesh;
// A section callback of CMesh::DrawWithCallback and CMesh::DrawPart: (mesh, section); it records the draw.
using MeshSectionCallback = int32_t (*)(CMesh* mesh, const vqd::cgs_model_mesh* section);

constexpr uint32_t kSharedMeshCount = 88;

class CMesh {
public:
    // A mesh over a loaded model slot (the handle LoadModelFile gives); it takes its own reference.
    explicit CMesh(int32_t modelSlot);
    virtual ~CMesh();
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    // Material hooks, run on the drawing thread before, during and after a material's sections.
    virtual void OnMaterialBegin(const vqd::cgs_model_part* material);
    virtual void OnMaterialSet(const vqd::cgs_model_part* material);
    virtual void OnMaterialTexture(const vqd::cgs_model_part* material);
    // Draws the sections of the materials [first, end) that are in a pass of passMask; depthMode's low four
    // bits become the layer.
    virtual void Draw(uint32_t passMask, int32_t depthMode, int32_t blendMode, const float (*matrices)[16],
                      uint32_t first, uint32_t end);
    // Sets up the matrices of each section of the objects [first, end) in a pass of passMask and calls the
    // callback for it instead of drawing.
    virtual void DrawWithCallback(MeshSectionCallback callback, uint32_t passMask, int32_t depthMode, int32_t blendMode,
                                  const float (*matrices)[16], uint32_t first, uint32_t end);
    // The same for one object; the last callback's result (0 when none ran).
    virtual int32_t DrawPart(MeshSectionCallback callback, uint32_t passMask, int32_t depthMode, int32_t blendMode,
                             const float (*matrices)[16], uint32_t object);

    uint32_t MaterialCount() const;
    uint32_t ObjectCount() const;
    // The material of a section, or null.
    const vqd::cgs_model_part* SectionMaterial(const vqd::cgs_model_mesh* section) const;
    // The sections of object j (the mesh list in the model's user data), each index checked against the
    // model: the number written to out (at most capacity).
    uint32_t ObjectSections(uint32_t object, uint16_t* out, uint32_t capacity) const;
    // Uploads the section's bone palette from matrices, or sets its node's world matrix; false when the
    // section names a matrix outside the model's nodes.
    bool SetSectionMatrices(const vqd::cgs_model_mesh* section, const float (*matrices)[16]) const;
    // Records the section's indexed draw.
    void DrawSection(const vqd::cgs_model_mesh* section) const;

    vqd::cgs_model* model = nullptr;
    uint32_t passMaskUnion = 0;
    uint16_t* objectMasks = nullptr;    // one pass mask per model object
    uint16_t* materialMasks = nullptr;  // one pass mask per model material
    void* maskBlock = nullptr;          // holds materialMasks, then objectMasks
    int32_t partIdBase = 0;

private:
    void BuildPassMasks();
};

// Builds a model from a model-file image held in memory (size bytes); the caller frees the image. The model
// slot (with the loader's hold on it), or -1.
int32_t LoadModelFile(const void* image, size_t size, const char* name, uint32_t flagsLow, int32_t unused,
                      uint32_t flagsHigh);
// Drops the loader's hold on a model slot.
void ReleaseModelSlotRef(int32_t slot);
// The shared skeleton mesh of that index (0-87), null for -1 or an empty entry.
CMesh* GetSharedMesh(int32_t index);
// After the bone archive: the table of the shared skeleton meshes.
void BuildBoneTable();
