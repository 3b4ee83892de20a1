// The stalker manager (action 290): the entity ids of the stalkers that walk to stalker positions.
// Minimal for now: the count and the id list.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kStalkerManagerActionId = 290;

class CActStalkerManager final : public CActionBase {
public:
    static constexpr uint32_t kMaxStalkers = 16;
    using CActionBase::CActionBase;

    uint32_t m_count = 0;
    uint32_t m_ids[kMaxStalkers] = {};
};
