// Puts a mission whose descriptor gives the current protagonist a model in place as the current mission for
// the life of the scope, so that the costume queries see that model as what the protagonist wears.
#pragma once

#include "src/fighter/name_key.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"

namespace zelk_test {

class WornCostumeScope {
public:
    explicit WornCostumeScope(const char* model) : m_previous(CurrentMissionStandIn) {
        MakeNameKey(m_mission.m_desc.playerModelKey, model);
        CurrentMissionStandIn = &m_mission;
    }
    ~WornCostumeScope() { CurrentMissionStandIn = m_previous; }
    WornCostumeScope(const WornCostumeScope&) = delete;
    WornCostumeScope& operator=(const WornCostumeScope&) = delete;

private:
    CMission m_mission;
    CMission* m_previous;
};

}  // namespace zelk_test
