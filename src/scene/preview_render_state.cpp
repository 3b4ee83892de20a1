/*
 * Swaps mesh material ids for a draw, saving each model's whole mesh words first so Restore can
 * undo it.
 */
#include "src/scene/preview_render_state.h"

#include "engine/model/model_instance.h"

PreviewRenderState& GetPreviewRenderState() {
    static PreviewRenderState state;
    return state;
}

void PreviewMeshMaterials::Apply(vqd::cgs_model* model, uint16_t id) {
    if (model == nullptr || model->meshes == nullptr) return;
    bool saved = false;
    for (const Saved& s : m_saved) saved = saved || s.model == model;
    if (!saved) {
        Saved s{model, {}};
        s.values.reserve(model->mesh_count);
        for (uint32_t i = 0; i < model->mesh_count; ++i) s.values.push_back(model->meshes[i].value);
        m_saved.push_back(std::move(s));
    }
    // With id 1, 0x00050012 becomes 0x00010012.
    for (uint32_t i = 0; i < model->mesh_count; ++i)
        model->meshes[i].value = (model->meshes[i].value & 0xFFFFu) | uint32_t(id) << 16;
}

// Models are held by bare pointer, so each must still exist here.
void PreviewMeshMaterials::Restore() {
    for (auto s = m_saved.rbegin(); s != m_saved.rend(); ++s)
        for (uint32_t i = 0; i < s->values.size() && i < s->model->mesh_count; ++i) s->model->meshes[i].value = s->values[i];
    // Emptied so that the destructor, running after an explicit Restore, writes nothing.
    m_saved.clear();
}
