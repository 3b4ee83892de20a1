// The stage action (id 7): loads a stage by id and time of day, keeps its areas streaming around the player,
// decides when the stage counts as loaded, applies the stage flag record's settings and answers the other
// systems' stage queries. The stage-draw action (id 8) is in stage_draw_action.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "src/action/action_base.h"
#include "src/stage/stage_config.h"
#include "src/stage/stage_movie.h"
#include "src/stage/stage_prop_anim_extra.h"
#include "src/stage/stage_range_check.h"
#include "src/stage/stage_streaming.h"
#include "src/stage/stage_texture_pack.h"
#include "src/stage/stage_wind.h"

constexpr int32_t ST_HAZURO = 0;
constexpr int32_t ST_PACHINKO = 78;

class CFileArchiveBase;
class CFileStageArea;
class CFileStageFlag;
class CFileStreetName;
struct StageAreaTextRecord;
struct StageFlagRecord;
namespace stage {
class CStageData;
class CStageRain;
}

class CActionStage : public CActionBase {
public:
    static constexpr uint16_t kNoFlagGroup = 0xFFFF;
    static constexpr uint32_t kShadowMeshCapacity = 64;
    static constexpr uint32_t kMeshUpdateCapacity = 128;
    // stageStateFlags bits.
    static constexpr uint32_t kPrepReady = 0x1, kCommonReady = 0x2, kStageLoaded = 0x4, kCameraFollow = 0x10,
                              kWaterOn = 0x20, kWaterLuminance = 0x80;

    CActionStage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionStage() override;

    // ---- life cycle
    void InitResources();
    void ReleaseResources();
    void OnFirstFrame() override;
    // Unloads the current stage and starts loading stageId (0-151) at the time of day of the weather and
    // time record (with the stage's overrides unless keepTime). False, with nothing loaded, for a bad id.
    bool Load(int32_t stageId, int32_t keepTime, int32_t loadArg);
    void Unload();
    int32_t AbortLoading();
    void RefreshAreas();
    void ResetAreas();
    void RefreshStageRules();

    // ---- per-part values over every stage mesh (a movie texture shown on a part, or 0 for the part's own
    // look): SetMeshPartVisible sets part n (0-15; others are refused), ShowAllMeshParts clears them all.
    static constexpr int32_t kMeshPartValueCount = 16;
    bool SetMeshPartVisible(int32_t part, int32_t value) {
        if (part < 0 || part >= kMeshPartValueCount) return false;
        m_meshPartValues[part] = value;
        return true;
    }
    void ShowAllMeshParts() {
        for (int32_t& v : m_meshPartValues) v = 0;
    }
    int32_t GetMeshPartValue(int32_t part) const {
        return part >= 0 && part < kMeshPartValueCount ? m_meshPartValues[part] : 0;
    }
    int32_t m_meshPartValues[kMeshPartValueCount] = {};

    // ---- frame
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    void SetFlag3(uint32_t hide) override;
    // Holds (1) or releases (0) every stage part; the heat actions that freeze the stage call it.
    void SetStagePartsHeld(int32_t flag);
    uint32_t TestFlag3() override;
    void ClipSetup();
    // What the walks read this frame, taken from their owners by ClipSetup before it runs them.
    static void PublishWalkSettings();
    void DrawReflection();
    void DrawWater();
    void DrawWaterLuminanceMap();

    // ---- queries
    int32_t IsLoaded() const;
    int32_t AreAllAreasReady() const;
    int32_t IsStreamingIdle() const;
    int32_t QueryRangeCheck(const float* pos) const;
    // The rain's open-sky answer whatever the weather; 0 until the stage is loaded (no cover boxes before).
    int32_t IsOpenSkyAnyWeather(const float* pos) const;
    int32_t HasRain() const;
    int32_t IsBelowRainFloor(const float* pos) const;
    int32_t GetSceneFlagIndex(uint32_t scene) const;
    int32_t GetRangeFlagIndex(uint32_t range) const;
    int32_t GetRangeSoundFlagIndex(uint32_t range) const;
    int32_t GetAreaFlagIndex(const char* areaDir) const;
    int32_t FindAreaIndex(int32_t areaId) const { return streaming.FindAreaIndex(areaId); }
    int32_t FindAreaIdAt(int32_t hint, const float pos[3]) const { return streaming.FindAreaIdAt(hint, pos); }
    int32_t IsAreaAdjacent(int32_t a, int32_t b, uint32_t list) const { return streaming.IsAreaAdjacent(a, b, list); }
    int32_t IsIdInAreaList(int32_t id, uint32_t list) const { return streaming.IsIdInAreaList(id, list); }
    int32_t IsPointInArea(int32_t id, const float pos[3]) const { return streaming.IsPointInArea(id, pos); }
    int32_t IsAreaEnabled(int32_t id) const { return streaming.IsAreaEnabled(id); }
    uint32_t AddExcludedArea(int32_t id) { return streaming.AddExcludedArea(id); }
    void AddExcludedAreas(const int32_t* ids, uint32_t n) { streaming.AddExcludedAreas(ids, n); }
    void ClearExcludedAreas() { streaming.ClearExcludedAreas(); }
    void BeginAreaLoad() { streaming.BeginAreaLoad(); }
    void EndAreaLoad() { streaming.EndAreaLoad(); }
    // The stage flag record of the current stage, or null.
    const StageFlagRecord* CurrentFlagRecord() const;

    // ---- fan-out over every stage-data block of every area (areas in order, blocks in order)
    template <typename F>
    void VisitStageData(F&& f) const;
    // A block operation on every block, only while the stage is loaded.
    void ForEachStageData(void (stage::CStageData::*op)());
    void ForEachStageDataDecal(void (stage::CStageData::*op)(uint32_t), uint32_t layer);
    void RegisterMeshUpdate(void* mesh);
    // The null-terminated shadow mesh list (at most 64 meshes); null when no stage.
    void* const* CollectShadowMeshesA() { return CollectShadowMeshes(0); }
    void* const* CollectShadowMeshesB() { return CollectShadowMeshes(1); }
    // After the light manager has loaded light files (counted): on stages 34, 74 and 102 every block's
    // meshes choose their point lights again.
    void RebindLights();
    // ---- the common-texture pack (time 5: the current time of day)
    void RequestTexturePack(int32_t stage, int32_t time) { texturePacks.RequestTexturePack(TexturePackContext(), stage, time); }
    void RequestCurrentTexturePack() { texturePacks.RequestCurrentTexturePack(TexturePackContext()); }
    void ReleaseTexturePack() { texturePacks.ReleaseTexturePack(); }
    void ReleaseEventFile() { texturePacks.ReleaseEventFile(); }
    // The stage's event word: the event mission clears it when it finishes. No stage step sets or reads
    // it, so it stays 0 unless a caller sets it.
    void ClearEventWord() { eventWord = 0; }
    int32_t eventWord = 0;
    // The field-left notice of an adventure's take-down. The area files belong to the streaming areas,
    // which close them when they are released; the stage holds no pending area file beside them, so the
    // notice is counted for the take-down's callers and closes nothing.
    void OnFieldLeft() { ++fieldLeftNotices; }
    int32_t fieldLeftNotices = 0;
    void CountDownRestore() { texturePacks.CountDownRestore(); }
    bool IsEventFileLoaded() const { return texturePacks.IsEventFileLoaded(); }
    StageTexturePackContext TexturePackContext() const;

    // ---- fields of the loaded stage
    // The stage's wind (also reachable as g_pStageWind while this action lives) and its rain area.
    CStageWind* wind = nullptr;
    stage::CStageRain* rain = nullptr;
    // The stage's screen movie: started with the stage, it holds the stage back until its picture is up.
    CStageScreenMovie screenMovie;
    int32_t m_stageId = -1;
    int32_t timeOfDay = 1;
    int32_t weather = 0;
    int32_t loadArg = 0;
    int32_t districtHeapReserved = 0;
    // Per stage id, the scenario-state flag group of the stage's named flags and of its range flags;
    // 0xFFFF = none (0 is a real group). Filled by the scenario state.
    uint16_t sceneFlagGroup[152] = {};
    uint16_t rangeFlagGroup[152] = {};
    CFileStageFlag* stageFlags = nullptr;
    CFileStreetName* streetNames = nullptr;
    CFileArchiveBase* profileArchive = nullptr;
    std::unique_ptr<stage::CFileStageProfile> stageList;
    CFileArchiveBase* districtArchive = nullptr;
    // The common-texture pack: a block whose "TEXARC" line names the pack loaded ahead of it adopts it; any
    // other block releases it.
    CStageTexturePacks texturePacks;
    uint8_t suppressDataRelink = 0;
    int32_t firstDataValueA = -1;
    int32_t firstDataValueB = -1;
    void* shadowMeshList[kShadowMeshCapacity + 1] = {};
    uint16_t meshUpdateRequests = 0;
    uint16_t meshUpdateCount = 0;
    void* meshUpdateList[kMeshUpdateCapacity] = {};
    float cameraGroundOffset[4] = {};
    uint32_t stageStateFlags = 0;
    std::unique_ptr<CActionBase> attachedObject;
    int32_t suspended = 0;
    stage::CStageRangeCheckMan* rangeChecks = nullptr;
    stage::StageConfigSlots* stageConfig = nullptr;
    stage::StageLoadTest* loadTest = nullptr;
    // Set by whoever shows every scene-flagged block regardless of its flag (a debug switch).
    int32_t showAllBlocks = 0;
    // The areas, their streaming and the area queries.
    stage::StageStreaming streaming;
    // The areas in which a battle or a chase keeps the reactive objects' sounds in use: a first area id and
    // `count` further byte ids. Not owned; null when the stage has no such list, and then every area counts.
    struct ActiveAreaList {
        int32_t first = -1;
        uint8_t count = 0;
        uint8_t ids[255] = {};
    };
    const ActiveAreaList* activeAreaList = nullptr;
    // Whether `areaId` is in the active-area list (always, without a list).
    bool IsInActiveArea(int32_t areaId) const {
        if (activeAreaList == nullptr) return true;
        if (areaId == activeAreaList->first) return true;
        for (uint32_t i = 0; i < activeAreaList->count; ++i)
            if (areaId == int32_t(activeAreaList->ids[i])) return true;
        return false;
    }
    // How many times OnStageLoaded ran (a stage re-runs it after ResetAreas).
    uint32_t loadedStepCount = 0;
    // The animated props of this stage found when it loaded (none on most stages); cleared at Unload.
    StageSpecialProps specialMeshes;
    static constexpr int32_t kSuiteFlagSlot = 825;  // the story flag that ends the suite's bed and trigger
    // The hotel-suite trigger near `pos` (stage 54 while story flag slot 825 is clear), or null.
    const float* TestSuiteStagePoint(const float pos[4]) const;
    // The stage area whose boundary record holds the point (the objects' cell), the previous one tried
    // first; -1 when none.
    int32_t FindCell(int32_t previous, const float point[4]) const { return streaming.FindAreaIdAt(previous, point); }
    // The four stage-mesh height limits set when the stage has loaded.
    float meshHeightLimits[4] = {};
    // Two bytes the stage meshes' walks read through the switches the clip set-up publishes: while the
    // cut-scene hide byte is set (cleared at load) the walks hand nothing to the draw nodes; the camera byte
    // lets objects fade (nothing in the camera code turns it off yet, so it stays on; missions with attribute bit
    // 29 never fade).
    static inline uint8_t s_cutsceneHidesStageMeshes = 0;
    static inline uint8_t s_stageMeshCameraByte = 1;
    // The per-mesh update that ClipSetup runs for every registered mesh (the mesh side sets it).
    static inline void (*s_meshUpdate)(void* mesh) = nullptr;

    int32_t GetStageId() const { return m_stageId; }

    // ---- what other systems already use of the stage (kept as they are until their owners need more)
    // The light manager's hook after a point-light bank switch: the same refresh as RebindLights.
    void RefreshStageLights() { RebindLights(); }
    // On stages 34, 74 and 102 only: every block's meshes choose their point lights again.
    void RefreshBlockMeshLights();
    // The id of the area record the streaming last found holding the player; -1 while none holds them.
    int32_t GetCurrentAreaId() const;
    void ClearFlagGroups() {
        for (uint16_t& g : sceneFlagGroup) g = kNoFlagGroup;
        for (uint16_t& g : rangeFlagGroup) g = kNoFlagGroup;
    }
    // Takes the story state's table of the 152 stages: per stage its flag group and its range-flag group
    // (kNoFlagGroup when none).
    void TakeFlagGroups(const uint16_t (*table)[2]) {
        for (int32_t i = 0; table != nullptr && i < 152; ++i) {
            sceneFlagGroup[i] = table[i][0];
            rangeFlagGroup[i] = table[i][1];
        }
    }
    // The name of the current area record, as a caller stored it ("" without one): the area records carry
    // numbers, and what name the current one has is not given.
    const char* GetCurrentAreaName() const { return m_currentAreaName; }
    char m_currentAreaName[32] = {};
    uint32_t m_lightRefreshes = 0;
    // The stage's stage-area text (the block that loads it hands it over; null while none is loaded) and
    // the record of its list in use that holds the player, which the tools edit in place. Each update keeps
    // the record while the player stays inside it and the list-changed flag is clear, else takes the first
    // record of the list in use that holds the player (none when no record does).
    CFileStageArea* stageAreaText = nullptr;
    StageAreaTextRecord* currentAreaText = nullptr;
    uint8_t areaListChanged = 0;
    StageAreaTextRecord* GetCurrentAreaRecord() const { return currentAreaText; }
    void UpdateCurrentAreaText(const float pos[3]);
    // The number of the stage's area objects.
    uint32_t GetAreaCount() const { return static_cast<uint32_t>(streaming.areas.size()); }
    // The area id of the stage's current place, which the street encounters key their tables by: the stage
    // id (0 the city district, 140 the second district; -1 without a stage).
    int32_t GetAreaId() const { return m_stageId; }
    // Render-texture slot n of the main stage meshes of every active block uses the texture until the
    // meshes get their own textures back. The last texture set per slot is kept (-1: none) and the calls
    // are counted.
    static constexpr int32_t kTextureOverrideSlots = 16;
    void SetMeshTexture(int32_t slot, int32_t texture);
    void RestoreMeshTextures();
    // The names the movie-texture players use for the same two operations.
    void SetMeshTextureOverride(int32_t slot, int32_t texture) { SetMeshTexture(slot, texture); }
    void ResetMeshTextureOverrides() { RestoreMeshTextures(); }
    int32_t m_textureOverrides[kTextureOverrideSlots] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                        -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_overrideSets = 0;
    int32_t m_overrideResets = 0;
    // The stage's collision handle, against which direct ground and foot probes run (-1: none loaded).
    int32_t m_collisionHandle = -1;
    // The effect collision's handle (the first block's first "EFCOLI" set; -1: none).
    int32_t m_effectCollisionHandle = -1;
    // The copy of the game's time-of-day word taken when the stage loaded.
    int32_t m_stageTime = 0;

private:
    void OnStageLoaded();
    void UpdateCameraGroundOffset();
    // While water is on: the ripple field follows the current camera.
    void MoveRippleArea();
    void DrawBlocks(int32_t what, int32_t walks);
    void* const* CollectShadowMeshes(int which);
    stage::StageStreaming::World GatherWorld() const;
    stage::CStageArea* AreaAt(uint32_t index) const;
};

// The block walk the stage's draw nodes use: every running block of every area while the stage is loaded.
class CStageDataRender;
// The stage number of the live stage action; -1 when there is none.
int32_t GetCurrentStageId();

void StageWalkLoadedBlocks(void (*visit)(CStageDataRender* block, uint32_t arg), uint32_t arg);
// The reflection's walk over the stage's reflective floors (the ground meshes of the running, shown blocks
// of the loaded stage); the stage action installs it while its draw nodes exist.
struct StageChunkPart;
void StageWalkReflectiveFloors(void (*draw)(const StageChunkPart& part));

template <typename F>
void CActionStage::VisitStageData(F&& f) const {
    for (const auto& area : streaming.areas) {
        if (!area) continue;
        for (const auto& block : area->blocks) {
            if (!block) continue;
            if (auto* data = block->AsStageData()) f(*data);
        }
    }
}

