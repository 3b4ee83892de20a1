// The stage water seen from the camera: the part of the picture below the water line is tinted as under
// water and, with the camera below the surface, the surface is drawn from beneath (draw group 9, confirmed
// by a line test against water materials). It also keeps the particles' water masks of passes 16 and 17.
#pragma once

#include <cstdint>

#include "engine/gs/target_packets.h"
#include "src/effect/effect_updater.h"

class WaterMapRender;
namespace vqd {
struct cgs_model;
}

constexpr int32_t kWaterfaceKeepAlive = 120;
constexpr int32_t kWaterfaceDrawGroup = 9;
constexpr int32_t kWaterfaceUpdateKind = 1;

// The water's colour pair (two constant registers handed to the shaders) of the ground found under a point
// (collision materials 16 and 27), or null.
const float (*FindWaterKind(const float* point, float waterLevel))[4];

class EffectWaterface : public Singleton<EffectWaterface>, public EffectUpdater {
public:
    EffectWaterface();
    ~EffectWaterface() override;
    int32_t Setup() override;
    // Counts the keep-alive down (the water map goes at the end) and scrolls the flow; always active.
    int32_t IsActive() override;
    void RunPass(int32_t group) override;

    // Before pass 16 (mask 0) or 17 (mask 1): a set flag clears the bound target's colour to 0; the
    // mask-drawn flag starts again.
    void BeginWaterMaskPass(int32_t flag) {
        maskFlag = flag;
        maskDrawn = 0;
        if (flag != 0) vqd::gs_clear(1, 0);
    }
    // After pass 16 (index 0) or 17 (index 1): the mask the particles drew is applied to the picture.
    void MaskStep(int32_t index) {
        if (index != 0 && index != 1) return;
        ++maskSteps[index];
        ApplyWaterMask(index);
    }
    // Only while the mask-drawn flag is set: the composite of the main target through mask A (0) or B (1).
    void ApplyWaterMask(int32_t which);
    // The ripple manager is going away.
    void OnRippleManagerDestroyed() { ++rippleNotices; }

    // The band of the near rectangle under the water: 0 corners when the whole rectangle is above it.
    static int32_t ComputeUnderwaterBand(const float (*view)[4], const float (*projection)[4], const float* plane,
                                         float out[4][3]);

    int32_t keepAlive = 0;
    WaterMapRender* waterMap = nullptr;
    const float (*waterKind)[4] = nullptr;  // two colours
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float flowOffset[4] = {};
    float drift[4] = {};
    UpdaterLink groupLink{this};
    int32_t maskFlag = 0;
    int32_t maskDrawn = 0;
    uint32_t maskSteps[2] = {};
    uint32_t rippleNotices = 0;
    uint32_t draws = 0;  // frames that drew the band
};

// Made by the ripple manager: flow and drift drawn from the shared generator, registered with the effect
// update manager when there is an action manager to hold it.
EffectWaterface* CreateEffectWaterface();
inline EffectWaterface* GetWaterfaceEffect() { return EffectWaterface::GetInstance(); }
inline EffectWaterface* CreateWaterfaceEffect() {
    if (EffectWaterface* existing = GetWaterfaceEffect()) return existing;
    return CreateEffectWaterface();
}
inline void DestroyWaterfaceEffect() { delete GetWaterfaceEffect(); }

// ---- the water-surface splash particles: a generator per human cuts its limb segments against the water
// surface each frame and emits splashes, ripples and sounds along the crossings; their manager (update
// group 2) steps every generator and thins the splashes out after many were emitted recently.
class Human;

constexpr int32_t kSplashBones = 12;
constexpr int32_t kSplashSegments = 9;
constexpr int32_t kSplashRingFrames = 30;
// At most this many splashes per segment and frame: a pose that jumps far in one frame keeps the rest of
// its water line for later frames instead of flooding the particle manager.
constexpr int32_t kSplashesPerSegmentFrame = 64;

// What a water face answers at a position: status 0 on the sea, 3 no status from the face (the ground
// material decides), 4 no water here; the water plane (n, w) there; and the lift added to every splash.
constexpr int32_t kWaterfaceOnSea = 0;
constexpr int32_t kWaterfaceNoStatus = 3;
constexpr int32_t kWaterfaceNoWater = 4;
struct WaterfaceAnswer {
    int32_t status = kWaterfaceNoStatus;
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float lift[4] = {};
};

// One entry of a splash table: from this speed (units per frame) on, the particle, the spacing along the
// water line and the sound cue (-1 none).
struct SplashEntry {
    float minimumSpeed;
    uint32_t particle;
    float spacing;
    int32_t cue;
};
struct SplashTable {
    int32_t count;
    const SplashEntry* entries;
};
// The splash kind of a ground material (16 → 0, 25 → 1, 27 → 2, anything else 3: no splashes), and the
// table of a kind for a segment group (0 limbs, 1 body); null for kind 3.
int32_t SplashKindOfMaterial(int32_t material);
const SplashTable* SplashTableOf(int32_t kind, int32_t group);

class EffectWaterfacePtcTypes {
public:
    virtual ~EffectWaterfacePtcTypes() = default;
};

// A point where a segment crosses the water, and when in the frame (0 previous, 1 current).
struct SplashCrossing {
    float point[4];
    float time;
};

class EffectWaterfacePtcGen : public EffectWaterfacePtcTypes {
public:
    explicit EffectWaterfacePtcGen(Human* human = nullptr) : owner(human) {}
    ~EffectWaterfacePtcGen() override;
    EffectWaterfacePtcGen(const EffectWaterfacePtcGen&) = delete;
    EffectWaterfacePtcGen& operator=(const EffectWaterfacePtcGen&) = delete;

    // This frame's bone positions and their sides of the answer's plane.
    virtual void SampleBones();
    // The reference position (the motion's root); refreshes the ground material and the kind.
    virtual void GetReference(float out[4]);
    virtual bool IsEnabled();

    // Reference, water answer, pending water lines and registration; false when the manager cannot be had.
    bool Setup();
    void Update();
    bool FindWaterCrossing(int32_t segment, SplashCrossing out[2]) const;
    static const SplashEntry* FindSplashEntry(const SplashTable& table, const SplashCrossing crossing[2]);
    // Splashes along a crossing; the number emitted.
    int32_t EmitSplashes(int32_t segment, const SplashEntry& entry, const SplashCrossing crossing[2]);
    void SetOwnBoneTable(uint32_t* table);
    // The ground material as the motion reports it; a seam for owners that know it otherwise.
    void SetGroundMaterial(int32_t material);

    Human* owner = nullptr;
    int32_t primed = 0;  // sampled once since it was last enabled
    const uint32_t* bones = nullptr;
    uint8_t previousSide[kSplashBones] = {};
    float previousPosition[kSplashBones][4] = {};
    float waterLine[kSplashSegments] = {};
    EffectListLink<EffectWaterfacePtcGen> link{this};
    int32_t groundMaterial = 0;
    int32_t kind = 3;
    uint8_t side[kSplashBones] = {};
    float position[kSplashBones][4] = {};
    WaterfaceAnswer answer;
    uint32_t segmentMask = 0;
    uint32_t boneMask = 0;
};

// A generator for an owner that holds only the bone matrices of a drawn human model, not a moving human:
// the bones are the translations of its own copy of the matrices, and the ground under the hips is found
// by a line test. It splashes while its owner says it is enabled.
class EffectWaterfacePtcGenHumanDraw : public EffectWaterfacePtcGen {
public:
    static constexpr int32_t kHipsBone = 4;
    ~EffectWaterfacePtcGenHumanDraw() override;
    void SampleBones() override;
    // The hips' translation; the material is that of the ground up to 100 units below them.
    void GetReference(float out[4]) override;
    bool IsEnabled() override { return enabled; }
    // Copies one matrix per bone of the model.
    void CopyMatrices(const float (*in)[16]);

    bool enabled = false;
    const vqd::cgs_model* model = nullptr;
    float (*matrices)[16] = nullptr;
    uint32_t matrixCount = 0;
    int32_t matrixIndex[kSplashBones] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // -1: bone absent
};

class EffectWaterfacePtcMngr : public Singleton<EffectWaterfacePtcMngr>,
                               public EffectWaterfacePtcTypes,
                               public EffectUpdater {
public:
    // A water surface. All faces form one program-wide list, newest first; only the first is asked. A face
    // leaves the list when destroyed.
    class Waterface {
    public:
        Waterface() = default;
        virtual ~Waterface() { Unlink(); }
        Waterface(const Waterface&) = delete;
        Waterface& operator=(const Waterface&) = delete;
        virtual void Query(WaterfaceAnswer* out, const float* position) = 0;
        void Unlink() { link.unlink(); }
        otl::link<Waterface> link{this};
    };

    static constexpr int32_t kUpdateGroup = 2;
    ~EffectWaterfacePtcMngr() override;
    int32_t Setup() override;
    // Advances the ring of recent splash counts, updates every generator; false with no generator left.
    int32_t IsActive() override;
    void AdvanceRing();
    void AddSplashes(int32_t count);

    EffectList<EffectWaterfacePtcGen> generators;
    uint32_t recentTotal = 0;
    float fraction = 0.0f;
    int32_t cursor = 0;
    uint32_t ring[kSplashRingFrames] = {};
};

// The splash manager, made and registered when there is none; null when it cannot be had.
EffectWaterfacePtcMngr* GetOrCreateWaterfacePtcMngr();
// The bone mask of a skeleton (node names): 4095 and the shared table when every default index names its
// bone; otherwise a table of its own for the bones found.
uint32_t FindSplashBones(EffectWaterfacePtcGen* generator, const void* model);
uint32_t SplashSegmentMask(uint32_t boneMask);

// A generator for the human linked into the manager (made on demand); null when either cannot be had.
EffectWaterfacePtcGen* CreateWaterfacePtcGen(Human* human);
// One frame of a generator: its water answer, its bones' sides and the splashes of the segments that crossed.
void UpdateWaterfacePtcGen(EffectWaterfacePtcGen* generator);

// A generator for a model whose bone matrices (one per bone of the model) the caller holds, linked into the
// manager and not yet enabled; null when the model lacks the bones of every segment or on a failed allocation.
EffectWaterfacePtcGenHumanDraw* CreateWaterfacePtcGenHumanDraw(const vqd::cgs_model* model,
                                                                const float (*matrices)[16]);
// Takes this frame's matrices (none keeps the last ones) and the enable flag; the manager's frame update
// then runs the generator.
void UpdateWaterfacePtcGenHumanDraw(EffectWaterfacePtcGenHumanDraw* generator, bool enable,
                                    const float (*matrices)[16]);

// Pushes a face at the front of the water-face list.
void LinkWaterface(EffectWaterfacePtcMngr::Waterface* face);
// The front face: the sea's while a sea exists, else the stage's (whose answer is the stage water level).
EffectWaterfacePtcMngr::Waterface* GetFirstWaterface();
