/*
 * Gives a table object its stage mesh as a geometry, plus seven render nodes, each bound to one
 * method of that geometry. The constructor does the whole set-up; afterwards SetShown and
 * SetShadow only change flags on the geometry. When no geometry could be made, the switches do
 * nothing and the flags read as 0.
 */
#include "src/minigame/30Bakara/bakara_entity.h"

#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_bakara {

namespace {


// A render node over the table object's geometry, drawing one of its operations in the passes of the mask.
template <uint32_t PassMask, void (CStagePartsBakaraGeometry::*Op)()>
class CBakaraRender final : public render {
public:
    explicit CBakaraRender(geometry* g) : render(g) {}
    void Register() override { Setup(StagePartsNodeOwner(), m_geometry, PassMask, 1); }
    void DrawBody() override {
        if (auto* g = static_cast<CStagePartsBakaraGeometry*>(m_geometry)) (g->*Op)();
    }
};

// Binds to the last geometry in the entity's list, so the geometry must be attached before the
// nodes. DrawBody's cast relies on it being a CStagePartsBakaraGeometry.
template <class R>
void AttachBakaraRender(Entity* e) {
    otl::ilist_node<geometry>* tail = e->Geometries().last();
    R* node = new R(tail != nullptr ? tail->element : nullptr);
    e->AddRenderer(node);
    node->Register();
}

}  // namespace

CBakaraEntity::CBakaraEntity(uint16_t meshId) {
    if (g_pActionManager == nullptr) return;
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    // The stage holds the meshes: without it there is nothing to draw and no geometry.
    if (stage == nullptr) return;
    IStagePartMesh* mesh = FindStageMeshById(stage, meshId, stage != nullptr ? stage->streaming.currentArea : nullptr);
    geometry = new CStagePartsBakaraGeometry(mesh);
    AttachStagePartGeometry(this, geometry);
    // Without a mesh the geometry stays and its flags still work, but no node is added to draw it.
    if (mesh == nullptr) return;
    AttachBakaraRender<CBakaraRender<0x400, &CStagePartsBakaraGeometry::DrawLit>>(this);
    AttachBakaraRender<CBakaraRender<0x1000, &CStagePartsBakaraGeometry::DrawBlended>>(this);
    AttachBakaraRender<CBakaraRender<0x2000, &CStagePartsBakaraGeometry::DrawGlare>>(this);
    AttachBakaraRender<CBakaraRender<0x10, &CStagePartsBakaraGeometry::DrawOpaque>>(this);
    AttachBakaraRender<CBakaraRender<0x20, &CStagePartsBakaraGeometry::DrawSortLuminance>>(this);
    AttachBakaraRender<CBakaraRender<0x2, &CStagePartsBakaraGeometry::AddShadowCaster>>(this);
    AttachBakaraRender<CBakaraRender<0x4, &CStagePartsBakaraGeometry::DrawMasked>>(this);
}

CBakaraEntity::~CBakaraEntity() {
    // The renderers go first because they point at the geometry. The geometry is destroyed through
    // the entity, so the member is only nulled, not deleted.
    DestroyRenderers();
    DestroyGeometries();
    geometry = nullptr;
}

int32_t CBakaraEntity::ForwardToModule() { return geometry != nullptr ? geometry->IsVisible(0) : 0; }

void CBakaraEntity::SetShown(int32_t flag) {
    if (geometry != nullptr) geometry->visible = flag;
}

// With the flag at 0 the AddShadowCaster and DrawMasked nodes stay attached, but their methods
// return at once.
void CBakaraEntity::SetShadow(int32_t flag) {
    if (geometry != nullptr) geometry->shadow = flag;
}

int32_t CBakaraEntity::GetShadow() { return geometry != nullptr ? geometry->shadow : 0; }

}  // namespace mng_bakara
