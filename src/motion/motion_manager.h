// The motion manager (id 4). Minimal for now: no motion controllers.
#pragma once

#include "src/action/action_base.h"

class MotionManager : public CActionBase {
public:
    using CActionBase::CActionBase;
    void ApplyPhysics(int32_t) {}
    void StartEvaluationPasses() {}
};
