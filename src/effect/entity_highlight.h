// Entity highlights: an outline around a character, held by the character's "EntityHighlight" module.
// A request is filled from a preset and handed to the module, which the first request creates.
// Minimal for now: the module keeps the preset of its request and its mode (0 off, 1 on); nothing is drawn.
#pragma once

#include <cstdint>

#include "src/effect/entity_module.h"
#include "src/entity/entity.h"

constexpr const char* kEntityHighlightModuleName = "EntityHighlight";

struct HighlightRequest {
    int32_t preset = 0;
};

class EntityHighlightModule : public EntityModule {
public:
    int32_t m_preset = 0;
    int32_t m_mode = 0;
    int32_t m_requests = 0;
};

inline EntityHighlightModule* FindEntityHighlight(Entity* entity) {
    if (entity == nullptr) return nullptr;
    return dynamic_cast<EntityHighlightModule*>(entity->FindModuleByName(kEntityHighlightModuleName));
}

// Fills a request from one of the presets.
inline void SetHighlightPreset(HighlightRequest* request, int32_t preset) {
    if (request != nullptr) request->preset = preset;
}

// Hands the request to the entity's module, creating the module first; true when the module exists.
inline bool SetEntityHighlight(Entity* entity, const HighlightRequest& request) {
    if (entity == nullptr) return false;
    EntityHighlightModule* module = FindEntityHighlight(entity);
    if (module == nullptr) {
        module = new EntityHighlightModule;
        uint8_t key[32];
        AttachEntityModule(entity, key, kEntityHighlightModuleName, module);
    }
    module->m_preset = request.preset;
    ++module->m_requests;
    return true;
}

// Sets the highlight mode (0 off, 1 on); the copy does nothing while the entity has no module either.
inline void SetEntityHighlightMode(Entity* entity, int32_t mode) {
    if (EntityHighlightModule* module = FindEntityHighlight(entity)) module->m_mode = mode;
}
inline void SetEntityHighlightModeCopy(Entity* entity, int32_t mode) { SetEntityHighlightMode(entity, mode); }
