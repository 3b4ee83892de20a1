// The item action (action 73), which among its item screens keeps the weapon gauge. Minimal for now: the item
// screens (subsystem 34) are not built; the weapon gauge keeps what it was last given.
#pragma once

#include <cstdint>
#include <cstdio>

#include "src/action/action_base.h"

class CActionItem : public CActionBase {
public:
    using CActionBase::CActionBase;
    // The weapon gauge: an empty name and zeros clear it.
    void SetWeaponGauge(const char* name, int32_t durabilityShown, int32_t uses, int32_t useCount, int32_t weaponType) {
        std::snprintf(weaponName, sizeof weaponName, "%s", name != nullptr ? name : "");
        weaponDurability = durabilityShown;
        weaponUses = uses;
        weaponUseCount = useCount;
        weaponKind = weaponType;
    }
    char weaponName[32] = {};
    int32_t weaponDurability = 0, weaponUses = 0, weaponUseCount = 0, weaponKind = 0;
};
