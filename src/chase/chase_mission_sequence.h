// The order in which the chase mission starts and ends a chase: it waits for the chase pack, loads the
// chaser types, the voice lines and the project's sections, links and places them, builds them a few frames
// later, spawns the walkers once all are ready, sets the project up, then at the intro begins the chase and
// places the chasers, and starts the run 248 frames later.
#pragma once

#include <cstdint>

class CActionChase;

constexpr int32_t kChaseBuildDelayFrames = 2;  // between placing and building the sections
constexpr int32_t kChaseRunDelayFrames = 248;  // from placing the chasers to the start of the run

class CChaseMissionSequence {
public:
    enum Step : int32_t { kWaitPack, kWaitFiles, kBuildDelay, kWaitBuilt, kWaitReady, kLoaded };

    // One frame of the loading; true once the project is set up.
    bool StepLoad(CActionChase* chase);
    // The intro: the scene flag, the chase's beginning and the placed chasers.
    void Begin(CActionChase* chase);
    // One frame of the intro; the run starts when the countdown ends.
    void StepRun(CActionChase* chase);
    // The end: the chase ends (when the outcome has not ended it), the scene flag clears, sections release.
    void Stop(CActionChase* chase);

    Step step = kWaitPack;
    int32_t buildDelay = 0;
    int32_t runDelay = -1;
};
