// The light manager's life, its directional lights and lighting scenes: construction and teardown, the
// frame, the per-light setters, switching and blending between light-file sets, and the light-area handlers.
#include "src/light_manager/light_manager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/block_pool.h"
#include "engine/base/heap.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"
#include "engine/system/job.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/hact/hact_manager.h"
#include "src/light_text/light_text.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/scene/scene_frame.h"
#include "src/scene/visibility_jobs.h"
#include "src/stage/light_animation.h"

// Holds directional, ambient, hemisphere and shadow settings per light set, where set 0 belongs to
// the characters and set 1 to the stage, and moves them from one lighting scene to another.
// SwitchLightFiles looks a file number up in dirFiles and fills two images in blend: from takes
// the lights as they stand, to takes the file's records. StepLightBlend, run by PostUpdate, then
// writes values between the two images into the live lights until the target is reached. The
// light-area handlers call the switches when mission and event state allow it. The constructor
// publishes the object through g_pLightManager, and the destructor withdraws it.
CActLightManager* g_pLightManager = nullptr;

namespace {
namespace light_manager_core {

constexpr uint32_t kLightManagerModes = 1u << 10;  // besides the default modes
constexpr int32_t kRootActionId = 0;
constexpr int32_t kHActManagerId = 112;
constexpr uint8_t kDefaultAmbient[4] = {96, 96, 96, 0};

// The default records, with their directions computed once before the game starts.
struct Defaults {
    SLightParam key, fill, hemisphere, overrideLight;
    float keyDirection[4];

    Defaults() {
        key = {kLightKindDirectional, {255, 255, 255, 255}, 0.0f, 1.2f, {1, -1, -1, 0}};
        fill = {kLightKindDirectional, {128, 128, 128, 255}, 0.0f, 1.2f, {-1, 1, 1, 0}};
        // The radius field of a hemisphere record carries the ground colour's four bytes, so 0.0f
        // here means a ground colour of four zero bytes.
        hemisphere = {kLightKindHemisphere, {255, 255, 255, 255}, 0.0f, 0.0f, {0, 0, 0, 0}};
        overrideLight = {kLightKindDirectional, {255, 255, 255, 255}, 0.0f, 0.6f, {-1, 1, 1, 0}};
        LightNormalise(key.position);
        LightNormalise(fill.position);
        LightNormalise(overrideLight.position);
        std::memcpy(keyDirection, key.position, sizeof keyDirection);
    }
};
const Defaults& DefaultLights() {
    // Built on the first call and shared afterwards, so the returned reference stays valid and
    // callers copy records out of it.
    static const Defaults defaults;
    return defaults;
}

// The default scattering state of the main slot.
constexpr SLightState kDefaultScatter = {{0x5F, 0x7A, 0xA5, 0x00}, 25.0f, 0.7f, 0.2f, 0.01f, 1.0f, 0};

// Maps a parameter into 0 to 1, with out-of-range input treated in two ways: negative values and
// values from 255 up become 0, while values above 1 but below 255 become 1. So 0.8 stays 0.8, 254
// gives 1 and 255 gives 0.
float ClampShadowParam(float x) {
    if (x >= 255.0f || x < 0.0f) return 0.0f;
    if (x > 1.0f) return 1.0f;
    return x;
}

// Interpolates in the 0 to 1 range and rounds back to a byte: 100 to 200 at t = 0.25 gives 125. A
// t outside 0 to 1 may overshoot, so the result is limited to 0 to 255 before the cast.
uint8_t LerpByte(uint8_t from, uint8_t to, float t) {
    const float a = float(from) / 255.0f, b = float(to) / 255.0f;
    const float v = std::nearbyint((a + (b - a) * t) * 255.0f);
    // Written as a negated test so that a NaN also ends up as 0 instead of reaching the cast.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : uint8_t(v);
}

void LerpColour(uint8_t* out, const uint8_t* from, const uint8_t* to, float t) {
    for (int i = 0; i < 4; ++i) out[i] = LerpByte(from[i], to[i], t);
}

float Lerp(float from, float to, float t) { return from + (to - from) * t; }

void CopyColour(uint8_t* out, const uint8_t* in) { std::memcpy(out, in, 4); }

// The ground colour shares storage with the float radius. It is moved as raw bytes with memcpy,
// because reading it as a number would give a meaningless value.
void GroundColour(const SLightParam& hemisphere, uint8_t* out) { std::memcpy(out, &hemisphere.radius, 4); }
void SetGroundColour(SLightParam& hemisphere, const uint8_t* in) { std::memcpy(&hemisphere.radius, in, 4); }

// The curve a stage file asks for in its SPOTFLAG; -1 leaves the curve as it is.
int32_t CurveOf(uint32_t spotFlag) {
    // Bit 31 selects curve 0, and bits 30 down to 27 select curves 1 to 4. The highest set bit
    // wins: 0x20000000 gives 2, and 0x48000000, with bits 30 and 27 set, gives 1.
    if (spotFlag & 0x80000000u) return 0;
    for (int32_t bit = 30, curve = 1; bit >= 27; --bit, ++curve)
        if (spotFlag & (1u << bit)) return curve;
    return -1;
}

}  // namespace light_manager_core
}  // namespace

// ---- life

CActLightManager::CActLightManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace light_manager_core;
    const Defaults& defaults = DefaultLights();
    hemisphere = defaults.hemisphere;
    lightSet[0] = 1;
    for (int32_t& s : boundDirSet) s = 3;
    // The ratio always follows the shadow direction it was computed from.
    static const float kHalf[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // Going through the setter fills shadowRatio too: for (0.5, 0.5, 0.5) it is 0.707 / 0.5, about
    // 1.414.
    SetShadowDirection(kHalf);
    for (int i = 0; i < 4; ++i) shadowDirFrom[i] = shadowDirTo[i] = 0.5f;
    scatterAnim = {0, 1, 300, 300, 300};
    // Set before the lighting query is registered, since the query reads this pointer and answers
    // false while it is null.
    g_pLightManager = this;
    // Drawing code asks the backend whether lighting is on: the calling slot's light set says so.
    vqd::gs_set_lighting_query(&CActLightManager::LightingOnForCallingSlot);

    for (int32_t set = 0; set < 3; ++set) {
        SetDefaultDirLights(set);
        dirEnabled[set][0] = dirEnabled[set][1] = 1;
        CopyColour(ambientColour[set], kDefaultAmbient);
        albedo[set] = 0.0f;
    }
    shadowDensity[0] = shadowDensity[1] = 0.0f;

    lightStates[0][0] = kDefaultScatter;
    scatterTarget = kDefaultScatter;
    UploadScattering(lightStates[0][0]);
    vqd::gs_set_fog_mode(0);

    m_modeMask |= kLightManagerModes;
    // An animation action that already exists is kept, so constructing the manager does not create
    // a second one under the same id.
    if (GetActionById(kLightAnimationActionId) == nullptr)
        CreateAction(kLightAnimationActionId, GetActionById(kRootActionId));

    // An allocation in this constructor may fail without stopping it: the pointer is tested before
    // the block is cleared or used, and PostUpdate sends no visibility jobs unless both
    // sphereTable and visibility exist.
    sphereTable = static_cast<float(*)[4]>(
        vqd::heap_alloc_aligned_tagged(sizeof(float[4]) * kBankLights, 128, __FILE__, __LINE__));
    if (sphereTable != nullptr) std::memset(sphereTable, 0, sizeof(float[4]) * kBankLights);
    void* work = vqd::heap_alloc_aligned_tagged(sizeof(SLightVisibilityWork), 128, __FILE__, __LINE__);
    if (work != nullptr) {
        std::memset(work, 0, sizeof(SLightVisibilityWork));
        visibility = new (work) SLightVisibilityWork;
    }
    // The storage size must come from the same block size and count as the block_pool_create_in
    // call below. Both use at least 192 bytes per block, even when SLightPoint is smaller.
    const uint32_t poolBytes = vqd::block_pool_storage_size(sizeof(SLightPoint) <= 192 ? 192 : sizeof(SLightPoint),
                                                            kBankLights);
    recordPoolMemory = vqd::heap_alloc_aligned_tagged(poolBytes, 16, __FILE__, __LINE__);
    if (recordPoolMemory != nullptr)
        recordPool = vqd::block_pool_create_in(sizeof(SLightPoint) <= 192 ? 192 : sizeof(SLightPoint), kBankLights,
                                               recordPoolMemory);
    if (lightKeys == nullptr) {
        // The pushed heap category applies to this one allocation; the pop below must stay paired
        // with it, or later allocations would land in the wrong category.
        vqd::heap_push_category(2, 0);
        lightKeys = static_cast<SLightKeyEntry*>(
            vqd::heap_alloc_tagged(sizeof(SLightKeyEntry) * kLightKeyEntries, __FILE__, __LINE__));
        vqd::heap_pop_category();
        if (lightKeys != nullptr) std::memset(lightKeys, 0, sizeof(SLightKeyEntry) * kLightKeyEntries);
    }
    overrideLight = {};
    overrideLight.light = defaults.overrideLight;
}

CActLightManager::~CActLightManager() {
    vqd::heap_free(lightKeys);
    lightKeys = nullptr;
    // The lights are cleared while the pool, the sphere table and the visibility work still exist;
    // those are released further down.
    ClearPointLights();
    ClearOneshotLights();
    FreeLightFileLists();
    ClearCapsuleLights();
    if (CActionBase* animation = GetActionById(kLightAnimationActionId)) animation->DestroyNow();
    vqd::heap_free(visibility);
    visibility = nullptr;
    vqd::heap_free(sphereTable);
    sphereTable = nullptr;
    // The pool lives inside recordPoolMemory, so it is destroyed before that memory is freed.
    if (recordPool != nullptr) vqd::block_pool_destroy(recordPool);
    recordPool = nullptr;
    vqd::heap_free(recordPoolMemory);
    recordPoolMemory = nullptr;
    // The global is withdrawn only if it still points here. If another manager has been
    // constructed since, its pointer and its lighting query stay in place.
    if (g_pLightManager == this) {
        g_pLightManager = nullptr;
        vqd::gs_set_lighting_query(nullptr);
    }
}

// Serves as a plain callback without an object, so it finds the manager through the global. A
// light set of 0 means lighting off; a missing manager or a slot number beyond kLightSlots also
// answers false.
bool CActLightManager::LightingOnForCallingSlot() {
    const CActLightManager* lights = g_pLightManager;
    const uint32_t slot = vqd::gs_worker_slot();
    return lights != nullptr && slot < kLightSlots && lights->lightSet[slot] != 0;
}

// Replaces the two light records but leaves dirEnabled and boundDirSet alone. Callers that do this
// after construction mark boundDirSet[0] themselves.
void CActLightManager::SetDefaultDirLights(int32_t set) {
    const light_manager_core::Defaults& defaults = light_manager_core::DefaultLights();
    dirLights[set][0] = defaults.key;
    dirLights[set][1] = defaults.fill;
}

// ---- the frame

void CActLightManager::PostUpdate() {
    // The visibility jobs go out once the camera has set up the view of this frame.
    static const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The jobs run alongside the light steps below, and their ticket is kept so that the frame can
    // wait for them.
    if (visibility != nullptr && sphereTable != nullptr)
        visibilityTicket = CullSpheresJobs(visibility->flags, visibility->depths, sphereTable, BankLightsEnd(), kIdentity);
    StepOneshotLights();
    if (scatterAnimEnabled != 0) StepScatterAnimation();
    StepLightBlend();
    // The wait has to stay ahead of BuildVisibleLightLists, because the jobs were handed the
    // visibility flags and depths to work on.
    vqd::job_wait_batch(visibilityTicket);
    BuildVisibleLightLists();
}

// ---- per-light setters

uint32_t CActLightManager::GetDirLightColor(int32_t set, int32_t light) const {
    // The cast to unsigned rejects negative numbers with the same test, since -1 becomes
    // 4294967295. The set number is not tested here or in the setters, so callers must pass a
    // valid one.
    if (uint32_t(light) >= 2) return 0;
    uint32_t colour;
    // Copies the bytes in memory order: on a little-endian machine the default fill colour {128,
    // 128, 128, 255} reads as 0xFF808080.
    std::memcpy(&colour, dirLights[set][light].colour, 4);
    return colour;
}

float CActLightManager::GetDirLightIntensity(int32_t set, int32_t light) const {
    return uint32_t(light) >= 2 ? 0.0f : dirLights[set][light].intensity;
}

// Writes four floats to out, and the same four to out2 unless it is null. A light number other
// than 0 or 1 yields (0, 0, 1, 1) rather than leaving the outputs unset.
void CActLightManager::GetDirLightDir(int32_t set, int32_t light, float* out, float* out2) const {
    static const float kNone[4] = {0, 0, 1, 1};
    const float* d = uint32_t(light) >= 2 ? kNone : dirLights[set][light].position;
    std::memcpy(out, d, sizeof(float[4]));
    if (out2 != nullptr) std::memcpy(out2, d, sizeof(float[4]));
}

void CActLightManager::SetDirLightColor(int32_t set, int32_t light, uint32_t colour) {
    if (uint32_t(light) >= 2) return;
    std::memcpy(dirLights[set][light].colour, &colour, 4);
    // 3 is none of the set numbers 0 to 2, so the entry no longer names a set as bound after its
    // lights have changed. A new setter for directional lights needs the same line.
    boundDirSet[0] = 3;
}

void CActLightManager::SetDirLightIntensity(int32_t set, int32_t light, float intensity) {
    if (uint32_t(light) >= 2) return;
    dirLights[set][light].intensity = intensity;
    boundDirSet[0] = 3;
}

void CActLightManager::SetDirLightEnabled(int32_t set, int32_t light, int32_t enabled) {
    if (uint32_t(light) >= 2) return;
    dirEnabled[set][light] = enabled;
    boundDirSet[0] = 3;
}

void CActLightManager::SetDirLightDir(int32_t set, int32_t light, const float* direction) {
    if (uint32_t(light) >= 2) return;
    SLightParam& l = dirLights[set][light];
    // A direction is three floats: callers hand three-float vectors (and records whose w is something else).
    std::memcpy(l.position, direction, 3 * sizeof(float));
    // Clearing w matters because the caller's fourth value is not copied and the record's old one
    // would otherwise remain.
    l.position[3] = 0.0f;
    // Other kinds keep the vector exactly as given, so the kind must be right before the direction
    // is set.
    if (l.kind == kLightKindDirectional) LightNormalise(l.position);
    boundDirSet[0] = 3;
}

// Takes the record whole, its kind included. Unlike SetDirLightDir it does not normalise, so a
// directional record should arrive with a unit direction.
void CActLightManager::SetDirLight(int32_t set, int32_t light, const SLightParam& record) {
    if (uint32_t(light) >= 2) return;
    dirLights[set][light] = record;
    boundDirSet[0] = 3;
}

uint32_t CActLightManager::GetAmbientColor(int32_t set) const {
    uint32_t colour;
    std::memcpy(&colour, ambientColour[set], 4);
    return colour;
}

void CActLightManager::SetAmbientColor(int32_t set, uint32_t colour) { std::memcpy(ambientColour[set], &colour, 4); }

void CActLightManager::SetHemisphereColours(uint32_t sky, uint32_t ground) {
    std::memcpy(hemisphere.colour, &sky, 4);
    // The ground colour goes into the bytes of radius, where GroundColour reads it back.
    std::memcpy(&hemisphere.radius, &ground, 4);
}

// Reads four floats from direction, so a three-float vector is too short here, unlike in
// SetDirLightDir.
void CActLightManager::SetShadowDirection(const float* direction) {
    std::memcpy(shadowDirection, direction, sizeof shadowDirection);
    const float horizontal = std::sqrt(direction[0] * direction[0] + direction[2] * direction[2]);
    // Horizontal length per unit of height: (3, -2, 4) gives 5 / 2 = 2.5. The y component must be
    // non-zero for a finite ratio.
    shadowRatio = horizontal / std::fabs(direction[1]);
}

// Sends the stored shadow values to the shadow map. Clamping affects only the values passed on;
// the members keep what the setters were given. Without a shadow map nothing is sent, but the
// members still hold the new values.
void CActLightManager::ShadowStrengthChanged(bool clamp) {
    if (!CShadowMap::Exists()) return;
    using light_manager_core::ClampShadowParam;
    if (clamp) {
        // Parameter C goes as it is: a negative value asks the shadow map for its default.
        CShadowMap::SetStrength(shadowDensity[0], shadowDensity[1], ClampShadowParam(shadowParamA),
                                ClampShadowParam(shadowParamB), shadowParamC);
    } else {
        CShadowMap::SetStrength(shadowDensity[0], shadowDensity[1], shadowParamA, shadowParamB, shadowParamC);
    }
}

void CActLightManager::SetShadowDensity(int32_t set, float value) {
    shadowDensity[set] = value;
    // Sends parameters A and B unclamped, whereas the parameter setters below send them clamped;
    // whichever setter runs last decides what the shadow map holds.
    ShadowStrengthChanged(false);
}

void CActLightManager::SetShadowParamA(float value) {
    shadowParamA = value;
    ShadowStrengthChanged(true);
}

void CActLightManager::SetShadowParamB(float value) {
    shadowParamB = value;
    ShadowStrengthChanged(true);
}

void CActLightManager::SetShadowParamC(float value) {
    shadowParamC = value;
    ShadowStrengthChanged(true);
}

// ---- lighting scenes

int32_t CActLightManager::SwitchLightFiles(int32_t charaNo, int32_t stageNo, int32_t force) {
    using namespace light_manager_core;
    // Returns 2 when a requested number is already in force, 1 when a loaded file matched, and 0
    // when none did. With force at 0, one number already in force ends the whole call, whatever
    // the other number is.
    blend.charaPrepared = 0;
    if (force == 0) {
        if (charaNo != kLightSwitchUnchanged && charaNo == charaFileNo) return 2;
        if (stageNo != kLightSwitchUnchanged && stageNo == stageFileNo) return 2;
    }
    bool matched = false, stageMatched = false;
    // Light set s (0 the characters', 1 the stage's) of a blend image as the lights stand now.
    const auto takeCurrentSet = [this](SLightBlendImage& image, int32_t s) {
        // These helpers photograph the live lights. Starting a blend from live values, not from
        // the previous target, keeps a switch in mid-blend from jumping.
        CopyColour(image.keyColour[s], dirLights[s][0].colour);
        image.keyIntensity[s] = dirLights[s][0].intensity;
        CopyColour(image.fillColour[s], dirLights[s][1].colour);
        image.fillIntensity[s] = dirLights[s][1].intensity;
        image.shadowDensity[s] = shadowDensity[s];
        CopyColour(image.ambient[s], ambientColour[s]);
    };
    // The stage set with the shadow parameters.
    const auto takeCurrentStage = [&takeCurrentSet, this](SLightBlendImage& image) {
        takeCurrentSet(image, 1);
        image.shadowParamA = shadowParamA;
        image.shadowParamB = shadowParamB;
    };
    // The character set with the albedo and the hemisphere.
    const auto takeCurrentCharacter = [&takeCurrentSet, this](SLightBlendImage& image) {
        takeCurrentSet(image, 0);
        image.albedo = albedo[0];
        CopyColour(image.sky, hemisphere.colour);
        GroundColour(hemisphere, image.ground);
        image.hemisphereLevel = hemisphereLevel;
    };
    // The walk does not stop at a match, since the character file and the stage file may be
    // separate nodes. They may come in either order: a character node found after the stage node
    // overwrites the set 0 values the stage branch filled in.
    for (SLightFileNode* node = dirFiles; node != nullptr; node = node->next) {
        // Records are read by position: the direct, ambient and hemisphere records must all be there.
        if (node->count < 3) continue;
        const SLightData* r = node->records;
        if (charaNo != kLightSwitchUnchanged && node->fileNo == charaNo) {
            matched = true;
            charaFileNo = node->fileNo;
            // Directions change at once; the blend images hold only colours, intensities and
            // levels.
            SetDirLightDir(0, 0, r[0].pos);
            SetDirLightDir(0, 1, r[0].pos1);
            SLightBlendImage& to = blend.to;
            SLightBlendImage& from = blend.from;
            // CopyColour takes four bytes starting at the named field, so the three fields after
            // it in the record are read as well.
            CopyColour(to.keyColour[0], &r[0].red);
            to.keyIntensity[0] = r[0].intensity;
            CopyColour(to.fillColour[0], &r[0].ambientRed);
            to.fillIntensity[0] = r[0].intensity2;
            to.shadowDensity[0] = r[0].shadowDeep;
            CopyColour(to.ambient[0], &r[1].ambientRed);
            to.albedo = r[0].albedo;
            CopyColour(to.sky, &r[2].red);
            CopyColour(to.ground, &r[2].ambientRed);
            to.hemisphereLevel = int32_t(r[2].ambientMax);
            takeCurrentCharacter(from);
            // A character match only prepares the images. The blend is made active by a stage
            // match or by StartLightBlend.
            blend.charaPrepared = 1;
        }
        // Stage files are listed under their number plus kStageFileOffset. The sum is made in 64
        // bits so that a large stageNo cannot overflow, and stageFileNo is stored without the
        // offset to compare directly with stageNo.
        if (stageNo != kLightSwitchUnchanged && int64_t(node->fileNo) == int64_t(stageNo) + kStageFileOffset) {
            matched = stageMatched = true;
            stageFileNo = node->fileNo - kStageFileOffset;
            SetDirLightDir(1, 0, r[0].pos);
            SetDirLightDir(1, 1, r[0].pos1);
            const int32_t curve = CurveOf(r[0].spotFlag);
            if (curve >= 0) blend.curve = curve;
            SLightBlendImage& to = blend.to;
            SLightBlendImage& from = blend.from;
            CopyColour(to.keyColour[1], &r[0].red);
            to.keyIntensity[1] = r[0].intensity;
            CopyColour(to.fillColour[1], &r[0].ambientRed);
            to.fillIntensity[1] = r[0].intensity2;
            to.shadowDensity[1] = r[0].shadowDeep;
            CopyColour(to.ambient[1], &r[1].ambientRed);
            to.shadowParamA = r[0].rayleighDecrease;
            to.shadowParamB = r[0].mieDecrease;
            blend.length = r[0].rotateY;
            takeCurrentStage(from);
            // With no character file prepared, both images get the same set 0 values, so
            // interpolating between them changes nothing for the characters.
            if (blend.charaPrepared == 0) {
                // Set 0 stays where it is.
                takeCurrentCharacter(from);
                takeCurrentCharacter(to);
            }
            // Curve 0 means no transition: with a length of 0 the next StepLightBlend writes the
            // target directly.
            if (blend.curve == 0) blend.length = 0;
            blend.active = 1;
            blend.t = 0.0f;
            blend.counter = 0;
            std::memcpy(shadowDirFrom, shadowDirection, sizeof shadowDirFrom);
            // The shadow follows the second record's direction when that record's spotFlag is
            // exactly 1, and the key light's direction otherwise.
            const float* to4 = r[1].spotFlag == 1 ? r[1].pos : r[0].pos;
            std::memcpy(shadowDirTo, to4, sizeof shadowDirTo);
        }
    }
    // A blend already running keeps its own stage images; overwriting them here would freeze the
    // stage halfway to its target.
    if (matched && !stageMatched && blend.active == 0) {
        // A character-only switch leaves the stage lighting where it is. The stage target may be left from
        // an earlier stage, or never set when the stage was lit by its load-time file, and the blend that
        // follows writes it.
        takeCurrentStage(blend.from);
        takeCurrentStage(blend.to);
        std::memcpy(shadowDirFrom, shadowDirection, sizeof shadowDirFrom);
        std::memcpy(shadowDirTo, shadowDirection, sizeof shadowDirTo);
    }
    if (matched) return 1;

    const Defaults& defaults = DefaultLights();
    // No file matched. Number 0 then asks for the built-in lighting of that set; other numbers
    // leave the lights as they are.
    if (charaNo == 0) {
        SetDefaultDirLights(0);
        std::memset(ambientColour[0], 0, 4);
        albedo[0] = 0.0f;
        shadowDensity[0] = 0.8f;
        hemisphere = defaults.hemisphere;
        hemisphereLevel = 128;
    }
    if (stageNo == 0) {
        SetDefaultDirLights(1);
        SetShadowDirection(defaults.keyDirection);
        std::memset(ambientColour[1], 0, 4);
        albedo[1] = 0.0f;
        shadowDensity[1] = 0.8f;
        shadowParamA = shadowParamB = 0.8f;
    }
    if (charaNo == 0 || stageNo == 0) {
        boundDirSet[0] = 3;
        blend.curve = 0;
        // Stops a running blend, which would otherwise write its old target over the defaults on
        // the next step.
        blend.active = 0;
        overrideLight = {};
        overrideLight.light = defaults.overrideLight;
    }
    return 0;
}

// Despite the name nothing is gradual here: a length of 0 sends StepLightBlend into its final
// branch, so the target is in force when this returns.
void CActLightManager::StartLightBlend() {
    blend.active = 1;
    blend.length = 0;
    StepLightBlend();
}

// Applies the factor left by the previous call, then works out the next one. With length 4, curve
// 1 and a time factor of 1, successive calls apply 0, 0, 0.25 and 0.5, and the fifth writes the
// target.
void CActLightManager::StepLightBlend() {
    using namespace light_manager_core;
    if (blend.active == 0) return;
    const SLightBlendImage& from = blend.from;
    const SLightBlendImage& to = blend.to;
    // The closing step copies the target instead of interpolating, so the end values are exact
    // whatever the curve's last factor was.
    if (blend.length == 0) {
        blend.active = 0;
        for (int32_t set = 0; set < 2; ++set) {
            CopyColour(dirLights[set][0].colour, to.keyColour[set]);
            dirLights[set][0].intensity = to.keyIntensity[set];
            CopyColour(dirLights[set][1].colour, to.fillColour[set]);
            dirLights[set][1].intensity = to.fillIntensity[set];
            CopyColour(ambientColour[set], to.ambient[set]);
        }
        albedo[0] = to.albedo;
        // Densities go before parameters A and B: the density setter sends the parameters
        // unclamped, and the later parameter setters replace them with clamped ones.
        SetShadowDensity(0, to.shadowDensity[0]);
        SetShadowDensity(1, to.shadowDensity[1]);
        CopyColour(hemisphere.colour, to.sky);
        SetGroundColour(hemisphere, to.ground);
        hemisphereLevel = uint8_t(to.hemisphereLevel);
        SetShadowParamA(to.shadowParamA);
        SetShadowParamB(to.shadowParamB);
        boundDirSet[0] = 3;
        SetShadowDirection(shadowDirTo);
        return;
    }

    eventLighting = 0;
    const float t = blend.t;
    for (int32_t set = 0; set < 2; ++set) {
        LerpColour(dirLights[set][0].colour, from.keyColour[set], to.keyColour[set], t);
        boundDirSet[0] = 3;
        LerpColour(dirLights[set][1].colour, from.fillColour[set], to.fillColour[set], t);
        boundDirSet[0] = 3;
        LerpColour(ambientColour[set], from.ambient[set], to.ambient[set], t);
        dirLights[set][0].intensity = Lerp(from.keyIntensity[set], to.keyIntensity[set], t);
        dirLights[set][1].intensity = Lerp(from.fillIntensity[set], to.fillIntensity[set], t);
        SetShadowDensity(set, Lerp(from.shadowDensity[set], to.shadowDensity[set], t));
        albedo[set] = Lerp(from.albedo, to.albedo, t);
    }
    LerpColour(hemisphere.colour, from.sky, to.sky, t);
    // The ground colour is interpolated in a local array because its place in the hemisphere
    // record is a float field.
    uint8_t ground[4];
    LerpColour(ground, from.ground, to.ground, t);
    SetGroundColour(hemisphere, ground);
    boundDirSet[0] = 3;
    hemisphereLevel = uint8_t(int32_t(Lerp(float(from.hemisphereLevel), float(to.hemisphereLevel), t)));
    SetShadowParamA(Lerp(from.shadowParamA, to.shadowParamA, t));
    SetShadowParamB(Lerp(from.shadowParamB, to.shadowParamB, t));

    // The factor of the next step.
    const uint32_t n = blend.length, c = blend.counter;
    const float step = GetTimeFactor();
    if (c == n) {
        blend.t = 0.0f;
    } else {
        // For c = 2, n = 4 and a time factor of 1, linear is 0.5; curve 2 gives 0.25 and curve 3
        // gives 0.0625. Curve 4 ignores the time factor and takes the sine of c * (0x4000 / n),
        // here 2 * 4096 = 8192.
        const float linear = float(c) * step / float(n);
        switch (blend.curve) {
        case 1: blend.t = linear; break;
        case 2: blend.t = linear * linear; break;
        case 3: blend.t = linear * linear * linear * linear; break;
        case 4: blend.t = vqd::angle16_sin(int32_t(c * (0x4000u / n))); break;
        default: break;
        }
    }
    // The first step leaves the shadow direction alone. Later steps use the factor just computed,
    // so the shadow runs one step ahead of the colours.
    if (c != 0) {
        float v[4];
        for (int i = 0; i < 4; ++i) v[i] = Lerp(shadowDirFrom[i], shadowDirTo[i], blend.t);
        // Interpolating between opposite directions can pass through zero, as (1, -1, 0) and (-1,
        // 1, 0) do at 0.5. That vector has no usable ratio, so the previous direction is kept for
        // the step.
        if (v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f || v[3] != 0.0f) SetShadowDirection(v);
    }
    blend.counter = c + 1;
    // Once the counter reaches the length, a length of 0 makes the next call the closing step,
    // which also clears blend.active.
    if (blend.counter >= n) blend.length = 0;
}

void CActLightManager::ResetLights() {
    stageLightsFlag = 0;
    using namespace light_manager_core;
    const Defaults& defaults = DefaultLights();
    SetDefaultDirLights(0);
    SetDefaultDirLights(1);
    SetShadowDirection(defaults.keyDirection);
    std::memset(ambientColour[0], 0, 4);
    std::memset(ambientColour[1], 0, 4);
    ClearPointLights();
    ClearOneshotLights();
    ClearCapsuleLights();

    // Scattering states are kept per worker slot, and only the calling slot's are reset: its depth
    // returns to 0 and its base entry is refilled and uploaded.
    const uint32_t s = vqd::gs_worker_slot();
    if (s < kLightSlots) {
        lightStateDepth[s] = 0;
        lightStateOverflow_[s] = 0;
        lightStates[s][0] = kDefaultScatter;
        UploadScattering(lightStates[s][0]);
    }
    scatterAnimEnabled = 0;
    SetLightStateMode(0);

    for (float& a : albedo) a = 0.0f;
    // Written to the fields directly, so unlike the setters these lines send nothing to the shadow
    // map.
    shadowDensity[0] = shadowDensity[1] = 0.8f;
    shadowParamA = shadowParamB = 0.8f;
    boundDirSet[0] = 3;
    FreeLightFileLists();
    hemisphere = defaults.hemisphere;
    hemisphereLevel = 128;
    scatterAnim = {0, 1, 300, 300, 300};
    lastBinding[0] = {};
    blend.curve = 0;
    // Without this, a blend in progress would overwrite the reset lights at the next PostUpdate.
    blend.active = 0;
    overrideLight = {};
    overrideLight.light = defaults.overrideLight;
    stageShadowAlbedo = 1.0f;
}

// ---- light areas

namespace {
namespace light_manager_core {

// Whether the light-area handlers may act now.
bool AreasMayAct(const CActLightManager& lights, int32_t event) {
    if (event != 1 || lights.lightsLocked != 0) return false;
    // Outside any mission (no manager) the stage's areas switch nothing.
    if (g_pMissionManager == nullptr || IsMissionFlagBit29() != 0) return false;
    // The cast gives null when the action is absent or of another type, and both cases count as no
    // scene playing.
    auto* hact = dynamic_cast<CActionHActManager*>(GetActionById(kHActManagerId));
    return hact == nullptr || !hact->IsPlaying();
}

}  // namespace light_manager_core
}  // namespace

// Kind 1 areas switch the character file and kind 3 areas the stage file, each leaving the other
// number unchanged; other kinds do nothing. dirAreaSwitchOff blocks this handler but not the two
// below.
void CActLightManager::OnDirLightArea(const SLightArea& area, int32_t event) {
    if (!light_manager_core::AreasMayAct(*this, event) || dirAreaSwitchOff == 1) return;
    int32_t result = 0;
    if (area.kind == 1) result = SwitchLightFiles(area.number, kLightSwitchUnchanged, 0);
    else if (area.kind == 3) result = SwitchLightFiles(kLightSwitchUnchanged, area.number, 0);
    else return;
    // While a screen fade is active, a matched switch takes effect at once instead of blending
    // over several frames.
    if (result == 1 && ScreenFadeIsActive()) StartLightBlend();
}

void CActLightManager::OnBankLightArea(const SLightArea& area, int32_t event) {
    // Shares the gate with the other handlers, so a lock, a playing scene or a missing mission
    // manager holds back point-light banks and scattering as well.
    if (!light_manager_core::AreasMayAct(*this, event)) return;
    SwitchPointLightBank(area.number);
}

void CActLightManager::OnScatterLightArea(const SLightArea& area, int32_t event) {
    if (!light_manager_core::AreasMayAct(*this, event)) return;
    SwitchScatterFile(area.number);
}
