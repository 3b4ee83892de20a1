// What the fighters ask of the stage action (id 7): whether its stage is loaded.
// Minimal for now: there is no stage action; the answer is a value that the stage loading (or a test) sets,
// loaded by default so that fighters requested without a stage are still built.
#pragma once

inline bool StageLoadedStandIn = true;

inline bool IsStageLoaded() { return StageLoadedStandIn; }
