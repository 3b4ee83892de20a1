// The screen-effect manager: runs the current screen effect each frame. Minimal for now: there is
// none, so the bracketing actions find nothing to run.
#pragma once

class CScreenEffect {
public:
    virtual ~CScreenEffect() = default;
    virtual void EndUpdate() {}
};

class CScreenEffectManager {
public:
    virtual ~CScreenEffectManager() = default;
    virtual void Update() {}
    virtual void Draw() {}
    virtual void LateStep() {}
    CScreenEffect* GetCurrentEffect() { return m_current; }
    CScreenEffect* m_current = nullptr;
};

inline CScreenEffectManager*& ScreenEffectManagerSlot() {
    static CScreenEffectManager* manager = nullptr;
    return manager;
}
inline CScreenEffectManager* GetScreenEffectManager() { return ScreenEffectManagerSlot(); }
