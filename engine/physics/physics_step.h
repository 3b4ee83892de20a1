// The physics world's frame steps. Minimal for now: there is no physics world to step.
#pragma once

inline void PhysicsPreStep() {}
inline void PhysicsStep(float /*frameLength*/) {}
inline void PhysicsPostStep() {}
