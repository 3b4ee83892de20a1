// The light-animation action (id 128): makes animated light entities from point-light descriptions and
// light-animation data; each entity registers its own point-light record with the light manager.
// Minimal for now: an entity is only its registered record; nothing animates.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/light_manager/light_manager.h"

class CActionLightAnimation : public CActionBase {
public:
    static constexpr uint32_t kMaxEntities = 256;
    using CActionBase::CActionBase;
    ~CActionLightAnimation() override { RemoveAllAnimLights(); }

    // Makes an entity for the description; the id of its record, -1 when none was made.
    int32_t CreateAnimLight(const SLightPointDesc* desc, uint32_t flags, const void* /*data*/) {
        CActLightManager* lights = GetLightManager();
        if (lights == nullptr || m_count >= kMaxEntities) return -1;
        SLightPointDesc own = *desc;
        own.id = m_nextId++;
        own.animId = -1;
        own.animLink = nullptr;
        const int32_t id = lights->AddAnimLight(own);
        if (id == -1) return -1;
        m_ids[m_count++] = id;
        m_lastFlags = flags;
        return id;
    }
    void RemoveAnimLight(int32_t id) {
        for (uint32_t i = 0; i < m_count; ++i) {
            if (m_ids[i] != id) continue;
            if (CActLightManager* lights = GetLightManager()) lights->RemoveAnimLight(id);
            m_ids[i] = m_ids[--m_count];
            return;
        }
    }
    void RemoveAllAnimLights() {
        while (m_count > 0) RemoveAnimLight(m_ids[m_count - 1]);
    }
    uint32_t EntityCount() const { return m_count; }

    uint32_t m_lastFlags = 0;

private:
    int32_t m_ids[kMaxEntities] = {};
    uint32_t m_count = 0;
    int32_t m_nextId = 0x10000;
};
