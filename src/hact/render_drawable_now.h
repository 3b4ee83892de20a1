// Draws one drawable at once, outside the frame's passes (used to build a drawable's resources up front).
#pragma once

namespace Motion {
class EntityMotion;
}

// Minimal for now: the immediate draw waits on the heat actions' drawable renderer; nothing is drawn.
inline void RenderDrawableNow(Motion::EntityMotion* /*drawable*/) {}
