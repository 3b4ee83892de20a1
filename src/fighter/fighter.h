// The player's fighter. Minimal for now: there is no fighter.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/reactive_object/arms_slots.h"

class CHumanDraw;

class CFighter {
public:
    CHumanDraw* GetDraw() { return m_draw; }
    CHumanDraw* m_draw = nullptr;
    uint8_t m_drawOverride = 0;  // forced to 1 by the visibility manager for one draw preparation

    // Adds (flag 1) or removes (flag 0) an item's model part; kept as a count of calls while minimal.
    void AttachItem(uint16_t item, int32_t flag) {
        m_lastAttachItem = item;
        m_lastAttachFlag = flag;
        ++m_attachCalls;
    }
    // The fighter's place in the world (an entity's position and 16-bit heading).
    EntityVec4* GetPosition(EntityVec4* out) {
        *out = m_position;
        return out;
    }
    void SetPosition(const EntityVec4& position, int64_t = 0, int64_t = 0) { m_position = position; }
    int32_t GetAngle() { return m_angle; }
    void SetAngle(int32_t angle) { m_angle = angle; }
    EntityVec4 m_position;
    int32_t m_angle = 0;
    // Non-zero for a human fighter.
    virtual int32_t IsHuman() const { return m_isHuman; }
    virtual ~CFighter() = default;
    int32_t m_isHuman = 1;
    // The movement stick (x, y) and the camera stick (x, y) of the fighter's controller. Minimal for now:
    // values tests set.
    float m_moveStick[2] = {};
    float m_cameraStick[2] = {};
    // State bit 30 of the fighter. Minimal for now: a value tests set.
    int32_t m_stateBit30 = 0;
    HumanArmsSlots m_arms;

    uint16_t m_lastAttachItem = 0;
    int32_t m_lastAttachFlag = -1;
    int32_t m_attachCalls = 0;
};

inline CFighter*& PlayerFighterSlot() {
    static CFighter* fighter = nullptr;
    return fighter;
}
inline CFighter* GetPlayerFighter() { return PlayerFighterSlot(); }

// The fighter in a fighter-manager slot (0-31) or null. Minimal for now: the slots tests fill.
inline CFighter* FighterSlotsStandIn[32] = {};
inline CFighter* GetFighterBySlot(int32_t slot) { return slot >= 0 && slot < 32 ? FighterSlotsStandIn[slot] : nullptr; }
