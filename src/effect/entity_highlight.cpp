/*
 * Turns highlight requests into calls on the holder inside the entity's module. Setting a
 * highlight creates the module on demand, while releasing and hiding only look it up and do
 * nothing when it is absent. The by-id function builds its own request and target, then takes the
 * same path.
 */
#include "src/effect/entity_highlight.h"


#include "src/entity/entity.h"
#include "src/human.h"

EntityHighlight* FindEntityHighlight(Entity* entity) {
    if (entity == nullptr) return nullptr;
    return dynamic_cast<EntityHighlight*>(entity->FindModuleByName(kEntityHighlightModuleName));
}

bool SetEntityHighlight(Entity* entity, const HighlightRequest& request, const HighlightTarget& target) {
    if (entity == nullptr) return false;
    EntityHighlight* module = EnsureEntityModule<EntityHighlight>(entity, kEntityHighlightModuleName);
    if (module == nullptr) return false;
    module->m_preset = request.presetIndex;
    module->holder.SetRequest(request, target);
    return true;
}

bool SetEntityHighlight(Entity* entity, const HighlightRequest& request) {
    HighlightTarget target;
    // A null entity casts to null as well, and the overload called below then returns false.
    target.human = dynamic_cast<Human*>(entity);
    if (target.human == nullptr) target.object = entity;
    return SetEntityHighlight(entity, request, target);
}

void SetEntityHighlightMode(Entity* entity, int32_t linger) {
    if (EntityHighlight* module = FindEntityHighlight(entity)) {
        module->m_mode = linger;
        module->holder.Release(linger);
    }
}

void SetEntityHighlightsVisible(Entity* entity, int32_t visible) {
    if (EntityHighlight* module = FindEntityHighlight(entity)) module->holder.SetVisible(visible);
}

void SetEntityHighlightById(Entity* entity, int32_t groupId, const vqd::cgs_model* model) {
    if (entity == nullptr) return;
    if (groupId == kHighlightNewGroup) {
        SetEntityHighlightMode(entity, 0);
        return;
    }
    HighlightRequest request;
    InitHighlightRequest(&request);
    HighlightTarget target;
    ClearHighlightList(&target);
    if (Human* human = dynamic_cast<Human*>(entity)) {
        request.groupId = groupId;
        target.human = human;
        // Humans return here without a release; the linger of one frame below is for objects only.
        SetEntityHighlight(entity, request, target);
        return;
    }
    // Without a model nothing changes: a highlight already running is not released either.
    if (model == nullptr) return;
    if (groupId == 2) {
        SetHighlightPreset(&request, 0);
    } else {
        SetHighlightPreset(&request, 1);
        // Written after the preset call so that the preset cannot replace the caller's id.
        request.groupId = groupId;
    }
    target.object = entity;
    target.model = model;
    if (SetEntityHighlight(entity, request, target)) SetEntityHighlightMode(entity, 1);
}
