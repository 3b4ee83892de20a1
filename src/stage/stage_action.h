// The stage action (id 7) and the stage-draw action (id 8). Minimal for now: no stage is loaded.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t ST_HAZURO = 0;

class CActionStage : public CActionBase {
public:
    using CActionBase::CActionBase;
    int32_t GetStageId() const { return m_stageId; }
    int32_t m_stageId = -1;
};

class CActionStageDraw : public CActionBase {
public:
    using CActionBase::CActionBase;
};

// True when the stage action exists and its current stage is ST_HAZURO.
inline bool IsDistrictStage() { return false; }
