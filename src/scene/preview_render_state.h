// The scene's render-state words a figure preview sets for one draw: the material parameter word (the
// normal, fought and hidden-fighter values), four lighting terms, and a material id in the high 16 bits of
// every mesh entry of the figure's models (the low 16 bits keep the mesh's attribute). The preview sets
// them around its draw and puts them back after.
#pragma once

#include <cstdint>
#include <vector>

namespace vqd {
struct cgs_model;
}

struct PreviewRenderState {
    static constexpr uint32_t kMaterialNormal = 0;
    static constexpr uint32_t kMaterialFought = 1;
    static constexpr uint32_t kMaterialHidden = 2;
    // The mesh material id of the hidden-fighter look (0: a mesh's own material).
    static constexpr uint16_t kMeshHidden = 1;

    uint32_t materialWord = kMaterialNormal;
    float lighting[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// The one state the scene reads while it draws.
PreviewRenderState& GetPreviewRenderState();

// Mesh material ids given for one draw: every model applied keeps its old mesh entries, which Restore
// (or the destructor) writes back, the last model first.
class PreviewMeshMaterials {
public:
    PreviewMeshMaterials() = default;
    ~PreviewMeshMaterials() { Restore(); }
    PreviewMeshMaterials(const PreviewMeshMaterials&) = delete;
    PreviewMeshMaterials& operator=(const PreviewMeshMaterials&) = delete;

    // The id goes into the high 16 bits of each of the model's mesh entries; a model applied twice keeps
    // its first saved entries. Nothing for a null model.
    void Apply(vqd::cgs_model* model, uint16_t id);
    void Restore();
    uint32_t AppliedModels() const { return uint32_t(m_saved.size()); }

private:
    struct Saved {
        vqd::cgs_model* model;
        std::vector<uint32_t> values;
    };
    std::vector<Saved> m_saved;
};
