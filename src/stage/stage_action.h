// The stage action (id 7) and the stage-draw action (id 8). Minimal for now: no stage is loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/action/action_base.h"
#include "src/stage/stage_wind.h"

constexpr int32_t ST_HAZURO = 0;

class CActionStage : public CActionBase {
public:
    int32_t GetStageId() const { return m_stageId; }
    // The hook after a point-light bank switch: refreshes the light references of the stage parts of
    // three stages. Minimal for now: only counted.
    void RefreshStageLights() { ++m_lightRefreshes; }
    // The current area's entry of the loaded area table (records of m_areaRecordSize bytes), or null.
    const uint8_t* GetCurrentAreaEntry() const {
        if (m_areaTable == nullptr || m_currentArea < 0 || uint32_t(m_currentArea) >= m_areaCount) return nullptr;
        return m_areaTable + size_t(m_currentArea) * m_areaRecordSize;
    }
    int32_t m_stageId = -1;
    // Per stage id, the scenario-state flag group of the stage's named flags and of its range flags;
    // 0xFFFF = none (0 is a real group). Filled by the scenario state.
    static constexpr uint16_t kNoFlagGroup = 0xFFFF;
    uint16_t m_sceneFlagGroup[152] = {};
    uint16_t m_rangeFlagGroup[152] = {};
    void ClearFlagGroups() {
        for (uint16_t& g : m_sceneFlagGroup) g = kNoFlagGroup;
        for (uint16_t& g : m_rangeFlagGroup) g = kNoFlagGroup;
    }
    CActionStage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CActionBase(id, priority, heapCategory, parentId) {
        ClearFlagGroups();
    }
    // The stage wind, or null when the stage has none.
    CStageWind::CWindPower* m_wind = nullptr;
    // The name of the current area record. Minimal for now: a name tests set ("" without areas).
    const char* GetCurrentAreaName() const { return m_currentAreaName; }
    char m_currentAreaName[32] = {};
    uint32_t m_lightRefreshes = 0;
    const uint8_t* m_areaTable = nullptr;
    uint32_t m_areaRecordSize = 0;
    uint32_t m_areaCount = 0;
    int32_t m_currentArea = -1;
    // The area id of the stage's current place (0 the city district, 140 the second district). Minimal for
    // now: the value tests set.
    int32_t GetAreaId() const { return m_areaId; }
    int32_t m_areaId = 0;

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

    // The stage's collision handle, against which direct ground and foot probes run (-1: none loaded).
    int32_t m_collisionHandle = -1;

    // The copy of the game's time-of-day word taken when the stage loaded.
    int32_t m_stageTime = 0;

    // 1 when the stage is loaded, in play state 1 or 2, and the point lies inside one of its range-check
    // volumes. Minimal for now: the volumes are boxes (min x, y, z, max x, y, z) that tests place.
    static constexpr int32_t kMaxRangeBoxes = 8;
    int32_t QueryRangeCheck(const float* p) const {
        if (m_playState != 1 && m_playState != 2) return 0;
        for (int32_t i = 0; i < m_rangeBoxCount && i < kMaxRangeBoxes; ++i) {
            const float* b = m_rangeBoxes[i];
            if (p[0] >= b[0] && p[1] >= b[1] && p[2] >= b[2] && p[0] <= b[3] && p[1] <= b[4] && p[2] <= b[5])
                return 1;
        }
        return 0;
    }
    int32_t m_playState = 0;
    int32_t m_rangeBoxCount = 0;
    float m_rangeBoxes[kMaxRangeBoxes][6] = {};
};

class CActionStageDraw : public CActionBase {
public:
    using CActionBase::CActionBase;
};

// True when the stage action exists and its current stage is ST_HAZURO.
inline bool IsDistrictStage() { return false; }
