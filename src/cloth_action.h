// The cloth action (id 5). Minimal for now: no cloth is simulated.
#pragma once

#include "src/action/action_base.h"

class CActionCloth : public CActionBase {
public:
    using CActionBase::CActionBase;
    void FlushPending() {}
    void StartSimulationJob() {}
};
