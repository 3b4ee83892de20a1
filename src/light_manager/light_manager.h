// CActLightManager (action 125): owns every light of the game world and the lighting state that draws read:
// three sets of key and fill directional lights with their ambient colours (0 characters, 1 stage, 2 menu
// models), the hemisphere light, the shadow values, the light files the stage hands over and the blend from
// one lighting scene to the next; per drawing thread, the light-state stack and the binding of lights into
// the thread's render state; the point, capsule and one-shot lights and the point-light banks.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/light_manager/light_records.h"
#include "src/light_text/light_data.h"
#include "src/otl/link.h"

namespace vqd {
struct block_pool;
struct render_context;
}

constexpr int32_t kLightManagerActionId = 125;
constexpr int32_t kLightAnimationActionId = 128;
constexpr uint32_t kLightSlots = 12;          // drawing threads: worker_slot 0-11
constexpr uint32_t kLightStateEntries = 8;    // per slot
constexpr uint32_t kBankLights = 2240;
constexpr uint32_t kBankMaxRecords = 2239;
constexpr uint32_t kCapsuleLights = 128;
constexpr uint32_t kLightKeyEntries = 32;
constexpr uint32_t kLightSortCapacity = 2304;
constexpr int32_t kStageFileOffset = 100000;
constexpr int32_t kLockedLightFileNo = 9999;
constexpr int32_t kLightSwitchUnchanged = -1;
constexpr uint32_t kLightSlotOff = 0x7FFFFFFF;
// Point-light bank files (".plb"): a 24-byte big-endian header, then the records.
constexpr uint32_t kBankHeaderSize = 24;
constexpr uint32_t kBankRecordMaxSize = 128;
constexpr uint32_t kBankVersionMin = 10;
constexpr uint32_t kBankVersionMax = 16;
// Records a directional file (direct, ambient, hemisphere) and a scattering file (base, target) must hold.
constexpr uint32_t kDirFileRecords = 3;
constexpr uint32_t kScatterFileRecords = 2;

// The blended values of one end of a file-set blend.
struct SLightBlendImage {
    uint8_t keyColour[2][4];
    float keyIntensity[2];
    uint8_t fillColour[2][4];
    float fillIntensity[2];
    uint8_t ambient[2][4];
    float shadowDensity[2];
    float shadowParamA, shadowParamB;
    float albedo;
    int32_t hemisphereLevel;
    uint8_t sky[4];
    uint8_t ground[4];
};

struct SLightBlend {
    SLightBlendImage from, to;
    uint32_t length;   // frames; 0: the next step writes the target image
    uint32_t counter;
    int32_t curve;     // 0 none, 1 linear, 2 square, 3 fourth power, 4 sine
    int32_t active;
    float t;
    int32_t charaPrepared;
};

// A light file handed over by the stage: its records (owned) or, for a bank, its data (the stage's).
struct SLightFileNode {
    SLightFileNode* next;
    SLightData* records;
    uint32_t count;
    int32_t fileNo;
    const uint8_t* bankData;
    uint32_t bankSize;
};

struct SScatterAnim {
    uint32_t counter;
    int32_t step;
    uint32_t duration;
    uint32_t secondLimit;
    uint32_t limit;
};

// The lists and depths the visibility jobs and the list building work in.
struct SLightVisibilityWork {
    uint8_t flags[kLightSortCapacity];
    int32_t depths[kLightSortCapacity];
    SLightSortEntry stage[kLightSortCapacity];
    SLightSortEntry chara[kLightSortCapacity];
};

namespace stage {
struct SStageRangeItem;
}

class CActLightManager : public CActionBase {
public:
    CActLightManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActLightManager() override;

    void PostUpdate() override;
    void Draw() override {}
    void CreateDrawNode() override {}

    // The range checks' enter operations of the camera's light slots 1 and 3 (light set), 2 (light file) and
    // 4 (light parameters).
    static void OnEnterLightSetRange(const stage::SStageRangeItem* item, int32_t watcherKind);
    static void OnEnterLightFileRange(const stage::SStageRangeItem* item, int32_t watcherKind);
    static void OnEnterLightParamRange(const stage::SStageRangeItem* item, int32_t watcherKind);

    // ---- directional lights and the lighting scene
    void ResetLights();
    int32_t SwitchLightFiles(int32_t charaNo, int32_t stageNo, int32_t force);
    void StartLightBlend();
    void StepLightBlend();
    uint32_t GetDirLightColor(int32_t set, int32_t light) const;
    float GetDirLightIntensity(int32_t set, int32_t light) const;
    void GetDirLightDir(int32_t set, int32_t light, float* out, float* out2) const;
    // Light 2 or above answers 0, as the other per-light getters do.
    int32_t GetDirLightEnabled(int32_t set, int32_t light) const {
        return uint32_t(light) < 2 ? dirEnabled[set][light] : 0;
    }
    void SetDirLightColor(int32_t set, int32_t light, uint32_t colour);
    void SetDirLightIntensity(int32_t set, int32_t light, float intensity);
    void SetDirLightEnabled(int32_t set, int32_t light, int32_t enabled);
    void SetDirLightDir(int32_t set, int32_t light, const float* direction);
    void SetDirLight(int32_t set, int32_t light, const SLightParam& record);
    uint32_t GetAmbientColor(int32_t set) const;
    void SetAmbientColor(int32_t set, uint32_t colour);
    float GetAlbedo(int32_t set) const { return albedo[set]; }
    void SetAlbedo(int32_t set, float value) { albedo[set] = value; }
    void SetHemisphereColours(uint32_t sky, uint32_t ground);
    void SetHemisphereLevel(uint8_t level) { hemisphereLevel = level; }
    void SetShadowDirection(const float* direction);
    void SetShadowDensity(int32_t set, float value);
    void SetShadowParamA(float value);
    void SetShadowParamB(float value);
    void SetShadowParamC(float value);
    void OnDirLightArea(const SLightArea& area, int32_t event);
    void OnBankLightArea(const SLightArea& area, int32_t event);
    void OnScatterLightArea(const SLightArea& area, int32_t event);

    // ---- binding for draws (on the calling drawing thread's slot)
    // Lighting is on for the calling thread's slot while its light set is not 0 (the backend's
    // gs_lighting_enabled asks this while a light manager exists).
    static bool LightingOnForCallingSlot();
    void SetLightSet(int32_t set);
    void PushLightState();
    void PopLightState();
    int32_t SetLightStateMode(int32_t mode);
    void SetScatterColour(uint32_t colour);
    void SetScatterIntensity(float value);
    void SetScatterRayleigh(float value);
    void SetScatterMie(float value);
    void SetScatterG(float value);
    void SetFogColour(uint32_t colour);
    void SetFogStart(float value);
    void SetFogEnd(float value);
    void SetScatterAnimEnabled(int32_t value);
    void BindCharaDirLight();
    void BindStageDirLight();
    void AlignLightToCamera();
    void BindCharaLightsAt(const float* position);
    void BindStageLightsAt(const float* position);
    void BindCharaLightsForModel(const float* position, const uint16_t* ids, int32_t count);
    void BindStageLightsForModel(const float* position, const uint16_t* ids, int32_t count);
    // Point-light slots 2 and 3 set neutral, then slot 2 given the light as the caller placed it (a draw whose
    // vertices are already in view space hands its light in view space too); none leaves both neutral.
    void BindPlacedPointLight(const SLightParam* light);
    void UnbindCharaLights();
    void UnbindStageLights();
    int32_t FindLightsAt(int32_t list, const float* position, uint16_t* out) const;
    void SetLightKey(const uint8_t* key);
    void ClearLightKey();
    void SetCharaOverrideLight(const float* from, const float* to, float intensity);
    void DisableCharaOverrideLight();
    // The worker draw-context brackets: the record is a depth followed by the main slot's eight entries.
    struct SavedLightState {
        uint32_t depth;
        SLightState entries[kLightStateEntries];
    };
    void SaveLightState(SavedLightState* record);
    void RestoreLightState(const SavedLightState* record);
    void ApplySavedLightStateMode(const SavedLightState* record);
    // A thread's own rows of the per-slot tables, with the refused pushes still to pair and, for slot 0, the
    // scatter-animation switch and the value its first push keeps: what a drawing job taken up by a thread
    // that is recording itself changes, kept before the job's attach and given back after its close.
    struct SlotRows {
        int32_t lightSet, boundDirSet, overrideOn, keyLightsOn;
        uint8_t lightStateDepth, lightStateOverflow;
        SLightState lightStates[kLightStateEntries];
        const SLightPointDesc* candidates[2];
        SLightPointDesc capsuleScratch[2];
        SLightBinding lastBinding;
        uint8_t lightKey[16];
        int32_t scatterAnimEnabled, scatterAnimSaved;
    };
    void SaveSlotRows(uint32_t slot, SlotRows* out) const;
    void RestoreSlotRows(uint32_t slot, const SlotRows& rows);
    void BuildVisibleLightLists();
    // One past the highest bank slot that holds a light (0 for an empty bank): the visibility of the slots
    // above it is never read, so neither the cull nor the visible lists walk them.
    uint32_t BankLightsEnd() const;
    void SetPointLightFromDesc(uint32_t index, const SLightPointDesc& desc, int32_t force);
    void StepScatterAnimation();
    void AddLightKeyEntry(uint32_t index, const uint8_t* key);
    void RemoveLightKeyEntry(uint32_t index);
    void ClearLightKeyEntries();
    int32_t FindNearestLights(const float* position, uint16_t* out) const;
    int32_t FindNearestLightsMasked(const float* box, uint16_t* out, uint32_t mask) const;
    int32_t FindNearestLightsInBox(const float* box, uint16_t* out, uint32_t mask) const;

    // ---- point, capsule and one-shot lights
    int32_t AddPointLight(const SOneshotPLightDesc& desc);
    void RemoveOneshotLight(int32_t id);
    int32_t AddBankLight(const SLightPointDesc& desc);
    void RemoveBankLight(uint32_t index);
    uint32_t FindFreePointLightIndex(int32_t flag) const;
    static void CopyPointLightDesc(SLightPointDesc* record, const SLightPointDesc& desc);
    int32_t AddAnimLight(const SLightPointDesc& desc);
    void RemoveAnimLight(int32_t id);
    SLightPoint* FindAnimLight(int32_t id) const;
    int32_t AddCapsuleLight(const SLightCapsuleDesc& desc);
    void RemoveCapsuleLight(uint32_t index);
    void ClearPointLights();
    void ClearOneshotLights();
    void ClearCapsuleLights();
    void StepOneshotLights();

    // ---- light files handed over by the stage (the data lies whole in memory, `size` bytes)
    void LoadDirLightFile(const void* data, uint32_t size, const char* name);
    void LoadScatterFile(const void* data, uint32_t size, const char* name);
    void LoadCapsuleLightFile(const void* data, uint32_t size, const char* name);
    void LoadPointLightBank(const void* data, uint32_t size, const char* name);
    int32_t SwitchPointLightBank(int32_t number);
    void SwitchScatterFile(int32_t number);
    void FreeLightFileLists();
    // The stage is about to free the data of a point-light bank it handed over: its list entries go with it.
    void ForgetPointLightBank(const void* data);
    // A bank record (at most 128 bytes, zero-padded) in native order: the big-endian words swapped, the
    // position of a directional-type light normalised, w cleared.
    static void SwapPointLightRecord(const uint8_t* record, SLightPointDesc* out);

    // ---- state read and written directly by drawing code and other subsystems
    SLightParam dirLights[3][2];
    SLightParam hemisphere;
    int32_t dirEnabled[3][2];
    float albedo[3];
    uint8_t ambientColour[3][4];
    float shadowDensity[2];
    int32_t charaFileNo = 0, stageFileNo = 0;
    int32_t bankNo = 0;
    int32_t scatterFileNo = 0;
    uint8_t hemisphereLevel = 128;
    int32_t lightSet[kLightSlots] = {};
    int32_t boundDirSet[kLightSlots] = {};
    float shadowDirection[4];
    float shadowDirFrom[4];
    float shadowDirTo[4];
    float shadowRatio = 1.0f;
    float shadowParamA = 0.8f, shadowParamB = 0.8f, shadowParamC = -1.0f;
    float stageShadowAlbedo = 1.0f;
    float pointIntensityScale = 1.0f;
    int32_t eventLighting = 0;
    int32_t effectBankSwitched = 0;
    int32_t requestedFileNo = 0, requestedBankNo = 0;
    // Non-zero while the first-person camera is current or the dress-up editor has its own lights on: the
    // light areas switch nothing.
    int32_t lightsLocked = 0;
    // Set to 1 once a stage-data block has handed its light files over; the reset clears it.
    int32_t stageLightsFlag = 0;
    int32_t dirAreaSwitchOff = 0;
    SLightBlend blend = {};

    SLightState lightStates[kLightSlots][kLightStateEntries] = {};
    uint8_t lightStateDepth[kLightSlots] = {};
    SLightState scatterTarget = {};
    int32_t scatterAnimEnabled = 0;
    int32_t scatterAnimSaved = 0;
    SScatterAnim scatterAnim = {};
    const SLightPointDesc* candidates[kLightSlots][2] = {};
    SLightBinding lastBinding[kLightSlots] = {};
    uint8_t lightKey[kLightSlots][16] = {};
    int32_t overrideOn[kLightSlots] = {};
    int32_t keyLightsOn[kLightSlots] = {};
    SLightKeyEntry* lightKeys = nullptr;
    SLightPointDesc overrideLight = {};
    // The light set and light file a mission names for its new stage (low 16 bits, high 16 bits of its
    // word); -1 in both when none is named.
    int32_t stageOverridePair[2] = {-1, -1};
    void SetStageOverridePair(int32_t word) {
        stageOverridePair[0] = word == -1 ? -1 : int32_t(uint32_t(word) & 0xFFFFu);
        stageOverridePair[1] = word == -1 ? -1 : int32_t(uint32_t(word) >> 16);
    }
    SLightPointDesc capsuleScratch[kLightSlots][2] = {};
    const SLightPointDesc* charaVisible[kBankLights] = {};
    const SLightPointDesc* stageVisible[kBankLights] = {};
    uint32_t charaCount = 0, stageCount = 0;
    int32_t charaMinBack = 0x7FFFFFFF, stageMinBack = 0x7FFFFFFF;
    float listView[4][4] = {};
    uint32_t forcedCount = 0;
    uint16_t forced[kBankLights] = {};

    SLightPoint* bankTable[kBankLights] = {};
    float (*sphereTable)[4] = nullptr;
    SLightCapsuleLink* capsuleTable[kCapsuleLights] = {};
    int32_t oneshotNextId = 0;
    uint32_t oneshotCount = 0;
    uint32_t capsuleCount = 0;
    otl::link<SLightPoint> bankLights;
    otl::link<SLightPoint> animLights;
    otl::link<SOneshotPLight> oneshotLights;
    otl::link<SLightCapsuleLink> capsuleLights;
    SLightFileNode* dirFiles = nullptr;
    SLightFileNode* bankFiles = nullptr;
    SLightFileNode* scatterFiles = nullptr;
    SLightVisibilityWork* visibility = nullptr;
    uint32_t visibilityTicket = 0;
    vqd::block_pool* recordPool = nullptr;
    void* recordPoolMemory = nullptr;

    // ---- what the timelines' light elements drive: the further values of a lighting scene (A-J), the
    // light-file sets, the light switch, the blend value, and point, placed and bound lights by id
    void SetLightValueA(int32_t set, float value) {
        if (uint32_t(set) < 2) timelineValueA[set] = value;
    }
    void SetLightValueB(int32_t set, float value) {
        if (uint32_t(set) < 2) timelineValueB[set] = value;
    }
    // C and I are fractions: 255 and above or below 0 count as 0, above 1 as 1.
    static float TimelineFraction(float v) { return v >= 255.0f || v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    void SetLightValueC(float value) { timelineValueC = TimelineFraction(value); }
    void SetLightValueI(float value) { timelineValueI = TimelineFraction(value); }
    void SetLightValueH(float value) { timelineValueH = value; }
    void SetLightColoursDE(uint32_t d, uint32_t e) {
        timelineColourD = d;
        timelineColourE = e;
    }
    void SetLightByteF(uint8_t value) { timelineByteF = value; }
    void SetLightVectorG(const float* v) {
        for (int i = 0; i < 3; ++i) timelineVectorG[i] = v != nullptr ? v[i] : 0.0f;
    }
    // Makes a light-file set current; -1 or the current set does nothing (answer 0).
    int32_t SwitchLightFileSet(int32_t set) {
        if (set == -1 || set == lightFileSet) return 0;
        lightFileSet = set;
        return 1;
    }
    // Asks for the light files of a set: the stage's files of that number apply when they are handed over
    // (directional, scattering and capsule files, and the bank), and a bank already handed over is switched
    // to now, with its light animations. Answers 1 when a bank was switched to.
    int32_t LoadLightFiles(int32_t set) {
        requestedFileNo = set;
        requestedBankNo = set;
        return SwitchPointLightBank(set);
    }
    int32_t FirstFreeLightId() const { return int32_t(FindFreePointLightIndex(0)); }
    int32_t AddEffectPointLight(const SLightPointDesc& desc) { return AddBankLight(desc); }
    void UpdatePointLight(int32_t id, const SLightPointDesc& desc, int32_t moved) {
        if (id >= 0 && uint32_t(id) < kBankLights) SetPointLightFromDesc(uint32_t(id), desc, moved);
    }
    void RemovePointLight(int32_t id) {
        if (id >= 0 && uint32_t(id) < kBankLights) RemoveBankLight(uint32_t(id));
    }
    void AddLightBinding(int32_t id, const uint8_t* node16) {
        if (id >= 0 && node16 != nullptr) AddLightKeyEntry(uint32_t(id), node16);
    }
    void RemoveLightBinding(int32_t id) {
        if (id >= 0) RemoveLightKeyEntry(uint32_t(id));
    }
    int32_t AddPlacedLight(const SLightCapsuleDesc& desc) { return AddCapsuleLight(desc); }
    void RemovePlacedLight(int32_t id) {
        if (id >= 0) RemoveCapsuleLight(uint32_t(id));
    }
    // Loads and registers the light animation the description names (its ".anm" name read as ".lad").
    void SetUpEffectLightAnimation(SLightPointDesc* desc) { SetUpLightAnimation(desc, false); }
    // The point lights the elements added, in order (the list keeps the last 64).
    void AddEffectLight(int32_t id) { effectLights[effectLightCount++ % kEffectLightList] = id; }
    static constexpr uint32_t kEffectLightList = 64;
    float timelineValueA[2] = {}, timelineValueB[2] = {};
    float timelineValueC = 0.0f, timelineValueH = 0.0f, timelineValueI = 0.0f;
    uint32_t timelineColourD = 0, timelineColourE = 0;
    uint8_t timelineByteF = 0;
    float timelineVectorG[3] = {};
    float lightValueJ = 0.0f;
    int32_t lightFileLoaded = 0;
    int32_t lightFileSet = -1;
    int32_t effectLights[kEffectLightList] = {};
    uint32_t effectLightCount = 0;

private:
    void SetDefaultDirLights(int32_t set);
    void SwitchSlotOff(vqd::render_context* context, uint32_t slot);
    void SendLight(vqd::render_context* context, uint32_t slot, const SLightParam& light, bool always);
    void BindDirSet(vqd::render_context* context, int32_t set, bool withHemisphere);
    void BindPointLightsAt(const float* position, int32_t list);
    void BindPointLightsForModel(const float* position, const uint16_t* ids, int32_t count, int32_t list);
    void CollectVisibleCandidates(uint32_t slot, const float* position, int32_t list, float* d);
    void CollectCapsuleCandidates(uint32_t slot, const float* position, float* d);
    void CollectOneshotCandidates(uint32_t slot, const float* position, uint32_t listBit, float* d);
    void CollectKeyedCandidates(uint32_t slot, const float* position, float* d);
    void InsertOverrideLight(uint32_t slot);
    void UploadCandidates(vqd::render_context* context, uint32_t slot, int32_t kind);
    void UnbindPointLights(int32_t kind);
    void ApplyLightState(const SLightState& entry);
    SLightState* TopLightState(uint32_t slot);
    void UploadScattering(const SLightState& entry);
    void UploadFog(const SLightState& entry);
    void ApplyDirFileAtLoad(const SLightData* records, uint32_t count, int32_t fileNo, uint32_t version);
    void ApplyScatterFileAtLoad(const SLightData* records);
    SLightFileNode* ReadLightFileNode(const void* data, uint32_t size, SLightFileNode** list, uint32_t* version);
    void LoadBankRecords(const SLightFileNode& bank, bool atLoad);
    void SetUpLightAnimation(SLightPointDesc* desc, bool atLoad);
    void ShadowStrengthChanged(bool clamp);

    uint8_t lightStateOverflow_[kLightSlots] = {};
};

// The light manager while it exists, else null.
extern CActLightManager* g_pLightManager;
inline CActLightManager* GetLightManager() { return g_pLightManager; }

// The scene's character light for the calling thread: on, shining from the position toward the target with
// the intensity (the light manager's character override light); nothing without a light manager.
void SetSceneCharacterLight(const float position[3], const float target[3], float intensity);
// Turns the calling thread's scene character light off.
void ClearSceneCharacterLight();

// Spot cone test of a light record at a point: lights without the spot flag pass.
bool LightPassesCone(const SLightPointDesc& light, const float* position);
