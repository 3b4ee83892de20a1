/*
 * Collects the sections of a human mesh that take part in a pass into the caller's array.
 */
#include "engine/model/model_instance.h"
#include "src/mesh_human.h"

uint32_t WriteMeshPieces(CHumanMesh* mesh, HumanMeshPiece* out, uint32_t room, const float (*palette)[16],
                         uint64_t pass) {
    if (mesh == nullptr || mesh->model == nullptr || mesh->model->meshes == nullptr || mesh->meshParts == nullptr ||
        out == nullptr)
        return 0;
    const uint32_t total = mesh->SectionCount();
    uint32_t n = 0;
    for (uint32_t i = 0; i < total && n < room; ++i) {
        const vqd::cgs_model_mesh* s = &mesh->model->meshes[i];
        // All bits of pass must be set: for pass 3, flags 1 are skipped and flags 7 are kept.
        if ((mesh->meshParts[s->index] & pass) != pass) continue;
        out[n].mesh = mesh;
        out[n].section = s;
        out[n].palette = palette;
        ++n;
    }
    return n;
}
