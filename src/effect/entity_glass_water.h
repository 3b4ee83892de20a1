// The liquid of a held glass: the "EntityGlassWater" module of the held world object keeps its liquid
// holder. Gameplay code reaches the liquid only through these operations, by the module's name.
#pragma once

#include <cstdint>

#include "src/effect/entity_module.h"

class EffectGlassWaterHolder;

constexpr const char* kEntityGlassWaterName = "EntityGlassWater";

class EntityGlassWater : public EntityModule {
public:
    ~EntityGlassWater() override;
    EffectGlassWaterHolder* holder = nullptr;
    int32_t word = 0;
};

// True for the three glass models (16-byte world-object model keys).
bool IsGlassWaterModel(const uint8_t key[16]);
EntityGlassWater* FindEntityGlassWater(Entity* entity);
// Ensures the module and gives it a new holder with the default parameters of the kind (a holder it had is
// deleted first); false, with the module removed again, when the holder cannot be made.
bool AttachEntityGlassWater(Entity* entity, int32_t kind);
bool AttachEntityGlassWaterDefault(Entity* entity);
void SetEntityGlassWaterParam(Entity* entity, float level);
float GetEntityGlassWaterParam(Entity* entity);
// A random warm colour from the shared generator (three draws); nothing is drawn without the module.
void SetEntityGlassWaterRandomColor(Entity* entity);
void SetEntityGlassWaterHold(Entity* entity, int32_t on);
// Takes the module out of the entity and deletes it (with its holder and liquid); the object's release
// calls it.
void RemoveEntityGlassWater(Entity* entity);
