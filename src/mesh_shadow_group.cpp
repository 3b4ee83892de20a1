// The stage's shadow meshes as the shadow map sees them: one mesh is one group, each object of its model one
// caster. A group tests its objects as shadow casters when it prepares itself (a caster out of view still
// counts when its shadow can fall near the camera and in view), keeps only the casters in front of the depth
// limit the shadow map sets around the preparation, and draws single objects under the world matrix the
// shadow map set (stage shadow meshes are placed in world space).
#include <cstring>

#include "engine/model/model_instance.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/stage/stage_draw_nodes.h"

namespace {
namespace mesh_shadow_group {

constexpr uint32_t kObjectSectionLimit = 1024;
constexpr uint32_t kAllPasses = 0xFFFF;

CMesh* AsMesh(void* group) { return static_cast<CMesh*>(group); }

void Prepare(void* group) {
    CMesh* mesh = AsMesh(group);
    if (mesh == nullptr) return;
    mesh->casterDepthLimit = g_StageCasterDepthLimit;
    mesh->CullShadowCasterObjects(g_pLightManager != nullptr ? g_pLightManager->shadowDirection : nullptr);
}

void Update(void* group) {
    if (CMesh* mesh = AsMesh(group)) mesh->WaitCullJob();
}

uint32_t Count(void* group) {
    CMesh* mesh = AsMesh(group);
    return mesh != nullptr && mesh->model != nullptr ? mesh->ObjectCount() : 0;
}

void Bounds(void* group, uint32_t object, float* centre, float* half) {
    CMesh* mesh = AsMesh(group);
    if (mesh == nullptr || object >= Count(group) || mesh->model->volumes == nullptr) return;
    const vqd::cgs_model_volume& v = mesh->model->volumes[object];
    std::memcpy(centre, v.bounds[0], sizeof(float[4]));
    std::memcpy(half, v.bounds[1], sizeof(float[3]));
    half[3] = 0.0f;
}

uint32_t DrawFlag(void* group, uint32_t object) {
    CMesh* mesh = AsMesh(group);
    if (mesh == nullptr || object >= Count(group)) return 0;
    // Before the first culling every object counts as seen at depth 0.
    if (mesh->objectVisible != nullptr && mesh->objectVisible[object] == 0) return 0;
    const float depth = mesh->objectDepth != nullptr ? mesh->objectDepth[object] : 0.0f;
    return depth >= mesh->casterDepthLimit ? 1u : 0u;
}

// Draws the sections of one object whose class is in passMask, under the current world matrix, depth,
// stencil and shader state (the shadow map sets those), as the stage-part draws do: stage shadow meshes are
// rigid and placed in world space.
void DrawObject(CMesh* mesh, uint32_t object, uint32_t passMask) {
    if (mesh == nullptr || object >= Count(mesh) || mesh->objectMasks == nullptr) return;
    if ((mesh->objectMasks[object] & passMask) == 0) return;
    uint16_t sections[kObjectSectionLimit];
    const uint32_t n = mesh->ObjectSections(object, sections, kObjectSectionLimit);
    for (uint32_t i = 0; i < n; ++i) {
        const vqd::cgs_model_mesh* s = &mesh->model->meshes[sections[i]];
        if ((mesh->SectionPassMask(s) & passMask) != 0) mesh->DrawSection(s);
    }
}

// The shadow volumes pass its flag as the shader classes to draw (13: plain, M and A; the B class, whose
// sections are cut-outs, throws no volume).
void DrawMesh(void* group, uint32_t object, uint32_t flag) { DrawObject(AsMesh(group), object, flag); }
void DrawRigid(void* group, uint32_t object) { DrawObject(AsMesh(group), object, kAllPasses); }

}  // namespace mesh_shadow_group
}  // namespace

void MeshInstallStageShadowGroupOps() {
    using namespace mesh_shadow_group;
    g_StageShadowGroupOps = StageShadowGroupOps{&Prepare, &Prepare, &Update, &Count, &Bounds, &DrawFlag, &DrawMesh,
                                                &DrawRigid};
}
