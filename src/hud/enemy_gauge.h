// The enemy gauge (action 68): four panel slots that show a named value against its maximum for an entity:
// kind 1 the weapon durability panel (whole points), 3 the lock-on target's gauge, 4 a named enemy's health,
// 5 an ally's health. A slot is kept open by being posted every frame and closes the frame after its posts
// stop. SetWeaponGauge is the weapon gauge's forwarder to the item action (73).
#pragma once

#include <cstdint>

#include "src/hud/hud_layouts.h"

#include "src/action/action_base.h"

class CCSEObjAll;

constexpr int32_t kEnemyGaugeActionId = 68;
constexpr int32_t kEnemyGaugeSlotCount = 4;
constexpr int32_t kBattleGaugeWeapon = 1;
constexpr int32_t kBattleGaugeLockOn = 3;
constexpr int32_t kBattleGaugeNamedEnemy = 4;
constexpr int32_t kBattleGaugeAlly = 5;
// An ally's health gauge is posted with this as its extra value.
constexpr int32_t kAllyGaugeScale = 100;

struct EnemyGaugeSlot {
    bool open = false;
    bool posted = false;  // posted since the last update
    int32_t kind = 0;
    uint32_t id = 0;
    char name[32] = {};
    int32_t value = 0;
    int32_t maximum = 0;
    int32_t extra = 0;
};

class CActionEnemyGauge final : public CActionBase {
public:
    CActionEnemyGauge(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionEnemyGauge() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override { AddHudDrawNode(this); }

    // A slot already showing (kind, id) is updated in place; otherwise, while gauges may open, a free slot
    // opens when the value is not 0. The slot's index, or -1.
    int32_t Post(int32_t kind, uint32_t id, const char* name, int32_t value, int32_t maximum, int32_t extra);
    // On and off: off closes every slot and lets none open.
    void SetOn(int32_t on);
    bool IsOn() const { return m_on; }
    // The display word: cleared closes every slot.
    void ResetDisplay();
    const EnemyGaugeSlot& Slot(int32_t n) const { return m_slots[n]; }
    int32_t OpenSlotCount() const;
    // The text a slot shows: its name, then its value over its maximum (the weapon panel in tenths).
    static void FormatSlot(const EnemyGaugeSlot& slot, char* out, size_t size);

    static CActionEnemyGauge* Live() { return s_live; }

private:
    CCSEObjAll* m_layout = nullptr;
    EnemyGaugeSlot m_slots[kEnemyGaugeSlotCount];
    bool m_on = true;
    static inline CActionEnemyGauge* s_live = nullptr;
};

// Posts a battle gauge to the enemy gauge; nothing without the HUD.
void PostBattleGauge(int32_t kind, uint32_t id, const char* name, int32_t value, int32_t maximum, int32_t extra);
// The weapon gauge of the item action: an empty name and zeros clear it. Nothing without action 73.
void SetWeaponGauge(const char* name, int32_t durabilityShown, int32_t uses, int32_t useCount, int32_t weaponType);
