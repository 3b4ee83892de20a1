// Evaluates one drawable at once, outside the frame's regular evaluation: a motion just set up or just posed
// is brought to its pose now, so that what reads its bones this frame (a held object, a portrait, the
// resources built from it) sees the new pose.
#pragma once

namespace Motion {
class EntityMotion;
}

// The calling thread's render state is kept as it was: the evaluation runs on a copy's behalf and the
// block is put back afterwards, so a draw state set up around the call is not disturbed. Null does nothing.
void RenderDrawableNow(Motion::EntityMotion* drawable);
