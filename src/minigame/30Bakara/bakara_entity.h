// The entity part every drawn baccarat table object carries: its stage mesh's geometry, with the two
// switches the objects use, shown and shadow.
// Minimal for now: the geometry is made (its mesh looked up) while an action manager runs; the render nodes
// come with the entity.
#pragma once

#include <cstdint>

#include "src/action/action_manager.h"
#include "src/entity/entity.h"
#include "src/minigame/30Bakara/bakara_geometry.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_bakara {

class CBakaraEntity : public Entity {
public:
    explicit CBakaraEntity(uint16_t meshId) {
        if (g_pActionManager == nullptr) return;
        geometry = new CStagePartsBakaraGeometry(FindStagePartMesh(meshId));
        AttachStagePartGeometry(this, geometry);
    }
    ~CBakaraEntity() override {
        DestroyGeometries();
        geometry = nullptr;
    }

    int32_t ForwardToFirstModule() override { return geometry != nullptr ? geometry->IsVisible(0) : 0; }
    virtual void SetShown(int32_t flag) {
        if (geometry != nullptr) geometry->visible = flag;
    }
    virtual void SetShadow(int32_t flag) {
        if (geometry != nullptr) geometry->shadow = flag;
    }
    virtual int32_t GetShadow() { return geometry != nullptr ? geometry->shadow : 0; }

    CStagePartsBakaraGeometry* geometry = nullptr;
};

}  // namespace mng_bakara
