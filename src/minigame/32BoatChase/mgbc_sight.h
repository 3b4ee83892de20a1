// The aiming reticle over the CPU boat: shown while the player aims, locked while it lies on the boat. It draws
// nothing itself: it drives object 12 of the chase HUD layout, and does nothing to the layout while that is
// not built (its flags still change).
#pragma once

#include <cstdint>

class CCSEObjAll;

constexpr uint32_t kBcSightShown = 0x1;
constexpr uint32_t kBcSightLocked = 0x2;
constexpr int32_t kBcSightObject = 12;
constexpr int32_t kBcSightAnimAppear = 0;
constexpr int32_t kBcSightAnimDisappear = 2;
constexpr int32_t kBcSightAnimLock = 3;
constexpr int32_t kBcSightAnimRelease = 5;

class CMgBcSight {
public:
    virtual ~CMgBcSight() = default;
    void Show();
    // Hides with the disappear animation and drops the lock too.
    void Hide();
    void Lock();
    void Unlock();
    // Only the object's visibility: the flags stay.
    void HideNow();
    void Unhide();
    // In 1280 x 720 layout units.
    void SetScreenPosition(float x, float y);
    bool IsShown() const { return (m_flags & kBcSightShown) != 0; }
    bool IsLocked() const { return (m_flags & kBcSightLocked) != 0; }
    // The chase HUD layout, null while it is not built.
    static CCSEObjAll* GetLayout();

private:
    uint32_t m_flags = 0;
};
