// The stage warp action (id 38): puts the player in front of the current talk partner, frames the two with
// a camera of its own and starts a scenario, over five updates with the game speed held at 0 for the
// first four; then it destroys itself.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/camera/camera_base.h"

constexpr int32_t kStageWarpActionId = 38;
constexpr int32_t kStageWarpCameraKind = 6;

class CStageWarpExCamera : public CCameraBase {
public:
    CStageWarpExCamera();
    ~CStageWarpExCamera() override;
    void Update() override;
    void ApplyToRender() override {}

    float m_storedEye[4] = {};
    float m_storedTarget[4] = {};
    uint32_t m_fovAngle16 = 0;  // 0 keeps the current field of view
};

class CActionStageWarpEx : public CActionBase {
public:
    CActionStageWarpEx(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionStageWarpEx() override;
    void Update() override;

    // Message-script instruction 5: creates the warp for a 16-byte instruction. 0 (nothing made) when its
    // scenario operand is 0xFFFF; 1 otherwise, also when a warp already runs (then nothing more happens).
    static int32_t RunInstruction(const uint8_t instruction[16]);

    uint8_t m_instruction[16] = {};
    int32_t m_talkId = 0;
    int32_t m_step = 0;
    uint32_t m_speedPushed = 0;
    int32_t m_cameraId = -1;
    int32_t m_stoppedPlayer = 0;  // the warp holds the player in place and hands him back as it ends
    float m_previousViewDirection[4] = {0.0f, 0.0f, 1.0f, 0.0f};

    bool StopsPlayer() const { return m_instruction[3] != 0; }
    uint16_t ScenarioId() const;

private:
    void PlacePlayerAndCamera();
    void Finish();
};
