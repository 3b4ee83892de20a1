// CMesh: the game's drawable object over one loaded engine model, and the model helpers of the meshes.
// Minimal for now: a mesh holds one counted reference to its model and the masks the human mesh draw slots
// read; pass masks are not derived from shader names yet and the shared skeleton table stays empty.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {
struct cgs_model;
}

constexpr uint32_t kSharedMeshCount = 88;

class CMesh {
public:
    // A mesh over a loaded model slot (the handle LoadModelFile gives); it takes its own reference.
    explicit CMesh(int32_t modelSlot);
    virtual ~CMesh();
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    vqd::cgs_model* model = nullptr;
    uint32_t passMask = 0;
    int32_t partIdBase = 0;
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
