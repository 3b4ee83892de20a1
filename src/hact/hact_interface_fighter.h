// CHActInterfaceFighter: the heat-action module every fighter carries under the name "CHActInterfaceFighter".
// Minimal for now: the module knows its fighter and keeps a short entry list (switched on, with entry
// numbers) and the engaged state and start answer that the heat-action code (or a test) sets.
#pragma once

#include "src/effect/entity_module.h"

class Fighter;

constexpr const char* kHActInterfaceFighterName = "CHActInterfaceFighter";

class CHActInterfaceFighter final : public EntityModule {
public:
    explicit CHActInterfaceFighter(Fighter* fighter) : m_fighter(fighter) {}
    Fighter* GetFighter() const { return m_fighter; }
    // Whether the module is engaged (the fighter may start heat actions through it).
    bool IsEngaged() const { return m_engaged; }
    // The interface's own test of a heat-action start.
    bool CanStart() const { return m_canStart; }
    // Switches the entry list on or off and empties it to `count` entries (0 empties it).
    void SetEntryList(int32_t on, int32_t count) {
        m_entriesOn = on != 0;
        m_entryCount = count >= 0 && count <= kEntries ? count : 0;
    }
    void AddEntry(int32_t entry) {
        if (m_entryCount < kEntries) m_entries[m_entryCount++] = entry;
    }

    static constexpr int32_t kEntries = 8;
    bool m_engaged = false;
    bool m_canStart = true;
    bool m_entriesOn = false;
    int32_t m_entries[kEntries] = {};
    int32_t m_entryCount = 0;

private:
    Fighter* m_fighter;
};
