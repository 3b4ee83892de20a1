// The screen-effect manager: runs the current screen effect each frame. Minimal for now: there is
// none, so the bracketing actions find nothing to run.
#pragma once

#include <cstdint>

class CScreenEffect {
public:
    virtual ~CScreenEffect() = default;
    virtual void EndUpdate() {}
};

// The size of a screen-effect kind's parameter block.
constexpr int32_t kScreenEffectBlockSize = 48;

class CScreenEffectManager {
public:
    virtual ~CScreenEffectManager() = default;
    virtual void Update() {}
    virtual void Draw() {}
    virtual void LateStep() {}
    // Starts a screen-effect kind with its 48-byte parameter block (kind 1 is the blur). Minimal for now:
    // the kind and block are kept.
    virtual void Start(int32_t kind, const void* block) {
        m_startedKind = kind;
        const auto* bytes = static_cast<const uint8_t*>(block);
        for (int32_t i = 0; i < kScreenEffectBlockSize; ++i) m_startedBlock[i] = bytes != nullptr ? bytes[i] : 0;
    }
    // Puts a kind back to its default parameter block. Minimal for now: the kind is kept.
    virtual void ResetParams(int32_t kind) { m_resetKind = kind; }
    int32_t m_startedKind = -1;
    uint8_t m_startedBlock[kScreenEffectBlockSize] = {};
    int32_t m_resetKind = -1;
    CScreenEffect* GetCurrentEffect() { return m_current; }
    CScreenEffect* m_current = nullptr;
};

inline CScreenEffectManager*& ScreenEffectManagerSlot() {
    static CScreenEffectManager* manager = nullptr;
    return manager;
}
inline CScreenEffectManager* GetScreenEffectManager() { return ScreenEffectManagerSlot(); }
