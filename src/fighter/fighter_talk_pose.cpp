// The fighter's talk state: the pose a talk puts the fighter in, and the motion it asks for.
#include "src/fighter/fighter.h"
#include "src/motion/human_motion.h"

void Fighter::EnterTalkState(int32_t value, int32_t motion) {
    talkState = 1;
    talkPoseValue = value;
    // A motion that already plays is not started again.
    if (motion != 0 && motion != motionId && m_motion != nullptr) m_motion->RequestMotion(motion);
}

void Fighter::LeaveTalkState(int32_t next) {
    if (talkState == 0) return;
    talkState = 0;
    talkPoseValue = 0;
    talkReturnState = next;
}
