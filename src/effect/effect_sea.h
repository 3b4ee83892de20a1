// The sea surface of the weather and environment effects: one at a time, advanced and drawn by the sea
// action (55), which sorts it among the translucent draws by the sea plane's view depth.
// Minimal for now: the sea draws nothing and its plane's view depth is the value it was given.
#pragma once

#include "src/stage/cloud_sea.h"

class EffectSea {
public:
    // The sea takes a use of the sea action (null when there is none to be had) and lets go of it when
    // destroyed; the action lives on with the stage.
    EffectSea() : m_action(AcquireSeaAction()) { Instance() = this; }
    virtual ~EffectSea() {
        m_action = nullptr;
        if (Instance() == this) Instance() = nullptr;
    }
    EffectSea(const EffectSea&) = delete;
    EffectSea& operator=(const EffectSea&) = delete;

    virtual void Update() {}
    virtual void Draw() {}
    // The sea plane's depth in the view space of the given view matrix (16 floats).
    virtual float GetViewDepth(const float* /*view*/) const { return m_viewDepth; }
    void Release() { delete this; }

    static EffectSea*& Instance() {
        static EffectSea* instance = nullptr;
        return instance;
    }

    CActEffectSea* Action() const { return m_action; }

    float m_viewDepth = 0.0f;

private:
    CActEffectSea* m_action;
};
