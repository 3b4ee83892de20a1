// The stage action (id 7) and the stage-draw action (id 8). Minimal for now: no stage is loaded.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t ST_HAZURO = 0;

class CActionStage : public CActionBase {
public:
    using CActionBase::CActionBase;
    int32_t GetStageId() const { return m_stageId; }
    // The hook after a point-light bank switch: refreshes the light references of the stage parts of
    // three stages. Minimal for now: only counted.
    void RefreshStageLights() { ++m_lightRefreshes; }
    int32_t m_stageId = -1;
    uint32_t m_lightRefreshes = 0;

    // Texture slot n of every stage mesh uses the texture until reset. Minimal for now: there are no stage
    // meshes; the overrides are kept (-1: none) and counted.
    static constexpr int32_t kTextureOverrideSlots = 16;
    void SetMeshTextureOverride(int32_t slot, int32_t texture) {
        ++m_overrideSets;
        if (slot >= 0 && slot < kTextureOverrideSlots) m_textureOverrides[slot] = texture;
    }
    void ResetMeshTextureOverrides() {
        ++m_overrideResets;
        for (int32_t& t : m_textureOverrides) t = -1;
    }
    int32_t m_textureOverrides[kTextureOverrideSlots] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                        -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_overrideSets = 0;
    int32_t m_overrideResets = 0;
};

class CActionStageDraw : public CActionBase {
public:
    using CActionBase::CActionBase;
};

// True when the stage action exists and its current stage is ST_HAZURO.
inline bool IsDistrictStage() { return false; }
