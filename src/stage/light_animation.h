// The light-animation action (id 128): animated stage lights. For every light whose description carries the
// animation bit the light manager hands over a light-animation record; the action makes one CAnimLightEntity
// per light, which creates its own record in the light manager and, every frame, recomputes that record's
// colour and intensity from keyframed colours, keyframed intensities (optionally flickering) or a sine pulse.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/action/action_base.h"
#include "src/entity/entity.h"
#include "src/light_manager/light_manager.h"
#include "src/otl/link.h"

constexpr uint32_t kLightAnimKeys = 8;
constexpr uint32_t kLightAnimRecordSize = 264;

// Mode bits of an animated light.
constexpr uint32_t kLightAnimColourRuns = 0x80000000u;
constexpr uint32_t kLightAnimIntensityRuns = 0x40000000u;
constexpr uint32_t kLightAnimPulseRuns = 0x10000000u;
constexpr uint32_t kLightAnimPaused = 0x08000000u;

// Record flags.
constexpr uint32_t kLightAnimStoredPhase = 0x20000000u;  // colour flags: start at the stored phase
constexpr uint32_t kLightAnimFlicker = 0x80000000u;      // intensity flags
constexpr uint32_t kLightAnimPulseFlag = 0x80000000u;    // pulse flags

// The timing of one keyed channel: key durations (in animation counts), interpolation kinds and the phase.
struct SLightAnimTiming {
    uint32_t durations[kLightAnimKeys];
    uint32_t kinds[kLightAnimKeys];
    float fraction;
    uint32_t counter;
    uint32_t current;
    uint32_t next;
    uint32_t count;
    uint32_t flags;
    uint32_t extra[2];  // intensity: extra[0] holds the flicker drop (a float); colour: kept, unused
};
static_assert(sizeof(SLightAnimTiming) == 96, "a channel's timing block is 96 bytes");

// A light-animation record in native byte order, as the light manager hands it over.
struct SLightAnimRecord {
    uint32_t colourKeys[kLightAnimKeys];  // packed: channels in bits 24-31, 16-23, 8-15, 0-7
    SLightAnimTiming colour;
    float intensityKeys[kLightAnimKeys];  // pulse mode: 0 minimum, 1 maximum, 2 speed, 3 phase
    SLightAnimTiming intensity;
    uint32_t unused;
    uint32_t pulseFlags;
};
static_assert(sizeof(SLightAnimRecord) == kLightAnimRecordSize, "a light-animation record is 264 bytes");

// Copies a record out of size bytes of native-order data and brings its key counts and key indices into the
// eight keys a record holds. False (and out untouched) when the data is missing or shorter than a record.
bool ReadLightAnimRecord(const void* data, size_t size, SLightAnimRecord* out);

// The running state of one animated light.
struct SLightAnimState {
    uint32_t colourKeys[kLightAnimKeys];
    SLightAnimTiming colour;
    uint32_t currentColour;
    float intensityKeys[kLightAnimKeys];
    SLightAnimTiming intensity;
    float currentIntensity;
    float intensityTarget;
    float flickerDrop;
    int32_t id;
    uint32_t mode;
};

class CActionLightAnimation;

class CAnimLightEntity : public Entity {
public:
    // Creates the entity's light in the light manager from the description (no light when there is no
    // light manager or its record pool is full: LightId() is then -1).
    explicit CAnimLightEntity(const SLightPointDesc& desc);
    ~CAnimLightEntity() override;

    // Stores the position in the entity and in the light record: as given for a point light, normalised
    // with w = 0 for a directional light.
    void SetPosition(const EntityVec4& position, int64_t arg1 = 0, int64_t arg2 = 0) override;

    int32_t LightId() const { return m_lightId; }
    SLightPoint* Light() const { return m_light; }
    SLightAnimState& State() { return m_state; }
    const SLightAnimState& State() const { return m_state; }

private:
    friend class CActionLightAnimation;
    SLightAnimState m_state = {};
    int32_t m_lightId = -1;
    SLightPoint* m_light = nullptr;
    otl::link<CAnimLightEntity> m_node{this};
};

class CActionLightAnimation : public CActionBase {
public:
    CActionLightAnimation(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionLightAnimation() override;

    void Update() override;
    void CreateDrawNode() override {}

    // Makes the animated light for the description and returns its light id, -1 when no light could be
    // made. The record (recordSize bytes, native order) may be null or short: the light then keeps the
    // description's colour and intensity and does not animate.
    int32_t AddLight(const SLightPointDesc* desc, uint32_t mode, const void* record, size_t recordSize);
    void RemoveLight(int32_t id);
    void RemoveAll();
    // Puts the light's colour and intensity phases where they would be after time animation counts.
    void SyncToTime(int32_t id, uint32_t time);
    void ResumeAll();

    // The entity of a light id, null when none.
    CAnimLightEntity* Find(int32_t id) const;
    uint32_t EntityCount() const;

    // Where the step reads the flip count from (the render thread's hand-over count); tests drive it.
    static uint32_t (*FlipCountSource)();

    // The light manager's names for the same operations.
    void RemoveAnimLight(int32_t id) { RemoveLight(id); }
    void RemoveAllAnimLights() { RemoveAll(); }

private:
    void Destroy(CAnimLightEntity* entity);
    void StepColour(CAnimLightEntity& e);
    void StepIntensity(CAnimLightEntity& e);
    void StepPulse(CAnimLightEntity& e);
    // The key duration to run with: a duration of 0 is reported (once per action) and run as 1.
    uint32_t CheckedDuration(uint32_t d);
    bool CountsThisFrame() const;

    otl::link<CAnimLightEntity> m_list;
    int32_t m_nextId = 0x10000;
    bool m_zeroDurationReported = false;
};

// The running light-animation action, null when none.
CActionLightAnimation* GetLightAnimation();
