// The particle aura module ("HumanAuraEffect") that every human carries: particle effects fixed to six bones
// of the body (one body particle a bone), one start particle and one finish particle, spawned through the
// particle manager. Fighters start, update, show or hide and end them through it; nothing happens while
// the particle manager does not exist.
#pragma once

#include <cstdint>

#include "src/effect/entity_module.h"
#include "src/ptc/ptc_instance.h"

class Human;

constexpr const char* kHumanParticleAuraName = "HumanAuraEffect";
constexpr int32_t kParticleAuraSlots = 6;
constexpr uint32_t kParticleAuraDefaultStart = 33990001u;
extern const int32_t kParticleAuraBones[kParticleAuraSlots];

class HumanAuraEffect : public EntityModule {
public:
    enum Set : int32_t { kBody = 0, kStart = 1, kFinish = 2 };
    ~HumanAuraEffect() override;

    // Kills all 18, then spawns a body particle on every slot whose id is not -1 and, with the flag, the
    // start particle in start slot 0.
    void Start(const int32_t ids[kParticleAuraSlots], int32_t startId, int32_t visible, int32_t withStart,
               const void* ownerObject);
    void StartAll(int32_t id, int32_t startId, int32_t visible);
    void StartDefault();
    void StartDefaultFor(const void* ownerObject);
    // The finish particle at bone 11 (unless -1), then the body set ends: softly (stops emitting) or at once.
    void Finish(int32_t finishId, int32_t visible, int32_t soft, const void* ownerObject);
    void Cut();
    void CutFor(const void* ownerObject);
    // Each frame: every live particle follows its bone and takes the owner's draw alpha.
    void Update();
    void SetVisible(int32_t visible);
    // Every instance fills its bodies' spawn histories afresh from where it stands on its next frame.
    void ResumeAll();
    void StopBody();
    void KillAll();
    void KillBody();
    void KillStart();
    void KillFinish();
    bool HasBodyParticle() const { return static_cast<bool>(links[kBody][0]); }
    void DrawNow();
    void ClearLinks();

    // The owner's draw alpha: fade × opacity while its first module answers, else 0.
    float DrawAlpha() const;

    PtcLink links[3][kParticleAuraSlots];
    // Per set and slot: an angle about the vertical axis (16-bit) and an offset; all zero.
    int16_t angles[3][kParticleAuraSlots] = {};
    float offsets[3][kParticleAuraSlots][4] = {};

private:
    Human* Owner() const;
    // The slot's bone matrix with the set's angle and offset; false without a motion matrix.
    bool PlaceSlot(int32_t set, int32_t slot, float out[16]) const;
    bool BoneMatrix(int32_t slot, float out[16]) const;
    void Apply(int32_t set, int32_t slot, const float bone[16], float out[16]) const;
    void Spawn(int32_t set, int32_t slot, uint32_t id, int32_t visible, const void* ownerObject);
    void KillSet(int32_t set);
};

HumanAuraEffect* FindHumanParticleAura(Entity* entity);
// Made by every human when it is built; true when the module exists.
bool AttachHumanParticleAura(Human* human);
