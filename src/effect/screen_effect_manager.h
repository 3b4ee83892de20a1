// The screen-effect manager: runs the current screen effect each frame. Minimal for now: there is
// none, so the bracketing actions find nothing to run.
#pragma once

#include <cstdint>

#include "engine/gs/target_packets.h"

class CScreenEffect {
public:
    virtual ~CScreenEffect() = default;
    virtual void EndUpdate() {}
};

// The size of a screen-effect kind's parameter block.
constexpr int32_t kScreenEffectBlockSize = 48;

// The second rain's streaks at a stage of the post-effect chain (0 last, 1 before the lens flare, 2 before
// the focus blur): drawn when the rain's parameters name that stage.
void DrawRain2StreaksAt(int32_t stage);

class CScreenEffectManager {
public:
    virtual ~CScreenEffectManager() = default;
    virtual void Update() {}
    // The post-effect chain. Minimal for now (waits on the screen-effect subsystem): it has no lens flare or
    // focus blur of its own, so only the rain's three stages run, in their order.
    virtual void Draw() {
        DrawRain2StreaksAt(2);
        DrawRain2StreaksAt(1);
        DrawRain2StreaksAt(0);
    }
    virtual void LateStep() {}
    // The colour grading over the final composite. Minimal for now: nothing is drawn.
    virtual void DrawColorGrading() {}
    // Starts a screen-effect kind with its 48-byte parameter block (kind 1 is the blur). Minimal for now:
    // the kind and block are kept.
    virtual void Start(int32_t kind, const void* block) {
        m_startedKind = kind;
        const auto* bytes = static_cast<const uint8_t*>(block);
        for (int32_t i = 0; i < kScreenEffectBlockSize; ++i) m_startedBlock[i] = bytes != nullptr ? bytes[i] : 0;
    }
    // Puts a kind back to its default parameter block. Minimal for now: the kind is kept.
    virtual void ResetParams(int32_t kind) { m_resetKind = kind; }
    // Puts the manager back to its idle state (the stage does it when it loads, once plainly and once with
    // 0). Minimal for now: the calls and their values are counted.
    virtual void Reset(int32_t value = -1) {
        ++m_resets;
        m_lastResetValue = value;
    }
    int32_t m_resets = 0;
    int32_t m_lastResetValue = -1;
    uint8_t m_active = 0;  // whether an effect is running; the stage clears it at load
    int32_t m_startedKind = -1;
    uint8_t m_startedBlock[kScreenEffectBlockSize] = {};
    int32_t m_resetKind = -1;
    // The scene passes' steps: the glare set-up before pass 13 (0 when there is nothing to glare; else the
    // bound glare target starts opaque black) and its composition after it, the anti-aliasing packet before
    // pass 21 and the sharpening packet after it, and the layers drawn over the 2-D composition. Minimal
    // for now: each is counted and the layers logged; only the glare target's clear is recorded.
    virtual int32_t SetupGlare() {
        ++m_glareSetups;
        vqd::gs_clear(1, 0xFF000000);
        return 1;
    }
    virtual void ComposeGlare() { ++m_glareCompositions; }
    virtual void RecordAntiAliasing() { ++m_antiAliasings; }
    virtual void RecordSharpening() { ++m_sharpenings; }
    virtual void DrawLayer(int32_t layer) {
        if (m_layerCount < 16) m_layers[m_layerCount++] = layer;
    }
    uint32_t m_glareSetups = 0, m_glareCompositions = 0, m_antiAliasings = 0, m_sharpenings = 0;
    int32_t m_layers[16] = {};
    uint32_t m_layerCount = 0;
    CScreenEffect* GetCurrentEffect() { return m_current; }
    CScreenEffect* m_current = nullptr;

    // Timed requests of a kind (one of 32 per kind), made, refreshed, animated and stopped by timeline
    // elements: a 24-byte head (fade-in and fade-out frames, flags, curve bytes, two words), the kind's
    // parameter block and the window. Minimal for now (waits on the screen-effect subsystem): each call is
    // recorded and requests are numbered per kind.
    struct RequestCall {
        int32_t kind = -1, id = -1;
        uint32_t head[6] = {};
        const void* params = nullptr;
        float start = 0.0f, end = 0.0f;
    };
    virtual int32_t Request(int32_t kind, const uint32_t* head, const void* params, float start, float end) {
        if (kind < 0 || kind >= kScreenEffectKinds) return -1;
        RequestCall c{kind, m_nextRequest[kind]++ % 32};
        if (head != nullptr)
            for (int i = 0; i < 6; ++i) c.head[i] = head[i];
        c.params = params;
        c.start = start;
        c.end = end;
        ++m_requests;
        m_lastRequest = c;
        return c.id;
    }
    virtual void Refresh(int32_t kind, int32_t id, const uint32_t* head, const void* params, float start, float end) {
        ++m_refreshes;
        m_lastRequest = RequestCall{kind, id};
        if (head != nullptr)
            for (int i = 0; i < 6; ++i) m_lastRequest.head[i] = head[i];
        m_lastRequest.params = params;
        m_lastRequest.start = start;
        m_lastRequest.end = end;
    }
    virtual void SetCurves(int32_t /*kind*/, int32_t /*id*/, const void* curve1, const void* curve2) {
        m_curves[0] = curve1;
        m_curves[1] = curve2;
    }
    virtual void SetParam(int32_t /*kind*/, int32_t /*id*/, float time) { m_lastTime = time; }
    virtual void StopRequest(int32_t kind, int32_t id) {
        ++m_stops;
        m_lastStopKind = kind;
        m_lastStopId = id;
    }
    static constexpr int32_t kScreenEffectKinds = 11;
    int32_t m_nextRequest[kScreenEffectKinds] = {};
    uint32_t m_requests = 0, m_refreshes = 0, m_stops = 0;
    RequestCall m_lastRequest;
    const void* m_curves[2] = {};
    float m_lastTime = -1.0f;
    int32_t m_lastStopKind = -1, m_lastStopId = -1;
};

// The colour-correction parameter block (the 320 bytes of screen-effect kind 0). Minimal for now (waits on
// the screen-effect subsystem): Reset clears the block and AdaptForHAct, the heat actions' adjustment of a
// block in place, only counts its calls.
struct ColorCorrectParams {
    static constexpr uint32_t kBytes = 320;
    uint8_t bytes[kBytes] = {};
    ColorCorrectParams() { Reset(); }
    void Reset() {
        for (uint8_t& b : bytes) b = 0;
    }
    void AdaptForHAct() { ++Adaptations(); }
    static uint32_t& Adaptations() {
        static uint32_t count = 0;
        return count;
    }
};

inline CScreenEffectManager*& ScreenEffectManagerSlot() {
    static CScreenEffectManager* manager = nullptr;
    return manager;
}
inline CScreenEffectManager* GetScreenEffectManager() { return ScreenEffectManagerSlot(); }

// The boot load's manager: made when there is none and taken down only if it was made here, so a manager
// a test installed stays its own.
inline bool& ScreenEffectManagerMadeHere() {
    static bool made = false;
    return made;
}
inline void ScreenEffectManagerCreate() {
    if (ScreenEffectManagerSlot() != nullptr) return;
    ScreenEffectManagerSlot() = new CScreenEffectManager();
    ScreenEffectManagerMadeHere() = true;
}
inline void ScreenEffectManagerDestroy() {
    if (!ScreenEffectManagerMadeHere()) return;
    delete ScreenEffectManagerSlot();
    ScreenEffectManagerSlot() = nullptr;
    ScreenEffectManagerMadeHere() = false;
}
