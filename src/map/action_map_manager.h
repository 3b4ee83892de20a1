// The map screens' manager (action id 168). Minimal for now: the map screens are not built; the manager
// counts the refreshes it is asked for.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kActionMapManagerId = 168;

class CActionMapManager final : public CActionBase {
public:
    using CActionBase::CActionBase;

    void Refresh(int32_t /*full*/) { ++m_refreshes; }
    int32_t GetRefreshCount() const { return m_refreshes; }

private:
    int32_t m_refreshes = 0;
};
