// Base of the actions that own 2-D layouts: one more virtual operation that hands a value (a texture id)
// on to the owned layouts.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionCseReloadBase : public CActionBase {
public:
    using CActionBase::CActionBase;
    virtual void ReloadCse(int32_t /*value*/) {}
};
