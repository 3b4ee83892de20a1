// The fighter manager (id 3). Minimal for now: it places no fighters and only counts opponents.
#pragma once

#include <cstdint>

#include "src/entity/entity_management_method.h"

class CActionFighterManager : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    // Fighters in the opponent mask plus those in the excluded mask.
    int32_t CountOpponents() const { return m_opponentCount; }
    int32_t m_opponentCount = 0;
};
