// The second gallery's explosion manager: the list of the run's explosion puffs (oldest first), culled
// once a frame against the camera and drawn in large quad batches, once in the explosion pass and once,
// 1.2 times larger, into the shadow target; it also reports the visible puffs' bounds for the shadow
// projection.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_explosion.h"
#include "src/minigame/31Shooting2/shooting2_shadow_mngr.h"

namespace MGShooting {

class MGShooting2Explosion;

class MGShooting2ExplosionMngr {
public:
    // The manager's shadow caster: active while a puff passed the frame's culling; its box and its draw
    // are the manager's own for the light.
    class Shadow final : public MGShooting2Shadow {
    public:
        explicit Shadow(MGShooting2ExplosionMngr& owner) : m_owner(owner) {}
        int32_t IsActive() override;
        void GetBounds(float* min, float* max, const float* m) override;
        void Draw() override;

    private:
        MGShooting2ExplosionMngr& m_owner;
    };

    static constexpr int32_t kBatchQuads = 128;
    static constexpr float kShadowScale = 1.2f;

    MGShooting2ExplosionMngr() { s_instance = this; }
    // Puffs that outlive the manager no longer point into its list.
    ~MGShooting2ExplosionMngr() {
        while (m_list.next != nullptr) m_list.next->Unlink();
        if (s_instance == this) s_instance = nullptr;
    }
    MGShooting2ExplosionMngr(const MGShooting2ExplosionMngr&) = delete;
    MGShooting2ExplosionMngr& operator=(const MGShooting2ExplosionMngr&) = delete;
    static MGShooting2ExplosionMngr* Instance() { return s_instance; }

    // Links the manager's shadow caster into the shadow manager.
    void RegisterShadow();
    // Marks every puff visible or not against the current view; counts the visible ones.
    void Cull();
    // The visible puffs with the current view; nothing (no state touched) when none is visible.
    void Draw();
    // The visible puffs 1.2 times larger, for the shadow manager's current (light) view.
    void DrawShadow();
    // The visible puffs' positions through m (four rows), component-wise; inverted with none visible.
    void GetBounds(float* min, float* max, const float* m) const;
    // The shadow caster takes part while some puff is visible.
    bool IsShadowActive() const { return m_visibleCount != 0; }

    // Appends a puff's link at the end of the list.
    void Append(ShootingObjRing<MGShooting2Explosion>& link);
    // The first (oldest) puff of the list; null when there is none.
    MGShooting2Explosion* First() const { return m_list.next != nullptr ? m_list.next->owner : nullptr; }

    int32_t m_visibleCount = 0;
    // Every live puff, oldest first; a puff joins in its constructor and leaves in its destructor.
    ShootingObjRing<MGShooting2Explosion> m_list;
    Shadow m_shadow{*this};

private:
    void DrawBatches(const char* effect, uint32_t depthMode, float scale);

    static inline MGShooting2ExplosionMngr* s_instance = nullptr;
};

}  // namespace MGShooting
