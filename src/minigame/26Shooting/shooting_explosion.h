// What a destroyed enemy bursts into: billowing puffs that rise and fade, and embers on ballistic paths
// that drag a ribbon of smoke and burst again when their time is half gone.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/minigame/26Shooting/shooting_smoke_body.h"

namespace MGShooting {

// An intrusive list of a process-wide kind of object, newest first.
template <class T>
struct ShootingObjRing {
    T* owner = nullptr;
    ShootingObjRing* prev = nullptr;
    ShootingObjRing* next = nullptr;
    void PushFront(ShootingObjRing& head) {
        next = head.next;
        prev = &head;
        if (next != nullptr) next->prev = this;
        head.next = this;
    }
    void Unlink() {
        if (prev != nullptr) prev->next = next;
        if (next != nullptr) next->prev = prev;
        prev = next = nullptr;
    }
};

class MGShootingExplosion : public MGShootingObj, public ShootingPuffBody {
public:
    using SetUpArg = ShootingPuffArg;

    MGShootingExplosion();
    ~MGShootingExplosion() override;
    // 1 once made and registered; 0 when it cannot be allocated or registered.
    static int32_t Create(const SetUpArg& arg);
    int32_t SetUp(const SetUpArg& arg);
    int32_t Update(const MGShootingUpdateContext& context) override;
    void Draw(int32_t pass) override;
    // The combined light of the live puffs in the space of m (four rows); 0 (outputs untouched) when
    // there is none bright enough.
    static int32_t QueryLight(float* brightness, ShootingVec4* direction, const float* m);
    static MGShootingExplosion* First() { return s_list.next != nullptr ? s_list.next->owner : nullptr; }
    MGShootingExplosion* Next() const { return m_listLink.next != nullptr ? m_listLink.next->owner : nullptr; }

    ShootingObjRing<MGShootingExplosion> m_listLink;

    // Puffs set up since the program started; every eighth rings the water.
    static inline uint32_t s_madeCount = 0;

private:
    static inline ShootingObjRing<MGShootingExplosion> s_list;
};

class MGShootingSmokeBand : public MGShootingObj, public ShootingSmokeBandBody {
public:
    void Draw(int32_t pass) override;
    static void SetDrawState();
};

class MGShootingExplosionSeed : public MGShootingSmokeBand, public ShootingSeedFlight {
public:
    struct SetUpArg {
        int32_t life = 0;
        int32_t budget = 0;
        ShootingVec4 position;
        ShootingVec4 velocity;
    };
    static int32_t Create(const SetUpArg& arg);
    void SetUp(const SetUpArg& arg);
    int32_t Update(const MGShootingUpdateContext& context) override;
    void BurstPuff(const ShootingPuffArg& puff) override;
    void BurstChild(int32_t life, int32_t budget, const ShootingVec4& position, const ShootingVec4& velocity) override;

    using ShootingSeedFlight::m_life;
};

}  // namespace MGShooting
