// Motion::HActMotion: the motion of a character inside a heat-action scene. It plays the heat action's own
// motion data (bound slot by slot into a controller of its own over the character's skeleton) at the frame
// the heat action gives, and takes its world matrix from the scene instead of placing itself. The heat
// action's human set drives it through SelectSlot / SetTime / SetBaseMatrix / Evaluate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/motion/fighter_motion.h"

namespace vqd {
struct cgs_motion_bind;
}

namespace Motion {

class HActMotion : public IFighterMotion {
public:
    static constexpr int32_t kInvalidFrames = 60;  // frames answered for a motion that is not valid
    static constexpr int32_t kWideRadiusAction = 276;
    static constexpr float kWideRadius = 0.5f;
    static constexpr float kRootAboveGround = 1.0f;  // the root bone stands this high above the character's position
    static constexpr float kDataFramesPerSecond = 30.0f;

    // A motion for the owner's skeleton (the bank) with room for slotCount heat-action motions.
    HActMotion(Human* owner, int32_t bank, int32_t slotCount);
    // The heat action's human set: no owner of its own yet; model is the actor's draw it poses.
    HActMotion(const void* model, int32_t slotCount);
    ~HActMotion() override;

    void Initialize() override;
    void UpdateMotion() override;
    float GetMotionLength() const override;
    int32_t GetMotionFrameCount() const override;
    int32_t GetMotionIndex() const override { return motionNumber; }
    void SetMotionId(int32_t) override {}
    void CreateController() override;
    void RequestUsedMotions() override;
    void RebuildWorldMatrix() override;
    void EvaluatePose(uint32_t worker) override;
    void ApplyArmSolvers() override;
    bool IsMotionReady() const override { return true; }
    // The scene places the character: nothing of the human motion's placement runs after a move.
    void FinishPlacement() override {}
    // Stores the frame (read back by GetFrame); answers whether the chosen motion is valid in the heat
    // action's data.
    bool SetFrame(float frame) override;

    // The pose at the stored frame of the chosen motion, once per frame: with a motion that is not valid the
    // bind pose; the transform is read back from the root bone under the world matrix.
    void EvaluateAsync() override;
    // The frame count of the chosen motion in the heat action's data; 60 when it is not valid.
    int32_t GetMotionFrames() const;
    bool IsMotionValid() const;
    void SetMotionNumber(int32_t n) { motionNumber = n; }
    // Stores the matrix and puts the position at its translation.
    void SetWorldMatrix(const float* m);
    // Binds motion data (a motion file image the heat action keeps alive) into slot n, or the next slot of the
    // running counter when n is -1; false when the data is not a motion or the slot is outside.
    bool AttachMotionData(void* image, uint32_t size, int32_t n);

    // ---- the heat-action human set's view
    void Start() { m_started = true; }
    // Adds a motion file at an index (-1 appends); returns its slot, or -1 when the slots are used up.
    int32_t AddMotionFile(const char* path, int32_t index);
    void SetBaseMatrix(const float* matrix);
    void SelectSlot(int32_t slot);
    // The heat action times its motions in seconds of 30-frame data.
    void SetTime(float seconds);
    void Evaluate();
    void SetHandIK(bool on);

    vqd::cgs_motion_bind* binding = nullptr;  // owned
    int32_t motionNumber = -1;
    int32_t attachCounter = 0;
    float hactFrame = 0.0f;
    float hactWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint8_t skipHands = 0;
    uint32_t hactFlags = 0;

    const void* m_model = nullptr;
    int32_t m_slotCount = 0;
    std::vector<std::string> m_files;
    bool m_started = false;
    float m_base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t m_slot = -1;
    float m_time = 0.0f;
    int32_t m_evaluations = 0;
    bool m_handIK = true;
    // The first model the actor's draw has attached, handed over by the human set each frame.
    const void* m_attachment = nullptr;
};

}  // namespace Motion
