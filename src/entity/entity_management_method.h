// EntityManagementMethod: the action that keeps a kind of entity in step with the placement set.
// Minimal for now: an action with no entities yet.
#pragma once

#include "src/action/action_base.h"

class EntityManagementMethod : public CActionBase {
public:
    using CActionBase::CActionBase;
};
