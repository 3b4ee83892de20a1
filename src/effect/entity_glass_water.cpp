/*
 * Routes every liquid operation on an entity to the holder kept in its module, which is looked up
 * by name on each call. Attaching has to come first: without a holder the setters do nothing and
 * the level reads 0. The module owns the holder, so removing the module deletes both.
 */
#include "src/effect/entity_glass_water.h"

#include <cstring>

#include "src/effect/effect_glass_water.h"
#include "src/reactive_object/kind_key.h"
#include "src/wanderer/random15.h"

namespace {
namespace entity_glass_water {

struct GlassKeys {
    uint8_t keys[3][16];
    GlassKeys() {
        MakeUpperNameKey16("ACQEB7008", keys[0]);
        MakeUpperNameKey16("ACQEV0206", keys[1]);
        MakeUpperNameKey16("ACQEB0021", keys[2]);
    }
};

float U() { return float(Random15()) / 32767.0f; }

}  // namespace entity_glass_water
}  // namespace

EntityGlassWater::~EntityGlassWater() {
    delete holder;
    holder = nullptr;
}

bool IsGlassWaterModel(const uint8_t key[16]) {
    // Built on the first call, even one with a null key, and reused afterwards.
    static const entity_glass_water::GlassKeys glasses;
    if (key == nullptr) return false;
    for (const auto& k : glasses.keys)
        if (std::memcmp(k, key, 16) == 0) return true;
    return false;
}

EntityGlassWater* FindEntityGlassWater(Entity* entity) {
    return FindEntityModule<EntityGlassWater>(entity, kEntityGlassWaterName);
}

bool AttachEntityGlassWater(Entity* entity, int32_t kind) {
    EntityGlassWater* m = EnsureEntityModule<EntityGlassWater>(entity, kEntityGlassWaterName);
    if (m == nullptr) return false;
    delete m->holder;
    // Cleared because the module's destructor deletes the holder too: if creation fails below, a
    // stale pointer would be deleted twice.
    m->holder = nullptr;
    GlassWaterParam param;
    GetGlassWaterParam(&param, kind);
    m->holder = EffectGlassWaterHolder::Create(entity, param);
    if (m->holder == nullptr) {
        RemoveEntityGlassWater(entity);
        return false;
    }
    return true;
}

bool AttachEntityGlassWaterDefault(Entity* entity) { return AttachEntityGlassWater(entity, 12); }

void SetEntityGlassWaterParam(Entity* entity, float level) {
    if (EntityGlassWater* m = FindEntityGlassWater(entity); m != nullptr && m->holder != nullptr)
        m->holder->SetLevel(level);
}

float GetEntityGlassWaterParam(Entity* entity) {
    EntityGlassWater* m = FindEntityGlassWater(entity);
    // 0 is also the answer without a module or holder, so it does not prove that a liquid exists.
    return m != nullptr && m->holder != nullptr ? m->holder->GetLevel() : 0.0f;
}

void SetEntityGlassWaterRandomColor(Entity* entity) {
    EntityGlassWater* m = FindEntityGlassWater(entity);
    if (m == nullptr || m->holder == nullptr) return;
    using entity_glass_water::U;
    const float u1 = U(), u2 = U(), u3 = U();
    // Each channel scales the one before it, so red >= green >= blue. Draws of 0 give 0.8, 0.56,
    // 0.392; draws of 1 give white.
    const float red = 0.8f + 0.2f * u1;
    const float green = red * (0.7f + 0.3f * u2);
    const float blue = green * (0.7f + 0.3f * u3);
    m->holder->SetColor(red, green, blue);
}

void SetEntityGlassWaterHold(Entity* entity, int32_t on) {
    if (EntityGlassWater* m = FindEntityGlassWater(entity); m != nullptr && m->holder != nullptr)
        m->holder->SetKeepLevel(on);
}

void RemoveEntityGlassWater(Entity* entity) { RemoveEntityModule(entity, kEntityGlassWaterName); }
