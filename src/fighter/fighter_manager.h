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
    // The battle kind; kinds 2, 5 and 39 frame the fight with the wide camera.
    int32_t m_battleKind = 0;
    int32_t IsWideCameraBattle() const { return m_battleKind == 2 || m_battleKind == 5 || m_battleKind == 39 ? 1 : 0; }
    // The fighters created as partners and those of them still alive (slot n is bit 31 - n), and the slot of
    // the last enemy (0xFF for none). Minimal for now: values tests set.
    uint32_t m_partnerMask = 0;
    uint32_t m_livePartnerMask = 0;
    uint32_t m_lastEnemySlot = 0xFF;
};
