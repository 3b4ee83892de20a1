// The boat chase's manager (action 180) and the course and parameter data its pack hands it.
// Minimal for now: the manager counts what it was given and runs no chase.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kActionIdMgBcMan = 180;

class CActionMgBcMan final : public CActionBase {
public:
    using CActionBase::CActionBase;
    int32_t m_courseTakes = 0;
    int32_t m_paramTakes = 0;
};

// The course data of a two-digit ".bcd" member; a null buffer is ignored.
inline void MgBcTakeCourse(CActionMgBcMan* manager, const void* buffer) {
    if (manager != nullptr && buffer != nullptr) ++manager->m_courseTakes;
}
// The parameter data of a two-digit ".bin" member; a null buffer is ignored.
inline void MgBcTakeParam(CActionMgBcMan* manager, const void* buffer) {
    if (manager != nullptr && buffer != nullptr) ++manager->m_paramTakes;
}
