// The dress-up editor's 3-D figure of the current hostess: her human draw (rebuilt every second update so a
// changed costume shows at once), the idle motion, the look toward the face's gaze, the expression the face
// asks for, the cloth settings of the editor, the highlight after a piece is chosen, and the four draw passes.
#pragma once

#include <cstdint>
#include <memory>

#include "src/human_draw_face.h"

class CCabaikuFace;
class CHumanDraw;
class cgs_motion_ctrl;
namespace vqd {
struct cgs_motion_bind;
struct cgs_local_pose;
}  // namespace vqd
namespace Motion {
class BankSkeleton;
class LookSolver;
}  // namespace Motion

namespace cabaiku_edit_human {
constexpr int32_t kIdleMotionId = 4764;
constexpr uint32_t kHighlightRequested = 0x200;
constexpr uint32_t kHighlightDelay = 14;
constexpr float kStandZ = -25.0f;
constexpr int32_t kRebuildEvery = 2;
}  // namespace cabaiku_edit_human

class CCabaikuEditHuman {
public:
    explicit CCabaikuEditHuman(CCabaikuFace* face);
    virtual ~CCabaikuEditHuman();
    CCabaikuEditHuman(const CCabaikuEditHuman&) = delete;
    CCabaikuEditHuman& operator=(const CCabaikuEditHuman&) = delete;

    // One frame of the figure, turned by heading (16-bit angle) about the vertical axis.
    virtual void Update(int16_t heading);

    // Focuses the highlight on a body-part mask; a request while one is on changes nothing.
    void RequestHighlight(uint32_t bodyParts = 0);
    void ClearHighlight() { m_highlightFlags &= ~cabaiku_edit_human::kHighlightRequested; }
    void SetHidden(bool hidden) { m_hidden = hidden ? 1 : 0; }

    void DrawOpaque();
    void DrawOpaqueLuminanceMap();
    void DrawSort();
    void DrawSortLuminanceMap();

    // The figure's model matrix: the identity moved to (0, 0, -25) and turned by the heading.
    void ModelMatrix(float (&out)[16]) const;
    // The cloth settings of the editor on the draw's cloth set.
    void ApplyClothSettings();

    CCabaikuFace* m_face;
    int16_t m_heading = 0;
    int32_t m_hidden = 0;
    float m_highlight = 0.0f;
    uint32_t m_highlightFlags = 0;  // the focused body parts and the request bit
    uint32_t m_highlightDelay = 0;
    CHumanDraw* m_draw = nullptr;
    vqd::cgs_motion_bind* m_motionBind = nullptr;
    cgs_motion_ctrl* m_motionCtrl = nullptr;
    vqd::cgs_local_pose* m_pose = nullptr;
    uint32_t m_poseCount = 0;
    int32_t m_rebuildCounter = 0;

private:
    void CreateMotion();
    void CreatePoseBuffer();
    void AdvanceMotion();
    void PrepareDraw();
    void SolveLook(float (*bones)[16], uint32_t count);
    void DestroyMotion();
    void DrawPass(void (CHumanDraw::*pass)(float), float opacity);

    std::unique_ptr<float[][16]> m_bones;  // the motion's node matrices, one per model node
    std::unique_ptr<Motion::BankSkeleton> m_skeleton;
    std::unique_ptr<Motion::LookSolver> m_look;
    const void* m_skeletonModel = nullptr;
};
