// The aiming reticle over the CPU boat: shown while the player aims, locked while it lies on the boat.
// Minimal for now (boat-chase enemy sight): it keeps its shown and locked bits, its visibility and its
// screen position, and drives no layout object.
#pragma once

#include <cstdint>

constexpr uint32_t kBcSightShown = 0x1;
constexpr uint32_t kBcSightLocked = 0x2;

class CMgBcSight {
public:
    virtual ~CMgBcSight() = default;
    void Show() { m_flags |= kBcSightShown; }
    void Hide() { m_flags &= ~(kBcSightShown | kBcSightLocked); }
    void Lock() { m_flags |= kBcSightLocked; }
    void Unlock() { m_flags &= ~kBcSightLocked; }
    void HideNow() { m_hidden = true; }
    void Unhide() { m_hidden = false; }
    void SetScreenPosition(float x, float y) {
        m_x = x;
        m_y = y;
    }
    bool IsShown() const { return (m_flags & kBcSightShown) != 0; }
    bool IsLocked() const { return (m_flags & kBcSightLocked) != 0; }

    uint32_t m_flags = 0;
    bool m_hidden = false;
    float m_x = 0.0f;
    float m_y = 0.0f;
};
