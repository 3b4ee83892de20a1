// The sound layer's frame steps. Minimal for now: there is no sound system to step.
#pragma once

inline void SoundFrameStep() {}
inline void SoundPendingStep() {}

class CSndStreamControl {
public:
    static void Update() {}
};
