// What a destroyed enemy bursts into: billowing puffs that rise and fade, and embers on ballistic paths
// that drag a ribbon of smoke and burst again when their time is half gone.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_obj.h"

namespace MGShooting {

// The vertex of every puff quad and smoke strip.
struct MGShootingSmokeVertex {
    float position[3];
    float angleA;
    float angleB;
    float heat;
    uint32_t colour;  // ARGB, the top byte the opacity
    float u, v;
};
static_assert(sizeof(MGShootingSmokeVertex) == 36);

constexpr const char* kShootingSmokeEffect = "fx_mgstg_smoke";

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

class MGShootingExplosion : public MGShootingObj {
public:
    struct SetUpArg {
        int32_t generations = 0;
        float size = 0.0f;
        float brightness = 0.0f;
        ShootingVec4 position;
        ShootingVec4 velocity;
    };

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

    uint32_t m_life = 0;
    uint32_t m_spawnCountdown = 0;
    int32_t m_generations = 0;
    float m_window = 0.0f;
    float m_windowTarget = 0.0f;
    float m_size = 0.0f;
    float m_alpha = 0.0f;
    float m_brightness = 0.0f;
    float m_windowU = 0.0f, m_windowV = 0.0f;
    ShootingVec4 m_axisU, m_axisV;
    ShootingVec4 m_position;
    ShootingVec4 m_velocity;
    ShootingObjRing<MGShootingExplosion> m_listLink;

    // Puffs set up since the program started; every eighth rings the water.
    static inline uint32_t s_madeCount = 0;

private:
    static inline ShootingObjRing<MGShootingExplosion> s_list;
};

struct MGShootingSmokeBandNode {
    float birth = 0.0f;
    float heatA = 0.0f, heatB = 0.0f;
    float u = 0.0f, v = 0.0f;
    float spread = 0.0f, spreadTarget = 0.0f;
    float firstLength = 0.0f, length = 0.0f;
    ShootingVec4 endA, endB;
    ShootingVec4 velocityA, velocityB;
    MGShootingSmokeBandNode* next = nullptr;
};

// A ribbon of smoke: a head slice that moves and the slices it left behind, each living 60 frames.
class MGShootingSmokeBand : public MGShootingObj {
public:
    ~MGShootingSmokeBand() override;
    void Draw(int32_t pass) override;
    void AddNode(const ShootingVec4& newA, const ShootingVec4& newB);
    // The head no longer moves on its own: it drifts on with the air and thins.
    void Coast(const float* drift);
    // Ages the slices and frees those 60 frames old; 1 while any is left.
    int32_t UpdateNodes(const float* drift);
    static void SetDrawState();
    // Fills 2 + 2 x the node count vertices, head first.
    void WriteStrip(MGShootingSmokeVertex* out) const;
    int32_t NodeCount() const;

    float m_clock = 0.0f;
    float m_lastNodeTime = 0.0f;
    float m_width = 0.0f;
    float m_runningLength = 0.0f;
    float m_acrossOffset = 0.0f;
    ShootingVec4 m_endA, m_endB;
    ShootingVec4 m_previousA, m_previousB;
    MGShootingSmokeBandNode* m_nodes = nullptr;
};

class MGShootingExplosionSeed : public MGShootingSmokeBand {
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

    uint32_t m_life = 0;
    uint32_t m_burstCountdown = 0;
    uint32_t m_budget = 0;
    ShootingVec4 m_seedVelocity;
    ShootingVec4 m_spin;  // unit quaternion, w the cosine
};

}  // namespace MGShooting
