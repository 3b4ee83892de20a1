// A particle body: a timed group of up to 32 emitters that share a clock, a transform, fades, an optional
// point light and a trail wind. Bodies are built from the "pib" members of particle archives and live in
// the particle manager's body table; instances count themselves in the reference count while they use one.
#pragma once

#include <cstdint>

class CPtcEmit;
class CFilePtc;

// Body flags.
constexpr uint32_t kPtcBodyLoops = 0x1;
constexpr uint32_t kPtcBodyLoaded = 0x2;
constexpr uint32_t kPtcBodyRefracts = 0x4;
constexpr uint32_t kPtcBodyUpright = 0x8;
constexpr uint32_t kPtcBodyTinted = 0x10;
constexpr uint32_t kPtcBodyLit = 0x20;
constexpr uint32_t kPtcBodyPointLight = 0x40;
constexpr uint32_t kPtcBodySamplesLights = 0x80;
constexpr uint32_t kPtcBodyFarSort = 0x100;
constexpr uint32_t kPtcBodyLatePass = 0x200;
constexpr uint32_t kPtcBodyOwnWind = 0x400;
constexpr uint32_t kPtcBodyStageWind = 0x800;
constexpr uint32_t kPtcBodyWaterMaskA = 0x1000;
constexpr uint32_t kPtcBodyWaterMaskB = 0x2000;
constexpr uint32_t kPtcBodyNeverCulled = 0x4000;
constexpr uint32_t kPtcBodyLightOnStage102 = 0x8000;
constexpr uint32_t kPtcBodyAttachedLight = 0x10000;
constexpr uint32_t kPtcBodyMainPass = 0x20000;
constexpr uint32_t kPtcBodySuppressed = 0x40000;
constexpr uint32_t kPtcBodyNearFade = 0x80000;

constexpr int32_t kPtcMaxEmitters = 32;
// Bodies with ids in this range are blood effects, hidden while the scenario turns blood off.
constexpr int32_t kPtcBloodIdFirst = 21070000;
constexpr int32_t kPtcBloodIdLast = 21079999;

class CPtcBody {
public:
    CPtcBody();
    virtual ~CPtcBody();
    CPtcBody(const CPtcBody&) = delete;
    CPtcBody& operator=(const CPtcBody&) = delete;

    // Appends an emitter (owned); false when the 32 slots are full (the emitter is then not taken).
    bool AddEmitter(CPtcEmit* emitter);
    void DeleteEmitters();
    // Clears the light fields, the emitter pointers (without deleting them) and the wind; flags stay.
    void Reset();
    // Loaded, or its own file has finished loading.
    bool IsReady() const;
    // Creates the owned particle file's loader for the path (heap category "EFFECT", mode 0); an earlier one
    // is deleted first.
    void LoadFile(const char* path);
    void ReleaseFile();
    // The owned file's data, or null.
    const void* GetFileData() const;
    CFilePtc* file = nullptr;
    // The n-th texture handle of the emitters' first name list that is not -1, or -1; and their number.
    int32_t GetTextureId(int32_t n) const;
    int32_t CountTextures() const;
    // Marks a blood body suppressed while the scenario has blood off.
    void UpdateSuppression();
    bool IsSuppressed() const { return (flags & kPtcBodySuppressed) != 0; }
    CPtcEmit* GetEmitter(int32_t i) const { return i >= 0 && i < emitterCount ? emitters[i] : nullptr; }

    int32_t id = -1;
    int32_t endTime = 0;
    int32_t phaseOffset = 0;
    float speed = 0.0f;
    float depthShiftDistance = 0.0f;
    int32_t lightKind = 0;
    uint8_t lightColour[4] = {};
    float lightIntensity = 0.0f;
    float lightRadius = 0.0f;
    float lightTime = 0.0f;
    uint32_t flags = 0;
    CPtcEmit* emitters[kPtcMaxEmitters] = {};
    uint8_t emitterCount = 0;
    int32_t referenceCount = 0;
    uint8_t group = 0;
    float bodyMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float scale[3] = {};
    float windSpeedMin = 0.0f, windSpeedMax = 0.0f;
    int32_t windSpeedPeriod = 0;
    float windRateMin = 0.0f, windRateMax = 0.0f;
    int32_t windRatePeriod = 0;
    int32_t echoCountMax = 0;
    float randomDelayMin = 0.0f, randomDelayMax = 0.0f;
    float farFadeLength = 0.0f, farFadeStart = 0.0f;
    float nearFadeLength = 0.0f, nearFadeStart = 0.0f;
};

