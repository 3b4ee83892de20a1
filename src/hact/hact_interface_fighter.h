// CHActInterfaceFighter: the heat-action module every fighter carries under the name "CHActInterfaceFighter".
// Minimal for now: the module exists and knows its fighter; it holds no heat-action entries.
#pragma once

#include "src/effect/entity_module.h"

class Fighter;

constexpr const char* kHActInterfaceFighterName = "CHActInterfaceFighter";

class CHActInterfaceFighter final : public EntityModule {
public:
    explicit CHActInterfaceFighter(Fighter* fighter) : m_fighter(fighter) {}
    Fighter* GetFighter() const { return m_fighter; }
    // Whether the module is engaged in a heat action. Minimal for now: never.
    bool IsEngaged() const { return false; }

private:
    Fighter* m_fighter;
};
