// A fighter stopped in place for an event (a stage warp) and handed back afterwards.
#include "src/fighter/fighter.h"

void Fighter::EnterEventIdle(int32_t flag) {
    eventHold = 1;
    // Nothing of what the fighter was doing carries over: no stick or button, no slide.
    inputRecord = FighterInputRecord{};
    ClearInputHistory();
    slideSpeed = 0.0f;
    // The idle at once, not blended from the run, so it stands where it was stopped.
    ApplySetupIdleMotion();
    RequestWait();
    if (flag != 0) EnterTalkState(1, 0);
}

void Fighter::LeaveEventIdle() {
    if (eventHold == 0) return;
    eventHold = 0;
    // Only a fighter still held in the wait state is sent on; one that something else took over keeps it.
    if (state == kStateWait || requestedState == kStateWait) ReturnToNeutral(1);
}
