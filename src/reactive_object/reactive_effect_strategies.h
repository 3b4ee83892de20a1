// The particle effects that follow a reactive object (a pick-up glint, sparks while swung, a trail in
// flight, a burst at spawn, a burning fuse): one small strategy per effect entry of the kind's row decides
// from the object's events whether its effect shows, starts the particle instance, keeps it placed on the
// object and stops it.
#pragma once

#include <cstdint>

#include "src/ptc/ptc_instance.h"

namespace reactive_effects {

// Flag bits of a strategy.
constexpr uint32_t kEffectActive = 1u << 0;
constexpr uint32_t kEffectSuppressed = 1u << 1;
constexpr uint32_t kEffectUnrotated = 1u << 2;  // the effect takes only the object's scale
constexpr uint32_t kEffectOneShot = 1u << 31;
// The failure code of a start that needs a mesh the kind has not loaded.
constexpr int32_t kEffectNoMesh = int32_t(0x80004005u);

// The trigger types of a row's effect entries that make a strategy.
enum EffectTrigger : int32_t {
    kTriggerPickuped = 0,
    kTriggerAttacking = 1,
    kTriggerAlways = 2,
    kTriggerThrown = 3,
    kTriggerSpawn = 10,
    kTriggerCanPickup = 11,
};

class genericEffectBase {
public:
    genericEffectBase(int32_t effectId, int32_t colour);
    // Stops the live instance through the particle manager.
    virtual ~genericEffectBase();
    genericEffectBase(const genericEffectBase&) = delete;
    genericEffectBase& operator=(const genericEffectBase&) = delete;

    // Takes the effect's local offset from the kind (source 1: the mesh's bounding centre, 2: the first
    // matrix of list 3; 3-5 the same unrotated); 0, or kEffectNoMesh when the mesh is not loaded.
    virtual int32_t Start(int32_t kind, int32_t source);
    virtual void Stop() { flags &= ~kEffectActive; }
    virtual void Tick() {}
    // Starts the instance when active and none lives, else moves the live one. `world` is the object's
    // world matrix, column-major with the translation in 12-14.
    virtual void Place(const float world[16]);
    virtual void OnAttack(float /*frames*/) {}
    virtual void OnDropped() {}
    virtual void OnTaken() {}
    virtual void OnReleased() {}
    virtual void OnLanded() {}

    void Suppress();
    void Unsuppress();
    void KillInstance();
    CPtcInstance* Instance() const { return instance.get(); }

    float offset[4] = {};
    float rotation[4] = {0, 0, 0, 1};
    uint32_t flags = 0;
    int32_t effect_id = -1;
    int32_t colour = 0;
    PtcLink instance;

protected:
    void BuildMatrix(const float world[16], float out[16]) const;
};

class genericEffectPickuped final : public genericEffectBase {
public:
    using genericEffectBase::genericEffectBase;
    void OnTaken() override { flags |= kEffectActive; }
    void OnReleased() override { Stop(); }
};

// Shows for a while after each attack; the while is counted in frames of time group 0.
class genericEffectAttacking final : public genericEffectBase {
public:
    using genericEffectBase::genericEffectBase;
    void Tick() override;
    void OnAttack(float frames) override;
    float countdown = 0.0f;
};

class genericEffectAlways final : public genericEffectBase {
public:
    genericEffectAlways(int32_t effectId, int32_t colour) : genericEffectBase(effectId, colour) { flags = kEffectActive; }
};

class genericEffectThrown final : public genericEffectBase {
public:
    using genericEffectBase::genericEffectBase;
    void OnDropped() override { flags |= kEffectActive; }
};

class genericEffectSpawn final : public genericEffectBase {
public:
    genericEffectSpawn(int32_t effectId, int32_t colour) : genericEffectBase(effectId, colour) {
        flags = kEffectActive | kEffectOneShot;
    }
};

// The glint that invites a pick-up: on while the object lies in the world, off while held or flying.
class genericEffectCanPickup final : public genericEffectBase {
public:
    genericEffectCanPickup(int32_t effectId, int32_t colour) : genericEffectBase(effectId, colour) { flags = kEffectActive; }
    void OnDropped() override { Off(); }
    void OnTaken() override { Off(); }
    void OnReleased() override { flags |= kEffectActive; }
    void OnLanded() override { flags |= kEffectActive; }

private:
    void Off() {
        flags &= ~kEffectActive;
        KillInstance();
    }
};

// A new strategy for a trigger type (under the physics heap category), or null for types that make none.
genericEffectBase* CreateEffectStrategy(int32_t trigger, int32_t effectId, int32_t colour);

}  // namespace reactive_effects
