// Ground dust: the puff that rises where a body drags or strikes the floor. A generator watches twelve bones
// of a character every frame, finds where the limbs pass through a thin layer just above the floor, measures
// how fast that contact travels and emits particles along the contact path at a fixed spacing. One manager
// steps every generator; its recent-emission ring thins the dust when many bodies fall at once.
#pragma once

#include <cstdint>

#include "src/effect/effect_event_player.h"
#include "src/effect/effect_updater.h"
#include "src/effect/entity_module.h"

class Human;
namespace vqd {
struct cgs_model;
}

constexpr int32_t kGroundDustBones = 12;
constexpr int32_t kGroundDustSegments = 9;
constexpr int32_t kGroundDustRingFrames = 30;
constexpr uint8_t kGroundDustAbove = 1;
constexpr uint8_t kGroundDustBelow = 2;
// The tracked bones' places in the standard skeleton.
extern const uint32_t kGroundDustStandardBones[kGroundDustBones];
extern const char* const kGroundDustBoneNames[kGroundDustBones];

class EffectGroundPtcTypes {
public:
    virtual ~EffectGroundPtcTypes() = default;
};

// A point where a segment crosses its layer, and the time (0 previous frame .. 1 this frame) it did.
struct GroundDustSample {
    float time = 0.0f;
    float point[4] = {};
};

class EffectGroundPtcGen : public EffectGroundPtcTypes {
public:
    explicit EffectGroundPtcGen(Human* human = nullptr) : owner(human) {}
    ~EffectGroundPtcGen() override;
    EffectGroundPtcGen(const EffectGroundPtcGen&) = delete;
    EffectGroundPtcGen& operator=(const EffectGroundPtcGen&) = delete;

    // Each tracked bone's world position and side of the contact plane.
    virtual void SampleBones();
    virtual bool GetGroundPoint(float* out);
    virtual bool IsActive();
    // The contact plane and floor offset from the ground point.
    virtual void GetContactPlane(const float* ground);

    // Contact plane, accumulators and registration; false when the generator cannot be registered.
    bool Init();
    void Update(int32_t startParam);
    // The two samples where segment k crosses its layer, ordered by time; false without two.
    bool FindSegmentCrossing(int32_t segment, GroundDustSample out[2]) const;
    // Particles along the contact path; the number started.
    int32_t Emit(float* accumulator, int32_t dustClass, const GroundDustSample samples[2], int32_t startParam);
    // The side flag of a point: above the contact plane (1) or not (2).
    uint8_t SideOf(const float* p) const;
    void SetOwnBoneTable(uint32_t* table);

    Human* owner = nullptr;
    const uint32_t* bones = kGroundDustStandardBones;
    int32_t started = 0;
    uint8_t previousSide[kGroundDustBones] = {};
    float previousPosition[kGroundDustBones][4] = {};
    float accumulator[kGroundDustSegments] = {};
    EffectListLink<EffectGroundPtcGen> link{this};
    int32_t enableCount = 0;
    uint8_t side[kGroundDustBones] = {};
    float position[kGroundDustBones][4] = {};
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float floorOffset[4] = {};
    uint32_t segmentMask = 0;
    uint32_t boneMask = 0;

protected:
    uint32_t* m_ownBones = nullptr;
};

// A generator for a model without a human: a timeline supplies its bone matrices every frame.
class EffectGroundPtcGenHumanDraw : public EffectGroundPtcGen {
public:
    ~EffectGroundPtcGenHumanDraw() override;
    void SampleBones() override;
    bool GetGroundPoint(float* out) override;
    bool IsActive() override { return active != 0; }
    void GetContactPlane(const float* ground) override;

    // Replaces the matrices (rows 0-2 turned by the root's rotation, row 3 through the whole root).
    void SetBoneMatrices(int32_t on, const float (*matrices)[16], const float (*root)[4]);
    // As SetBoneMatrices, rooted at the playing heat action's origin (the identity while none plays).
    void UpdateBones(int32_t on, const float (*matrices)[16]);

    int32_t active = 0;
    const vqd::cgs_model* model = nullptr;
    float (*matrices)[16] = nullptr;
    uint32_t matrixCount = 0;
    int32_t boneIndex[kGroundDustBones] = {};
};

class EffectGroundPtcMngr : public Singleton<EffectGroundPtcMngr>, public EffectGroundPtcTypes, public EffectUpdater {
public:
    static constexpr int32_t kUpdateGroup = 2;
    ~EffectGroundPtcMngr() override;
    int32_t Setup() override;
    int32_t IsActive() override;
    // Counts particles started this frame.
    void AddEmitted(int32_t n);

    EffectList<EffectGroundPtcGen> generators;
    int32_t recentTotal = 0;
    float frameAccumulator = 0.0f;
    int32_t cursor = 0;
    int32_t ring[kGroundDustRingFrames] = {};
};

// The bone mask of the model's tracked bones, filling the generator's bone table (the shared standard table
// when the standard skeleton has them all); 0 when an own table cannot be had.
uint32_t FindGroundPtcBones(EffectGroundPtcGen* generator, const vqd::cgs_model* model);
uint32_t GroundPtcSegmentMask(uint32_t boneMask);
// 0-2, or -1 when the contact is slower than 1/60 unit per frame.
int32_t SelectGroundDustClass(const GroundDustSample samples[2]);
bool RegisterGroundPtcGen(EffectGroundPtcGen* generator);
void ResetGroundPtcGens();
EffectGroundPtcGen* CreateHumanGroundPtcGen(Human* human);
// The matrix count bounds the bones the generator reads. The bone matrices are rooted at the playing heat
// action's origin matrix (the identity while none plays); the second form takes the root from the caller
// (null: the identity).
EffectGroundPtcGenHumanDraw* CreateGroundPtcGenForModel(const vqd::cgs_model* model, const float (*matrices)[16],
                                                        uint32_t matrixCount);
EffectGroundPtcGenHumanDraw* CreateGroundPtcGenForModel(const vqd::cgs_model* model, const float (*matrices)[16],
                                                        uint32_t matrixCount, const float (*root)[4]);
// The playing heat action's origin matrix (four rows), or null while none plays.
const float (*GroundPtcHActRoot())[4];

// ---- the "HumanGroundPtcGen" module of a human

constexpr const char* kHumanGroundPtcGenName = "HumanGroundPtcGen";

class HumanGroundPtcGen : public EntityModule {
public:
    ~HumanGroundPtcGen() override;
    bool CreateGen(Human* human);
    // Registers the generator again when it is not linked.
    bool Relink();
    void Disable();
    void Retain();
    // Lowers the enable count (never below 0).
    void Release();

    EffectGroundPtcGen* generator = nullptr;
};

HumanGroundPtcGen* FindHumanGroundPtcGen(Entity* entity);
bool EnsureHumanGroundPtcGen(Human* human, int32_t raise);
bool EnableHumanGroundPtcGen(Human* human, int32_t raise);
void RetainHumanGroundPtcGen(Entity* entity);
void ReleaseHumanGroundPtcGen(Entity* entity);
void ResetHumanGroundPtcGen(Human* human);

// ---- the timeline event that switches ground dust on for a fighter, a human or a model

class EffectGroundPtcGenEventPlayer : public EffectEventPlayer {
public:
    ~EffectGroundPtcGenEventPlayer() override;
    bool Begin(const EffectEventParams& params) override;
    void End() override;
    void Update(const EffectEventParams& params) override;

    uint8_t fighterSlot = 32;
    Human* human = nullptr;
    EffectGroundPtcGenHumanDraw* modelGenerator = nullptr;
};
