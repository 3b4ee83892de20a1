// The dress-up editor's figure behaviour: idle events (glances, smiles, boredom, reactions to a new piece)
// and from them the expression pattern with its blend speed, the gaze direction and the head turn.
#pragma once

#include <cstdint>

class CCameraCabaiku;

enum : uint32_t {
    kCabFaceHolding = 0x1,
    kCabFaceReaction = 0x4,
    kCabFacePosing = 0x8,
    kCabFaceHeadJitter = 0x10,
    kCabFaceFullView = 0x20,
    kCabFaceLively = 0x100,
};

class CCabaikuFace {
public:
    // eye: the club camera's eye position (4 floats, read every update); null reads as the origin.
    explicit CCabaikuFace(const float* eye);
    virtual ~CCabaikuFace() = default;

    void Update();
    void UpdateEvent();
    bool UpdateGaze();
    void UpdateHead(bool newGazeTarget);

    uint32_t m_flags = 0;
    int32_t m_idleFrames = 0;
    const float* m_eye;
    uint32_t m_event = 0;
    uint32_t m_pendingEvent = 0;
    uint32_t m_expression = 5;
    float m_blend = 8.0f;
    float m_blendTarget = 8.0f;
    uint32_t m_prevTime = 0;
    uint32_t m_time = 0;
    int32_t m_gazePreset = -2;
    float m_gaze[4];
    float m_gazeTarget[4];
    float m_gazeBase[4];
    float m_gazeRate = 0.0f;
    uint32_t m_gazeTimer = 0;
    int32_t m_headPreset = -2;
    int16_t m_headYaw = 0, m_headPitch = 0;
    int16_t m_headYawTarget = 0, m_headPitchTarget = 0;
    int16_t m_headYawBase = 0, m_headPitchBase = 0;
    uint32_t m_headTimer = 0;

private:
    void StepEvent();
    bool At(uint32_t n) const { return m_time == n && (n == 0 || m_prevTime < n); }
};
