// Entity highlights: an outline or glow around a character or object, held by the entity's
// "EntityHighlight" module. A request (group id and look) is handed to the module, which the first request
// creates; the module's holder keeps the current highlight and the ones still fading out.
#pragma once

#include <cstdint>

#include "src/effect/effect_highlight.h"
#include "src/effect/entity_module.h"

class Entity;

constexpr const char* kEntityHighlightModuleName = "EntityHighlight";

class EntityHighlight : public EntityModule {
public:
    HighlightHolder holder;
    // The table entry of the last request (-1 for the default look) and the last linger given, for the
    // callers that read back what they asked for.
    int32_t m_preset = -1;
    int32_t m_mode = 0;
};
using EntityHighlightModule = EntityHighlight;

EntityHighlight* FindEntityHighlight(Entity* entity);

// Ensures the module and hands request and target to its holder: the same id only keeps the current
// highlight held for this frame; another starts a new highlight while the previous one fades. True whenever
// the module exists afterwards.
bool SetEntityHighlight(Entity* entity, const HighlightRequest& request, const HighlightTarget& target);
// The entity itself as the target: a human, else a world object with its model (when it has one).
bool SetEntityHighlight(Entity* entity, const HighlightRequest& request);
// Releases the current highlight when it is still held: it stays `linger` frames, then fades out.
void SetEntityHighlightMode(Entity* entity, int32_t linger);
inline void SetEntityHighlightModeCopy(Entity* entity, int32_t linger) { SetEntityHighlightMode(entity, linger); }
void SetEntityHighlightsVisible(Entity* entity, int32_t visible);
// The entity's highlight by group id: the new-group id switches it off (released at once); any other id
// highlights a human with the default look under that id, and a world object with a model with preset 1
// under that id (preset 0 and a group of its own for id 2), released again at once with a linger of one
// frame so that it stays only while the caller repeats the request every frame.
void SetEntityHighlightById(Entity* entity, int32_t groupId, const vqd::cgs_model* model = nullptr);
