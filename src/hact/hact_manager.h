// The heat-action manager (id 112). Minimal for now: no heat action states.
#pragma once

#include "src/entity/entity_management_method.h"

class CActionHActManager : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    void ApplyStateRequest() {}
    int32_t GetPlayingArchiveNo() const { return -1; }
    bool IsPlaying() const { return false; }
};
