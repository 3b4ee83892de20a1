// The special animated props of a few stages: found by model file name among the blocks' animated models
// when the stage has loaded, frozen at their rest pose, and on the hotel-suite stage driven by a story flag;
// and that stage's trigger point.
#pragma once

#include <cstdint>

class CStageAnimation;

// Finds the animated prop whose model file name is `name` in every block of every area (the last match in
// walk order), or null. Supplied by the stage action.
using StagePropFinder = CStageAnimation* (*)(const char* name, void* context);

struct StageSpecialProps {
    static constexpr uint32_t kMaxSlots = 3;
    CStageAnimation* slots[kMaxSlots] = {};
    uint32_t count = 0;  // 0: the stage has none
};

// Looks the props of the stage (and, on stage 5, the time of day) up and freezes those found.
void StageFindSpecialProps(StageSpecialProps* props, int32_t stageId, int32_t timeOfDay, StagePropFinder find,
                           void* context);
// A story flag starts (speed 1.0) or stops a prop's motion; a stopped prop is put at its pose once and its
// speed stays 0. Nothing for a null prop.
void StageSetSpecialPropPlaying(CStageAnimation* prop, bool playing);
// Stage 54: weight 1.0 while story flag slot 825 is clear, 0.0 once it is set.
void StageUpdateSpecialProp(const StageSpecialProps& props, int32_t stageId, bool flag825);
// Stage 54 while flag 825 is clear: within 1.5 of the point (-1, 0, 3) horizontally, the offset scaled by
// sin(0.004363323) (in a static vector); else null.
const float* StageTestSuitePoint(int32_t stageId, bool flag825, const float pos[4]);

// The motion's current layer: weight, speed and play mode (loop when set), as the props are frozen and
// driven.
void StagePropSetWeight(CStageAnimation* prop, float weight);
