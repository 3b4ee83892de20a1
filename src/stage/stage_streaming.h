// The stage's area streaming: the areas of the loaded stage, the current area record, the pending list of
// neighbours to load (ordered by where the camera looks in the district), the wanted set, the throttle on
// packs loading at once, and the stage's area queries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/stage/stage_area.h"

class CActionStage;
class CFileStageArea;
struct StageAreaRecord;

namespace stage {

constexpr uint32_t kPendingAreaCapacity = 65;
constexpr uint32_t kExcludedAreaCapacity = 16;
constexpr uint32_t kAreaOrderCapacity = 200;

// The district's score of one adjacency entry: lower loads first.
struct AdjacencyScoreInput {
    float dist = 0.0f;       // camera eye to the record's centre
    int32_t yawDelta = 0;    // 16-bit yaw of (centre - eye) minus the camera heading
    bool nearList = false;   // in the first four adjacency lists
    int32_t currentId = 0;
    int32_t neighbourId = 0;
    bool loading = false;    // the area loading now has this id
};
float AdjacencyScore(const AdjacencyScoreInput& in);
// Folds a 16-bit angle difference into [-0x8000, 0x8000].
int32_t FoldYaw16(int32_t yaw);
// The 16-bit yaw of a direction in the x-z plane (0 along +z, 0x4000 along +x).
int32_t Yaw16(float dx, float dz);

class StageStreaming {
public:
    // What the neighbours answer; tests and the stage set these.
    struct World {
        float player[3] = {};
        bool hasCamera = false;
        float eye[3] = {};
        float lookAt[3] = {};
        bool heatActionActiveOrReserved = false;
        bool missionBit30 = false;
        bool missionBit31 = false;
        bool stageLoaded = false;
    };

    // Clears the areas and sets the throttle for the stage (4 packs at once on stage 0, else 1).
    void Reset(int32_t stageId, int32_t timeOfDay);
    void AddArea(std::unique_ptr<CStageArea> area);  // in stage-list order (ascending area id)

    // One frame: the current area, the pending list, the wanted set, the overrides and the area steps.
    void Update(const World& world);
    void UpdateCurrentArea(const World& world);
    void BuildPendingList(const World& world);
    void SortAdjacentAreas(const World& world);
    // The order in which the areas were stepped this frame (indices into the areas).
    const std::vector<uint32_t>& StepOrder() const { return m_order; }

    void BeginAreaLoad();
    void EndAreaLoad();

    int32_t FindAreaIndex(int32_t areaId) const;
    int32_t FindAreaIdAt(int32_t hintAreaId, const float pos[3]) const;
    int32_t IsAreaAdjacent(int32_t areaId, int32_t otherId, uint32_t list) const;
    int32_t IsIdInAreaList(int32_t otherId, uint32_t list) const;
    int32_t IsPointInArea(int32_t areaId, const float pos[3]) const;
    int32_t IsAreaEnabled(int32_t) const { return 1; }
    uint32_t AddExcludedArea(int32_t id);
    void AddExcludedAreas(const int32_t* ids, uint32_t n);
    void ClearExcludedAreas() { excludedCount = 0; }

    // The stage's scenario flags of its areas: the index of a flag name, and whether it is set. With a flag
    // group (the stage's scene flag group) they are the scenario state's flags of that group; without one,
    // a list that whoever drives the streaming registers.
    static constexpr int32_t kNoAreaFlagGroup = 0xFFFF;
    int32_t flagGroup = kNoAreaFlagGroup;
    int32_t AreaFlagIndex(const char* name) const;
    // The stage action whose streaming this is (null when driven without one): an area takes its scenario
    // flag from the stage action's query by area directory.
    const CActionStage* stageAction = nullptr;
    int32_t RegisterAreaFlag(const std::string& name);
    void SetAreaFlag(int32_t index, bool set);
    bool AreaFlagSet(int32_t index) const;

    // The streaming-freeze rule; `flag863`/`flag864` are the story flags the district reads.
    void RefreshStageRules(bool missionBit30, bool flag863, bool flag864);

    int32_t stageId = -1;
    int32_t timeOfDay = 1;
    std::vector<std::unique_ptr<CStageArea>> areas;
    uint32_t prepIndex = 0;
    uint32_t commonIndex = 0;
    bool hasPrep = false;
    bool hasCommon = false;
    CStageArea* loadingArea = nullptr;
    CStageArea* currentArea = nullptr;
    const StageAreaRecord* currentAreaRecord = nullptr;
    const CFileStageArea* areaFile = nullptr;
    uint8_t areaSetChanged = 0;
    uint8_t streamingFrozen = 0;
    uint8_t pendingAreaIds[kPendingAreaCapacity] = {};
    uint32_t pendingCount = 0;
    uint8_t excludedAreaIds[kExcludedAreaCapacity] = {};
    uint32_t excludedCount = 0;
    int16_t areaLoadsInFlight = 0;
    int16_t maxAreaLoads = 1;
    int32_t canStartAreaLoad = 1;
    int32_t suspended = 0;
    // Flag record offset 36: how many pending areas may be wanted at once, plus one.
    int32_t pendingLimitPlusOne = 1;

    CStageArea* CommonArea() const {
        return hasCommon && commonIndex < areas.size() ? areas[commonIndex].get() : nullptr;
    }
    StageStreaming() = default;
    ~StageStreaming();
    StageStreaming(const StageStreaming&) = delete;
    StageStreaming& operator=(const StageStreaming&) = delete;

private:
    std::vector<uint32_t> m_order;
    std::vector<std::string> m_flagNames;
    std::vector<uint8_t> m_flagValues;
};

}  // namespace stage
