/*
 * Forwards the boats' motion requests to the rider's motion and draw objects, checking each for
 * null first, so a rider without them ignores the setters and answers the queries with a fixed
 * value.
 */
#include "src/minigame/32BoatChase/mgbc_human.h"

#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/motion/human_motion.h"

void CMgBcHuman::CreateRenderPasses() {
    Human::CreateRenderPasses();
    // Follows the base call because it needs the motion to be there; a rider without one skips it.
    if (m_motion != nullptr) m_motion->SetGroundCollision(true);
}

int32_t CMgBcHuman::CurrentMotionId() const { return m_motion != nullptr ? m_motion->GetMotionId() : -1; }

// A motion asked for and not yet started has not ended, whatever the flags of the one it replaces say.
bool CMgBcHuman::MotionEnded() const {
    if (m_motion == nullptr) return false;
    // A pending id of 0 means nothing is waiting. With motion 10 current and 12 pending, the
    // answer is false even if 10 has its end flag set.
    if (m_motion->pendingId != 0 && m_motion->pendingId != m_motion->current.id) return false;
    return (m_motion->mainStatus & kBcMotionEndFlags) != 0;
}

void CMgBcHuman::SetMotionId(int32_t id) {
    if (m_motion != nullptr) m_motion->SetMotionId(id);
}

void CMgBcHuman::ResetPose(int32_t id) {
    if (m_motion != nullptr) m_motion->ResetPose(id);
}

void CMgBcHuman::SetMotionFrame(float frame) {
    if (m_motion != nullptr) m_motion->SetFrame(frame);
}

void CMgBcHuman::SetMotionMatrix(const float matrix[16]) {
    if (m_motion != nullptr) m_motion->SetMatrix(matrix);
}

bool CMgBcHuman::HasPartList() const { return m_humanDraw != nullptr && m_humanDraw->m_hasPartList; }

void CMgBcHuman::SetPartBlends(float value) {
    if (m_humanDraw == nullptr) return;
    // Walks the linked list of draw parts; an empty list changes nothing.
    for (human_draw::CDrawObject* part = m_humanDraw->m_first; part != nullptr; part = part->next)
        part->blend[0] = part->blend[1] = value;
}
