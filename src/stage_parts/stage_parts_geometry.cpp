/*
 * Supplies the action that stage-part render nodes register under and joins geometries to their
 * part, ignoring null arguments.
 */
#include "src/stage_parts/stage_parts_geometry.h"

#include "src/entity/entity_registry.h"

CActionBase* StagePartsNodeOwner() { return GetEntityRegistryAction(); }

void AttachStagePartGeometry(Entity* part, CStagePartsGeometry* g) {
    if (part == nullptr || g == nullptr) return;
    part->AddGeometry(g);
    if ((part->GetFlags() & kEntityFlagHidden) != 0) g->m_hidden = 1;
}
