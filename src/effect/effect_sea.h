// The sea surface of the weather and environment effects: one at a time, advanced and drawn by the sea
// action (55), which sorts it among the translucent draws by the sea plane's view depth.
// Minimal for now: the sea draws nothing and its plane's view depth is the value it was given.
#pragma once

class EffectSea {
public:
    EffectSea() { Instance() = this; }
    virtual ~EffectSea() {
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

    float m_viewDepth = 0.0f;
};
